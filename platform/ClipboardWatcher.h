#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/capture/TextRules.h"
#include "core/model/Bytes.h"
#include "core/model/ClipRecord.h"
#include "platform/Clock.h"

namespace vd {

class CaptureSettings;
class CaptureSink;
class Image;
class ImageCodec;
class Pasteboard;
class Trust;
class WorkQueue;
class Workspace;

// Notices every new content of the general pasteboard, waits until it has
// settled, decides whether it may be recorded, turns it into a clip and
// hands it to its owner. The only reader of the pasteboard on the capture
// road; one lives for the whole process, on the main thread.
//
// Clips reach the owner in the order of their copies. An image is decoded,
// re-encoded and thumbnailed on the encoder's thread; a copy read while an
// image is still being encoded waits behind it.
//
// Only the change count is read on a poll or on word of a change; the
// content is read once per settled change. Whatever is on the pasteboard
// at creation is never recorded.
class ClipboardWatcher {
 public:
  struct Deps {
    Pasteboard& pasteboard;
    Workspace& workspace;
    Trust& trust;
    Clock& clock;
    ImageCodec& codec;
    CaptureSettings& settings;
    const TextRules& rules;
    // Empty: the shared log.
    std::function<void(std::string_view)> log;
    // Where images are decoded and encoded; absent: on the main thread.
    // The codec must outlive it.
    WorkQueue* encoder = nullptr;
    // Image data read and not yet encoded is held in memory; past this much
    // a further image copy is not recorded.
    std::size_t maxWaitingImageBytes = kMaxWaitingImageBytes;
  };

  // Every write of the application carries this type; such a pasteboard is
  // never recorded.
  static constexpr std::string_view selfType = "com.vandrel.own";

  static constexpr double kPollInterval = 0.25;
  static constexpr double kPollTolerance = 0.025;
  static constexpr double kSettle = 0.06;
  static constexpr double kStallGap = 0.5;
  static constexpr int kThumbnailWidth = 480;
  // Texts larger than this are not recorded.
  static constexpr std::size_t kMaxTextBytes = std::size_t(8) << 20;
  // Some forty screenshots.
  static constexpr std::size_t kMaxWaitingImageBytes = std::size_t(256) << 20;

  explicit ClipboardWatcher(Deps deps);
  ~ClipboardWatcher();
  ClipboardWatcher(const ClipboardWatcher&) = delete;
  ClipboardWatcher& operator=(const ClipboardWatcher&) = delete;

  // Starts watching: from the pasteboard's word of each change where it
  // tells of them, and by the poll. A second call does nothing.
  void start();

  // The owner; without one nothing is read. The owner clears it before it
  // goes away.
  void setOwner(CaptureSink* owner) { owner_ = owner; }
  CaptureSink* owner() const { return owner_; }

  // Change counts of the application's own writes: each suppresses one
  // read. Writes through the watched pasteboard land here by themselves.
  std::set<std::int64_t>& ownChangeCounts() { return own_; }
  void noteOwnChange(std::int64_t changeCount) { own_.insert(changeCount); }

  // The prefix of the blob reference of a rich-text clip whose payload is
  // HTML rather than RTF (which is "rtf:").
  static constexpr std::string_view kHTMLReference = "html:";

  // The payload behind the last rich-text or image clip handed over; the
  // rich-text one is RTF or HTML, as its clip's reference says.
  const std::optional<Bytes>& pendingRTF() const { return pendingRTF_; }
  const std::optional<Bytes>& pendingImage() const { return pendingImage_; }
  std::optional<Bytes> takePendingImage();
  void clearPendingRTF() { pendingRTF_.reset(); }

  // A text turned into a clip; rich-text data, when given and kept, is
  // parked in pendingRTF.
  ClipRecord classifyText(std::string_view text, const std::optional<std::string>& app,
                          const std::optional<std::string>& name, const std::optional<Bytes>& rtf);
  // JPEG at quality 0.7, at most maxWidth wide, never enlarged.
  static std::optional<Bytes> thumbnail(ImageCodec& codec, const Image& image, int maxWidth);

  // Clips read and not yet handed over: images being encoded and the copies
  // behind them.
  std::size_t waiting() const { return queue_.size(); }

 private:
  enum class RichFormat { rtf, html };
  // A clip read and waiting for its turn. An image's record is completed,
  // and its payload set, once the encoder is done with it.
  struct Pending {
    std::uint64_t seq = 0;
    std::int64_t changeCount = 0;
    ClipRecord record;
    bool notSaved = false;  // a secret for secretNotSaved
    std::optional<Bytes> rtf;
    std::optional<Bytes> image;
    std::size_t imageBytes = 0;  // image data still with the encoder
    bool ready = true;
    bool failed = false;
  };
  struct ImageJob;

  // Parks the rich payload of a rich-text result in `park`.
  ClipRecord classifyRich(std::string_view text, const std::optional<std::string>& app,
                          const std::optional<std::string>& name, const std::optional<Bytes>& payload,
                          RichFormat format, std::optional<Bytes>& park);
  void tick();
  // Starts settling when the count moved and nothing is settling.
  void check();
  void settled(std::int64_t changeCount);
  void read(std::int64_t changeCount);
  std::optional<ClipRecord> readFiles(const std::optional<std::string>& app,
                                      const std::optional<std::string>& name);
  // The image data of the pasteboard, PNG first; nothing when it has none
  // or the read failed (logged). Size, thumbnail and payload come from the
  // encoding that follows.
  std::optional<Bytes> readImage();
  void encode(std::uint64_t seq, Bytes data);
  void encoded(std::uint64_t seq, ImageJob& job);
  // Hands over every clip at the front of the queue that is ready.
  void deliver();
  void log(std::string_view line);

  Deps deps_;
  std::int64_t last_ = 0;
  std::optional<Clock::TimerId> timer_;
  std::optional<Clock::TimerId> settleTimer_;
  std::set<std::int64_t> own_;
  CaptureSink* owner_ = nullptr;
  Date lastTick_ = 0;
  bool settling_ = false;
  bool told_ = false;  // the pasteboard tells of changes
  std::optional<Bytes> pendingRTF_;
  std::optional<Bytes> pendingImage_;
  std::deque<Pending> queue_;
  std::uint64_t nextSeq_ = 1;
  std::size_t imageBytes_ = 0;  // of all images still with the encoder
  bool delivering_ = false;
  // Completions that come after the watcher went find this gone; work still
  // running stops at its next step.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  std::shared_ptr<std::atomic<bool>> abandoned_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vd
