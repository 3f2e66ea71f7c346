#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/Bytes.h"
#include "core/model/ClipKind.h"
#include "core/model/Date.h"

namespace vd {

// One history entry. A plain value: copying it copies every field and nothing
// in it refers to the database. Fields are in their fixed order so that an
// aggregate initialiser reads like the one eighteen-field constructor.
struct ClipRecord {
  std::int64_t id = 0;  // 0: not stored yet; negative: a one-time code in memory
  ClipKind kind = ClipKind::text;
  Date created = 0;
  std::optional<std::string> sourceApp;
  std::optional<std::string> sourceName;
  std::string text;
  std::optional<Bytes> thumbnail;
  std::optional<std::string> blobHash;  // "img:<sha256>", "rtf:<sha256>" or "html:<sha256>"
  bool pinned = false;
  bool secret = false;
  std::optional<Date> expires;
  std::optional<std::string> original;
  std::string note;
  std::string ocr;
  std::vector<std::string> tags;  // order matters for equality
  std::string meta;
  std::string title;
  std::string titleSource;  // "rule", "ai", "user" or empty

  // The de-duplication key: the blob reference when there is one, otherwise
  // the kind and the text.
  std::string fingerprint() const;

  bool operator==(const ClipRecord&) const = default;
};

}  // namespace vd
