#pragma once

#include <cstdint>
#include <string>

#include "core/model/ClipRecord.h"

namespace vd {

// The owner of the clipboard watcher, as the watcher sees it: where the
// clips it reads go. The application model is the one real owner.
class CaptureSink {
 public:
  virtual ~CaptureSink() = default;

  // A clip to keep, with the change count at which it was read.
  virtual void captured(ClipRecord record, std::int64_t changeCount) = 0;
  // A secret that must not be stored; `label` names its kind.
  virtual void secretNotSaved(const std::string& label, std::int64_t changeCount) = 0;
  // True while the system refuses clipboard reads.
  virtual void setCaptureBlocked(bool blocked) = 0;
};

}  // namespace vd
