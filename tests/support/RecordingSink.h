#pragma once
// A capture sink that records what the clipboard watcher hands over.
#include <string>
#include <utility>
#include <vector>

#include "platform/CaptureSink.h"

namespace vd::test {

struct RecordingSink final : CaptureSink {
  std::vector<std::pair<ClipRecord, std::int64_t>> clips;
  std::vector<std::pair<std::string, std::int64_t>> notSaved;
  std::vector<bool> blocked;  // every write of the flag

  void captured(ClipRecord r, std::int64_t cc) override { clips.emplace_back(std::move(r), cc); }
  void secretNotSaved(const std::string& label, std::int64_t cc) override { notSaved.emplace_back(label, cc); }
  void setCaptureBlocked(bool b) override { blocked.push_back(b); }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& [r, cc] : clips) out.push_back(r.text);
    return out;
  }
};

}  // namespace vd::test
