#include "core/ai/AIUsage.h"

#include <cmath>
#include <ctime>
#include <tuple>
#include <utility>

namespace vd {
namespace {

Date toDate(std::chrono::system_clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

std::tuple<int, int, int> localDay(Date d) {
  const auto seconds = static_cast<std::time_t>(std::floor(d));
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return {tm.tm_year, tm.tm_mon, tm.tm_mday};
}

}  // namespace

AIUsage::AIUsage(Clock clock) : clock_(std::move(clock)) {}

void AIUsage::record(AIEngineKind engine, std::string destination, std::int64_t characters,
                     std::optional<std::string> payload) {
  if (engine != AIEngineKind::cloud) return;
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back({toDate(clock_()), engine, std::move(destination), characters});
  payload_ = std::move(payload);
}

std::optional<AIUsage::Entry> AIUsage::last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (entries_.empty()) return std::nullopt;
  return entries_.back();
}

int AIUsage::requestsToday() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto today = localDay(toDate(clock_()));
  int n = 0;
  for (const Entry& e : entries_) {
    if (localDay(e.date) == today) ++n;
  }
  return n;
}

std::optional<std::string> AIUsage::lastPayload() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return payload_;
}

void AIUsage::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  payload_.reset();
}

}  // namespace vd
