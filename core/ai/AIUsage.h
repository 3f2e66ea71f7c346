#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ai/AIEngineKind.h"
#include "core/model/Date.h"

namespace vd {

// What left this computer for a cloud engine during this run, for the AI
// settings page. Memory only: the payload is clip text, so nothing of it is
// ever logged or written anywhere. One instance is shared by the
// coordinator and every engine it builds; every operation is atomic.
class AIUsage {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  struct Entry {
    Date date = 0;
    AIEngineKind engine = AIEngineKind::cloud;
    std::string destination;
    std::int64_t characters = 0;

    bool operator==(const Entry&) const = default;
  };

  explicit AIUsage(Clock clock = std::chrono::system_clock::now);
  AIUsage(const AIUsage&) = delete;
  AIUsage& operator=(const AIUsage&) = delete;

  // Only cloud requests are recorded; any other engine changes nothing.
  // Replaces the last payload, also with none.
  void record(AIEngineKind engine, std::string destination, std::int64_t characters,
              std::optional<std::string> payload);

  std::optional<Entry> last() const;
  // Entries dated in the current day of the process's local time zone.
  int requestsToday() const;
  std::optional<std::string> lastPayload() const;
  void reset();

 private:
  const Clock clock_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::optional<std::string> payload_;
};

}  // namespace vd
