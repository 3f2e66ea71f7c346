#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/capture/TextClassifier.h"
#include "core/capture/TextRules.h"
#include "core/cli/CliModel.h"

namespace vd::test {

// The command-line model held in memory, with the capture's real text
// classification: the dispatcher's tests and its fuzzer run on it.
class MemoryCliModel final : public CliModel {
 public:
  bool on = true;
  bool isPaused = false;
  bool noSecrets = true;
  Date clock = 1'700'000'000;
  bool failSearch = false;
  bool failLookup = false;
  bool failInsert = false;
  bool copyFails = false;

  std::vector<ClipRecord> clips;  // newest first
  std::vector<ClipRecord> codes;
  std::vector<std::int64_t> copied;
  std::vector<std::string> notSaved;
  int opened = 0;
  int lastLimit = -1;
  std::set<ClipKind> lastKinds;
  std::string lastQuery;

  std::int64_t put(ClipRecord clip) {
    clip.id = nextID_++;
    clips.insert(clips.begin(), clip);
    return clip.id;
  }

  bool enabled() override { return on; }
  Date now() override { return clock; }
  std::int64_t count() override { return static_cast<std::int64_t>(clips.size()); }
  bool paused() override { return isPaused; }
  void openPanel() override { ++opened; }

  std::vector<ClipRecord> search(const std::string& query, const std::set<ClipKind>& kinds, int limit) override {
    lastQuery = query;
    lastKinds = kinds;
    lastLimit = limit;
    if (failSearch) throw std::runtime_error("search failed");
    std::vector<ClipRecord> out;
    for (const ClipRecord& c : clips) {
      if (static_cast<int>(out.size()) >= limit) break;
      if (!kinds.empty() && !kinds.count(c.kind)) continue;
      if (!query.empty() && c.text.find(query) == std::string::npos) continue;
      out.push_back(c);
    }
    return out;
  }
  std::optional<ClipRecord> clip(std::int64_t id) override {
    if (failLookup) throw std::runtime_error("lookup failed");
    for (const ClipRecord& c : clips)
      if (c.id == id) return c;
    return std::nullopt;
  }
  bool copy(const ClipRecord& clip) override {
    if (copyFails) return false;
    copied.push_back(clip.id);
    return true;
  }
  ClipRecord classify(std::string_view text) override {
    TextClassifier::Options options;
    options.now = clock;
    return TextClassifier::classify(text, std::nullopt, std::string("Command line"), std::nullopt, options,
                                    TextRules::standard());
  }
  bool dontSaveSecrets() override { return noSecrets; }
  std::int64_t keepCode(ClipRecord code) override {
    code.id = nextCodeID_--;
    codes.insert(codes.begin(), code);
    return code.id;
  }
  void secretNotSaved(const std::string& label) override { notSaved.push_back(label); }
  std::int64_t insert(const ClipRecord& clip) override {
    if (failInsert) throw std::runtime_error("insert failed");
    return put(clip);
  }

 private:
  std::int64_t nextID_ = 1;
  std::int64_t nextCodeID_ = -1;
};

}  // namespace vd::test
