#pragma once
// In-memory stand-ins for the paste service's clipboard, clock and host.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/paste/PasteClipboard.h"
#include "app/paste/PasteHost.h"
#include "app/paste/PasteService.h"

namespace vd::test {

// A clock that moves only when the test says so; due tasks run in time
// order, including tasks they schedule themselves.
class ManualTiming final : public PasteService::Timing {
 public:
  double now() override { return now_; }
  void after(double seconds, std::function<void()> task) override {
    tasks_.emplace(std::make_pair(now_ + seconds, seq_++), std::move(task));
  }
  void advance(double seconds) {
    const double until = now_ + seconds;
    while (!tasks_.empty() && tasks_.begin()->first.first <= until + 1e-9) {
      auto it = tasks_.begin();
      now_ = std::max(now_, it->first.first);
      auto task = std::move(it->second);
      tasks_.erase(it);
      task();
    }
    now_ = until;
  }
  std::size_t pending() const { return tasks_.size(); }

 private:
  double now_ = 100.0;
  long seq_ = 0;
  std::map<std::pair<double, long>, std::function<void()>> tasks_;
};

// A clipboard in memory. `requests` is what contentRequests reports after
// a replace: nothing (data handed over at write time) unless set.
class MemoryClipboard final : public PasteClipboard {
 public:
  std::int64_t changeCount() override { return cc; }
  std::vector<Item> items() override { return content; }
  std::int64_t replace(const std::vector<Item>& items, bool withURLs,
                       const std::vector<std::string>& fileURLs) override {
    content = items;
    urls = withURLs ? std::optional(fileURLs) : std::nullopt;
    fetched = 0;
    ++replaces;
    return ++cc;
  }
  std::optional<std::int64_t> contentRequests() override {
    if (!lazy) return std::nullopt;
    return fetched;
  }

  // Another application copies plain text.
  void foreignCopy(const std::string& text) {
    content = {{{"public.utf8-plain-text", Bytes(text.begin(), text.end())}}};
    urls.reset();
    ++cc;
  }
  std::optional<std::string> string() const {
    for (const auto& item : content)
      for (const auto& [type, data] : item)
        if (type == "public.utf8-plain-text") return std::string(data.begin(), data.end());
    return std::nullopt;
  }

  std::int64_t cc = 1;
  std::vector<Item> content;
  std::optional<std::vector<std::string>> urls;
  bool lazy = false;
  std::int64_t fetched = 0;
  int replaces = 0;
};

class RecordingHost final : public PasteHost {
 public:
  void closePanel() override { ++closes; }
  void showAccessibilityCard(const std::string& title) override { cards.push_back(title); }
  void showToast(const std::string& text) override { toasts.push_back(text); }

  int closes = 0;
  std::vector<std::string> cards;
  std::vector<std::string> toasts;
};

}  // namespace vd::test
