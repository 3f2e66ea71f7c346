#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Pasteboard.h"

#include <functional>
#include <memory>

struct xcb_connection_t;
class QMimeData;
class QSocketNotifier;

namespace vd {

// The general pasteboard over the X11 CLIPBOARD selection.
//
// Reads of other clients' data go over a connection of our own, with a
// bounded wait for every answer (a client that never answers would
// otherwise hold the main thread for Qt's five seconds per type), INCR
// transfers for large data, and a read limit. Writes go through Qt's
// clipboard, which serves the data to other clients from the event loop;
// our own content is read back from Qt without a round trip.
//
// The change count is our own: one for every owner change that XFixes
// reports, our writes included. Events are taken in whenever the count is
// asked for, and from the event loop as they arrive, which is when the
// change handler hears of them.
//
// Needs a QGuiApplication on the xcb platform; main thread only.
class X11Pasteboard final : public Pasteboard {
 public:
  // How long one answer of the owner may take.
  static constexpr int kAnswerMs = 1000;
  // How long a chunked transfer may take in all, however fast each chunk.
  static constexpr int kTransferMs = 10000;
  // How often, and how long each time, a write waits for Qt to learn of a
  // newer owner before it claims the clipboard again.
  static constexpr int kClaimAttempts = 20;
  static constexpr int kClaimWaitMs = 5;

  explicit X11Pasteboard(const std::string& display = {});
  ~X11Pasteboard() override;
  X11Pasteboard(const X11Pasteboard&) = delete;
  X11Pasteboard& operator=(const X11Pasteboard&) = delete;

  // Whether the connection is up and the server offers XFixes.
  bool available() const { return window_ != 0; }

  std::int64_t changeCount() override;
  std::vector<std::string> types() override;
  std::optional<Bytes> data(std::string_view type, std::size_t limit = kDefaultReadLimit) override;
  std::optional<std::string> string(std::string_view type, std::size_t limit = kDefaultReadLimit) override;
  std::vector<std::string> fileURLs() override;
  std::optional<Color> color() override;
  std::vector<Item> items() override;
  Failure lastFailure() const override { return failure_; }
  std::int64_t clear() override;
  std::int64_t write(const std::vector<Item>& items, const std::vector<std::string>& fileURLs = {}) override;
  // Counted as Qt hands our data to other clients; our own reads of it do
  // not count.
  std::optional<std::int64_t> contentRequests() override;
  // Told from XFixes owner-change events as they arrive.
  bool setChangeHandler(std::function<void()> handler) override;

  // The X11 target names that stand for a type identifier, best first, and
  // the type identifier a target stands for.
  static std::vector<std::string> targetsFor(std::string_view type);
  static std::string typeFor(std::string_view target);

 private:
  struct Target {
    std::uint32_t atom;
    std::string name;
  };

  void pump();
  // Handles the events xcb took in while it waited for replies: they never
  // make the socket readable again, so the event loop would not hear of
  // them. Every call that waits for replies does this as it ends.
  void drainQueued();
  struct DrainAtEnd {
    X11Pasteboard* pb;
    ~DrainAtEnd() { pb->drainQueued(); }
  };
  void tellChange();
  // Events travel as void*: xcb's event type cannot be declared ahead.
  void handle(void* event);
  std::uint32_t atom(const std::string& name);
  std::string atomName(std::uint32_t atom);
  std::uint32_t currentOwner();
  bool ownedByUs();
  // The targets the owner offers, asked once per change.
  const std::vector<Target>& offered();
  // The target to ask for a type: the first of its names the owner offers.
  std::optional<Target> pick(std::string_view type);
  std::optional<Bytes> convert(std::uint32_t target, std::size_t limit);
  // Gives up early when the owner changes (the count moves from `at`).
  void* waitFor(int ms, bool (*match)(void*, const void*), const void* arg, std::int64_t at);
  std::optional<Bytes> fromQt(std::string_view type, std::size_t limit);
  // The data of a target in the form of the type it stands for.
  std::optional<Bytes> received(const Target& target, std::optional<Bytes> data);
  std::int64_t afterOwnChange();

  xcb_connection_t* conn_ = nullptr;
  std::uint32_t window_ = 0;
  std::uint8_t xfixesEvent_ = 0;
  std::uint32_t clipboard_ = 0;
  std::uint32_t incr_ = 0;
  std::uint32_t targets_ = 0;
  std::uint32_t qtIdBase_ = 0, qtIdMask_ = 0;  // Qt's own connection
  std::uint32_t ourOwner_ = 0;  // Qt's window while our write owns the clipboard
  QMimeData* served_ = nullptr;  // our last write, owned by Qt
  std::map<std::string, std::uint32_t> atoms_;
  std::map<std::uint32_t, std::string> names_;
  std::uint32_t propertySerial_ = 0;
  std::function<void()> changeHandler_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool tellPending_ = false;

  std::int64_t count_ = 0;
  std::int64_t offeredAt_ = -1;
  std::vector<Target> offered_;
  // Set when an owner failed to answer; further reads of the same change
  // fail at once instead of waiting again.
  std::int64_t unresponsiveAt_ = -1;
  Failure failure_ = Failure::none;
};

}  // namespace vd
