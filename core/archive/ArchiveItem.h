#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/Date.h"

namespace vd {

// One clip as an archive holds it. `kind` is the number as written; a
// number that names no kind is read as text when the clip is made.
struct ArchiveItem {
  std::int64_t kind = 0;
  Date created = 0;
  std::optional<std::string> app;
  std::optional<std::string> appName;
  std::string text;
  bool pinned = false;
  std::vector<std::string> tags;
  std::string note;
  std::optional<std::string> original;
  std::string meta;
  std::optional<std::string> imageBase64;  // the PNG, standard Base64
  std::string ocr;

  bool operator==(const ArchiveItem&) const = default;
};

}  // namespace vd
