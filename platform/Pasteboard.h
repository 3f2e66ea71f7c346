#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/capture/Color.h"
#include "core/model/Bytes.h"

namespace vd {

// The general pasteboard (on X11 the CLIPBOARD selection).
//
// Type identifiers are the program's own (uniform type identifiers such as
// "public.utf8-plain-text"); the implementation maps them to the window
// system's names at its edge. The change count goes up by one for every
// change of content, ours included, and the count read right after one of
// our writes is that write's.
//
// Reads ask another program for its data and may fail: an owner that does
// not answer within a bounded wait, data larger than the read limit, an
// owner that goes away mid-transfer. A failed read gives nothing and says
// why in lastFailure(); it never blocks for long and never throws.
class Pasteboard {
 public:
  // One item: its types with their data, in the pasteboard's order.
  using Item = std::vector<std::pair<std::string, Bytes>>;

  enum class Failure {
    none,
    absent,    // the content does not offer the type, or is empty
    timedOut,  // the owner did not answer in time, or went away
    tooLarge,  // the data is larger than the read limit
    changed,   // the content changed while it was being read
  };

  // The most one read takes in; larger data is not read at all.
  static constexpr std::size_t kDefaultReadLimit = std::size_t(64) << 20;

  virtual ~Pasteboard() = default;

  virtual std::int64_t changeCount() = 0;

  // The types of the current content; empty when there is none or it
  // cannot be read.
  virtual std::vector<std::string> types() = 0;
  virtual std::optional<Bytes> data(std::string_view type, std::size_t limit = kDefaultReadLimit) = 0;
  // The data of a text type as UTF-8 (ill-formed bytes become U+FFFD).
  virtual std::optional<std::string> string(std::string_view type,
                                            std::size_t limit = kDefaultReadLimit) = 0;
  // The content's URLs that are file URLs, as absolute URL texts.
  virtual std::vector<std::string> fileURLs() = 0;
  virtual std::optional<Color> color() = 0;
  // Every type that yields data, as one item (X11 has one item).
  virtual std::vector<Item> items() = 0;
  // Why the last read gave nothing.
  virtual Failure lastFailure() const = 0;

  // Empties the pasteboard; returns the change count right after.
  virtual std::int64_t clear() = 0;
  // Replaces the whole content in one change: the items' types (the first
  // of a type wins) and the file URLs; returns the change count right after.
  virtual std::int64_t write(const std::vector<Item>& items,
                             const std::vector<std::string>& fileURLs = {}) = 0;

  // How many requests for content (not for the list of types) other
  // programs have made since our last write. X11 hands the data over only
  // when the pasting program asks for it, so taking it away before that
  // loses the paste. Nothing on a system that copies the data at write time.
  virtual std::optional<std::int64_t> contentRequests() { return std::nullopt; }

  // Called soon after the change count moved, on the main thread from the
  // event loop, never from inside a call on this pasteboard. Returns false
  // when the system tells of no changes: then only polling sees them. A
  // change may still go untold (a lost event), so callers keep polling,
  // if rarely. An empty handler removes it.
  virtual bool setChangeHandler(std::function<void()> handler) {
    (void)handler;
    return false;
  }

  // Told the change count of each of our own writes and clears, so that the
  // watcher skips them whoever wrote through this pasteboard.
  void setOwnWriteObserver(std::function<void(std::int64_t)> observer) {
    ownWriteObserver_ = std::move(observer);
  }

  // Writes as if another program had copied: the watcher is not told, so
  // its rules take the content like any copy.
  std::int64_t writeAsCopy(const std::vector<Item>& items) {
    asCopy_ = true;
    const std::int64_t count = write(items);
    asCopy_ = false;
    return count;
  }

 protected:
  void noteOwnWrite(std::int64_t changeCount) {
    if (ownWriteObserver_ && !asCopy_) ownWriteObserver_(changeCount);
  }

 private:
  std::function<void(std::int64_t)> ownWriteObserver_;
  bool asCopy_ = false;
};

}  // namespace vd
