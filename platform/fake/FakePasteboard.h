#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Pasteboard.h"

namespace vd {

// An in-memory pasteboard for tests. Tests play the other applications with
// copy(), which changes the count like a foreign owner would, and can make
// reads fail the way a real owner makes them fail.
class FakePasteboard final : public Pasteboard {
 public:
  // A foreign copy: replaces the content, counts one change.
  void copy(Item item, std::vector<std::string> urls = {});
  void copyText(const std::string& text);
  // Another owner took the selection without our knowing its content yet.
  void bump() {
    ++count_;
    told();
  }

  // Plays a pasteboard that tells of changes: each foreign copy and each
  // write is told through this clock's timers, as an event loop would tell
  // it, unless `silent` plays a lost event. Without a clock nothing is told.
  Clock* tellOn = nullptr;
  bool silent = false;

  // Plays a pasteboard whose data is fetched on request, like X11's:
  // contentRequests() then reports `fetched`, which each write sets back
  // to 0 and tests raise to play the pasting program.
  bool lazy = false;
  std::int64_t fetched = 0;

  // Every read fails this way until cleared (none).
  Failure failReads = Failure::none;
  int reads = 0;  // data and string calls, for tests that count them
  // Runs at the start of every data or string read, with its type: plays
  // another client that copies while a read is under way.
  std::function<void(std::string_view type)> onRead;

  std::int64_t changeCount() override { return count_; }
  std::vector<std::string> types() override;
  std::optional<Bytes> data(std::string_view type, std::size_t limit = kDefaultReadLimit) override;
  std::optional<std::string> string(std::string_view type, std::size_t limit = kDefaultReadLimit) override;
  std::vector<std::string> fileURLs() override;
  std::optional<Color> color() override;
  std::vector<Item> items() override;
  Failure lastFailure() const override { return failure_; }
  std::optional<std::int64_t> contentRequests() override {
    return lazy ? std::optional(fetched) : std::nullopt;
  }
  bool setChangeHandler(std::function<void()> handler) override {
    handler_ = std::move(handler);
    return tellOn != nullptr;
  }
  std::int64_t clear() override;
  std::int64_t write(const std::vector<Item>& items, const std::vector<std::string>& fileURLs = {}) override;

  // The colour type's data: four native-endian 16-bit components RGBA.
  static Bytes colorData(const Color& c);

 private:
  void told();

  std::int64_t count_ = 0;
  std::function<void()> handler_;
  Item item_;
  std::vector<std::string> urls_;
  Failure failure_ = Failure::none;
};

}  // namespace vd
