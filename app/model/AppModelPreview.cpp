// What the preview and the status menu ask of the model: the two-clip diff,
// an image clip's picture, a secret kept, a tag removed, a cleaned link's
// original, and pausing capture.
#include "app/model/AppModel.h"
#include "app/model/ModelSettings.h"
#include "app/paste/PasteService.h"
#include "app/preview/ClipImages.h"
#include "core/settings/Preferences.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"

namespace vd {

namespace {

constexpr Date kDistantFuture = Preferences::kDistantFuture;

}  // namespace

void AppModel::diffSelected() {
  std::vector<ClipRecord> chosen;
  for (const auto& c : clips_)
    if (multi_.count(c.id)) chosen.push_back(c);
  if (chosen.size() == 2) {
    setDiffPair(std::make_pair(chosen[0], chosen[1]));
    return;
  }
  flash("Select two clips (Ctrl-click) to compare");
}

std::optional<QImage> AppModel::image(const ClipRecord& clip) {
  if (clip.kind != ClipKind::image) return std::nullopt;
  images_->remember(clip);
  return images_->load(clip.id);
}

void AppModel::removeTag(const ClipRecord& clip, const std::string& tag) {
  if (clip.id < 1) return;
  if (!store_) {
    sayUnavailable();
    return;
  }
  try {
    store_->removeTag(clip.id, tag);
  } catch (const std::exception&) {
  }
  reload();
}

void AppModel::keep(const ClipRecord& clip) {
  if (clip.id < 1) return;
  if (!store_) {
    sayUnavailable();
    return;
  }
  // The secret would still go at its expiry: saying it was kept would be
  // false.
  std::optional<std::string> failure;
  try {
    store_->keep(clip.id);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  flash(failure.value_or("Kept in history"));
  reload();
}

void AppModel::pasteOriginal(const ClipRecord& clip) {
  if (!clip.original) return;
  if (PasteService* service = paster()) service->paste(clip, PasteMode::text(*clip.original), false);
}

void AppModel::copyOriginal(const ClipRecord& clip) {
  if (!clip.original || !pasteboard_) return;
  // No marker of ours: the watcher takes it for any program's copy.
  const Bytes text(clip.original->begin(), clip.original->end());
  pasteboard_->write({Pasteboard::Item{{"public.utf8-plain-text", text}}});
}

void AppModel::pause(std::optional<int> minutes) {
  if (settings_) {
    const Date now = clock_ ? clock_->now() : 0;
    settings_->setPausedUntil(minutes ? now + double(*minutes) * 60.0 : kDistantFuture);
  }
  flash("Paused");
  emit housekept();
}

}  // namespace vd
