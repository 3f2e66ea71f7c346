#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/cli/CliModel.h"

namespace vd {

class AppModel;
class Clock;
class Settings;

// The command-line requests answered from the running application: its
// model and history, its settings, its paste service and its panel. Main
// thread only, like everything it calls.
class AppCliModel final : public CliModel {
 public:
  struct Parts {
    AppModel& model;
    Settings& settings;
    Clock& clock;
    // The capture's classification of a typed-in text (the watcher's).
    std::function<ClipRecord(std::string_view text)> classify;
    std::function<void()> openPanel;
  };

  // The source name of every clip the tool adds.
  static constexpr const char* sourceName = "Command line";

  explicit AppCliModel(Parts parts) : p_(std::move(parts)) {}

  bool enabled() override;
  Date now() override;
  std::int64_t count() override;
  bool paused() override;
  void openPanel() override;
  std::vector<ClipRecord> search(const std::string& query, const std::set<ClipKind>& kinds, int limit) override;
  std::optional<ClipRecord> clip(std::int64_t id) override;
  bool copy(const ClipRecord& clip) override;
  ClipRecord classify(std::string_view text) override;
  bool dontSaveSecrets() override;
  std::int64_t keepCode(ClipRecord code) override;
  void secretNotSaved(const std::string& label) override;
  std::int64_t insert(const ClipRecord& clip) override;

 private:
  Parts p_;
};

}  // namespace vd
