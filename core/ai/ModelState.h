#pragma once

#include <cstdint>
#include <string>

namespace vd {

// What is known about one model: what the downloader reports and the
// settings page shows.
struct ModelState {
  enum class Kind { downloading, paused, failed, notInstalled, verifying, installed };

  Kind kind = Kind::notInstalled;
  std::int64_t received = 0;  // downloading and paused
  std::int64_t total = 0;     // downloading and paused
  std::string message;        // failed: the sentence to show

  static ModelState downloading(std::int64_t received, std::int64_t total) {
    return {Kind::downloading, received, total, {}};
  }
  static ModelState paused(std::int64_t received, std::int64_t total) {
    return {Kind::paused, received, total, {}};
  }
  static ModelState failed(std::string message) { return {Kind::failed, 0, 0, std::move(message)}; }
  static ModelState notInstalled() { return {}; }
  static ModelState verifying() { return {Kind::verifying, 0, 0, {}}; }
  static ModelState installed() { return {Kind::installed, 0, 0, {}}; }

  bool operator==(const ModelState&) const = default;
};

}  // namespace vd
