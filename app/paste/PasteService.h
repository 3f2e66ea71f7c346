#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/paste/PasteContent.h"
#include "app/paste/PasteHost.h"
#include "app/paste/PasteMode.h"
#include "core/model/ClipRecord.h"
#include "platform/Clock.h"
#include "platform/KeySynth.h"
#include "platform/Pasteboard.h"
#include "platform/Trust.h"

namespace vd {

// Puts a clip back on the clipboard and, when the application may send
// keystrokes, pastes it into the application in front with Ctrl+V, then puts
// back what the clipboard held before. Every paste or copy of a stored clip
// goes through it. Main thread only.
class PasteService {
 public:
  // What the clipboard held before a paste: one entry per item.
  struct Snapshot {
    std::vector<Pasteboard::Item> items;
  };

  enum class Result {
    pasting,         // the clip is on the clipboard and Ctrl+V follows shortly
    copiedOnly,      // written only: no keystrokes allowed (permission card raised), or
                     // the application in front binds no paste key (toast shown)
    nothingToPaste,  // the clip's content is gone; the clipboard is untouched
  };

  // Every write and restore goes through `pasteboard`, which tells the
  // clipboard watcher its change count, so that neither becomes a clip.
  struct Deps {
    Pasteboard& pasteboard;
    KeySynth& keys;
    Trust& trust;
    Clock& clock;
    PasteHost& host;
    BlobOpener blobs;
  };

  // Delays and bounds of the paste, in seconds.
  static constexpr double kDelayKeepOpen = 0.02;
  static constexpr double kDelayAfterClose = 0.06;
  static constexpr double kModifierLook = 0.02;
  static constexpr int kModifierLooks = 50;
  static constexpr double kRestoreAfterKeystroke = 0.4;
  static constexpr double kFetchLook = 0.05;
  static constexpr double kFetchWait = 2.0;
  static constexpr double kFetchSettle = 0.1;

  // Shown when a clip's payload (an image, a file list) cannot be had.
  static constexpr const char* kNothingToPaste = "Nothing to paste: the clip's content is missing.";
  // Shown when the application in front takes no paste keystroke (xterm).
  static constexpr const char* kNoPasteKey =
      "Copied. The application in front has no paste key; paste it by hand.";

  explicit PasteService(Deps deps);
  ~PasteService();
  PasteService(const PasteService&) = delete;
  PasteService& operator=(const PasteService&) = delete;

  // Writes the clip and, when trusted, schedules the keystroke and the
  // restore. `keepOpen` leaves the notch panel open.
  Result paste(const ClipRecord& clip, const PasteMode& mode, bool keepOpen);

  // Writes the clip (with the own and transient markers) and returns the
  // change count after the write; nothing, and the clipboard untouched,
  // when the clip has no content left to write.
  std::optional<std::int64_t> write(const ClipRecord& clip, const PasteMode& mode);

  // Runs `action` once Shift, Super and Alt are all up, looking every
  // 0.02 s, and anyway on the 50th look. Ctrl is not waited for: it is part
  // of the keystroke that follows.
  void afterModifiersReleased(std::function<void()> action, int tries = 0);

  // The front application's paste keystroke; false when it could not be
  // posted.
  bool postCommandV();

 private:
  Snapshot snapshot();
  void restore(const Snapshot& snap);
  std::int64_t writeContent(const PasteContent& content);
  void keystrokeStep(std::int64_t kept, std::shared_ptr<const Snapshot> snap);
  void restoreCheck(std::int64_t kept, std::shared_ptr<const Snapshot> snap, Date posted,
                    bool first);

  // Scheduled steps hold this weakly and do nothing once the service is gone.
  template <class F>
  void later(double seconds, F f);

  Deps d_;
  std::shared_ptr<PasteService*> self_;
};

}  // namespace vd
