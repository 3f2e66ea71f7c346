#include "core/model/ClipRecord.h"

namespace vd {

std::string ClipRecord::fingerprint() const {
  if (blobHash) return "b:" + *blobHash;
  return "t:" + std::to_string(rawValue(kind)) + ":" + text;
}

}  // namespace vd
