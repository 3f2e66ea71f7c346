#include "app/paste/PasteService.h"

#include <utility>

namespace vd {
namespace {

const Bytes kMarkerValue{'x'};

}  // namespace

PasteService::PasteService(Deps deps)
    : d_(std::move(deps)), self_(std::make_shared<PasteService*>(this)) {}

PasteService::~PasteService() = default;

template <class F>
void PasteService::later(double seconds, F f) {
  std::weak_ptr<PasteService*> weak = self_;
  d_.clock.after(seconds, [weak, f = std::move(f)]() mutable {
    if (auto self = weak.lock()) f(**self);
  });
}

PasteService::Result PasteService::paste(const ClipRecord& clip, const PasteMode& mode,
                                         bool keepOpen) {
  const PasteContent content = pasteContent(clip, mode, d_.blobs);
  // Writing nothing but the markers would wipe the user's clipboard and
  // paste nothing, so such a clip is refused before anything changes.
  if (!content.hasContent()) {
    d_.host.showToast(kNothingToPaste);
    return Result::nothingToPaste;
  }
  if (!d_.trust.accessibility()) {
    writeContent(content);
    d_.host.showAccessibilityCard(permissionCardTitle(clip));
    return Result::copiedOnly;
  }
  if (d_.keys.frontKeys().paste == ClipboardKeys::Chord::none) {
    // A keystroke would do nothing there: the clip stays on the clipboard,
    // with nothing to restore, as when no keystrokes are allowed.
    writeContent(content);
    d_.host.showToast(kNoPasteKey);
    return Result::copiedOnly;
  }
  auto snap = std::make_shared<const Snapshot>(snapshot());
  const std::int64_t kept = writeContent(content);
  double delay = kDelayKeepOpen;
  if (!keepOpen) {
    d_.host.closePanel();
    delay = kDelayAfterClose;
  }
  later(delay, [kept, snap](PasteService& s) { s.keystrokeStep(kept, snap); });
  return Result::pasting;
}

std::optional<std::int64_t> PasteService::write(const ClipRecord& clip, const PasteMode& mode) {
  const PasteContent content = pasteContent(clip, mode, d_.blobs);
  if (!content.hasContent()) return std::nullopt;
  return writeContent(content);
}

std::int64_t PasteService::writeContent(const PasteContent& content) {
  Pasteboard::Item item = content.data;
  item.emplace_back(PasteTypes::own, kMarkerValue);
  item.emplace_back(PasteTypes::transient, kMarkerValue);
  return d_.pasteboard.write({item}, content.fileURLs);
}

void PasteService::keystrokeStep(std::int64_t kept, std::shared_ptr<const Snapshot> snap) {
  afterModifiersReleased([this, kept, snap] {
    // Without a keystroke nobody will fetch the clip: it stays on the
    // clipboard for a paste by hand.
    if (!d_.host.keystroke([this] { return postCommandV(); })) return;
    // Timed from the keystroke, not from the start of the wait: the wait
    // can last a second, and an earlier restore would paste the old text.
    const Date posted = d_.clock.now();
    later(kRestoreAfterKeystroke,
          [kept, snap, posted](PasteService& s) { s.restoreCheck(kept, snap, posted, true); });
  });
}

void PasteService::restoreCheck(std::int64_t kept, std::shared_ptr<const Snapshot> snap,
                                Date posted, bool first) {
  // Anything written since is newer than both our clip and the snapshot.
  if (d_.pasteboard.changeCount() != kept) return;
  const std::optional<std::int64_t> requests = d_.pasteboard.contentRequests();
  if (!requests || (*requests > 0 && first)) {
    restore(*snap);
    return;
  }
  if (*requests > 0) {
    // Fetched just now: let the transfer finish before taking the clip away.
    later(kFetchSettle, [kept, snap](PasteService& s) {
      if (s.d_.pasteboard.changeCount() == kept) s.restore(*snap);
    });
    return;
  }
  // On X11 the target fetches the data only when it handles the keystroke;
  // taking the clip away before that would paste the old contents. Give it
  // a bounded while, then leave the clip for a paste by hand.
  if (d_.clock.now() - posted >= kFetchWait) return;
  later(kFetchLook,
        [kept, snap, posted](PasteService& s) { s.restoreCheck(kept, snap, posted, false); });
}

void PasteService::afterModifiersReleased(std::function<void()> action, int tries) {
  if ((d_.keys.modifiers() & KeySynth::kWaitedModifiers) == 0 || tries >= kModifierLooks) {
    action();
    return;
  }
  later(kModifierLook, [action = std::move(action), tries](PasteService& s) mutable {
    s.afterModifiersReleased(std::move(action), tries + 1);
  });
}

bool PasteService::postCommandV() { return d_.keys.postPaste(); }

PasteService::Snapshot PasteService::snapshot() { return Snapshot{d_.pasteboard.items()}; }

void PasteService::restore(const Snapshot& snap) {
  if (snap.items.empty())
    d_.pasteboard.clear();
  else
    d_.pasteboard.write(snap.items);
}

}  // namespace vd
