#pragma once

#include <cstdint>
#include <functional>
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
class Workspace;

// Notices every new content of the general pasteboard, waits until it has
// settled, decides whether it may be recorded, turns it into a clip and
// hands it to its owner. The only reader of the pasteboard on the capture
// road; one lives for the whole process, on the main thread.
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
  // The pasteboard's image as a clip with its thumbnail; the PNG payload is
  // parked in pendingImage. Nothing when there is no usable image.
  std::optional<ClipRecord> readImage(const std::optional<std::string>& app,
                                      const std::optional<std::string>& name);
  // JPEG at quality 0.7, at most maxWidth wide, never enlarged.
  static std::optional<Bytes> thumbnail(ImageCodec& codec, const Image& image, int maxWidth);

 private:
  enum class RichFormat { rtf, html };
  ClipRecord classifyRich(std::string_view text, const std::optional<std::string>& app,
                          const std::optional<std::string>& name, const std::optional<Bytes>& payload,
                          RichFormat format);
  void tick();
  // Starts settling when the count moved and nothing is settling.
  void check();
  void settled(std::int64_t changeCount);
  void read(std::int64_t changeCount);
  std::optional<ClipRecord> readFiles(const std::optional<std::string>& app,
                                      const std::optional<std::string>& name);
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
};

}  // namespace vd
