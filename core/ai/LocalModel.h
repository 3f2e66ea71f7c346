#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vd {

// One downloadable model file and everything needed to fetch, check and
// describe it. Its `id` and `file` become path components under the model
// folder, so a model is only usable when `isSound` holds.
struct LocalModel {
  std::string id;
  std::string label;
  std::string detail;
  std::string file;
  std::string url;
  std::int64_t bytes = 0;
  std::string sha256;
  std::string license;
  double ramGB = 0;
  int minRAMGB = 0;

  // The size in decimal gigabytes, three significant digits ("2.5 GB"),
  // with a point whatever the locale.
  std::string sizeText() const;
  // Any byte count in that form.
  static std::string gigabytesText(std::int64_t bytes);

  // `id` and `file` are plain single names, the digest is 64 lowercase hex
  // digits and the size is at least one byte.
  bool isSound() const;

  // All ten keys with their types, unknown keys ignored, and a sound
  // result; none otherwise.
  static std::optional<LocalModel> decode(const nlohmann::json& value);

  bool operator==(const LocalModel&) const = default;
};

namespace ModelNames {

// A name that stays one entry inside its folder: not empty, at most 200
// bytes, not "." or "..", no "/", NUL or other control character.
bool isPlainComponent(std::string_view name);
// A model file name: plain, and not one of the names the folder itself
// uses beside the file (the partial download, the marker, the tag).
bool isModelFileName(std::string_view name);
// Exactly 64 lowercase hexadecimal digits.
bool isDigest(std::string_view text);

}  // namespace ModelNames

}  // namespace vd
