// The paste queue: copying the front application's selection into it, and
// pasting it entry by entry.
#include <QPointer>

#include <exception>

#include "app/model/AppModel.h"
#include "app/panel/PanelService.h"
#include "app/paste/PasteService.h"
#include "core/policy/ClipboardKeys.h"
#include "platform/KeySynth.h"

namespace vd {

namespace {

// How long an armed queue copy waits for the front application's copy.
constexpr double kQueueArmSeconds = 2.5;
constexpr double kCopySettleSeconds = 0.05;

}  // namespace

void AppModel::copyIntoQueue() {
  if (!accessibilityTrusted_ || !accessibilityTrusted_()) {
    if (panel_) panel_->open(PermissionCard::accessibility("the selection"));
    return;
  }
  queueCaptureArmed_ = true;
  log("queue copy armed");

  if (clock_) {
    // A second arming within the wait gets the whole wait of its own.
    if (disarmTimer_) clock_->cancel(disarmTimer_);
    QPointer<AppModel> self(this);
    disarmTimer_ = clock_->after(kQueueArmSeconds, [self] {
      if (!self) return;
      self->disarmTimer_ = 0;
      self->queueCaptureArmed_ = false;
    });
  }

  PasteService* service = paster();
  if (!service) {
    postQueueCopy();
    return;
  }
  QPointer<AppModel> self(this);
  service->afterModifiersReleased([self] {
    if (!self) return;
    // The shortcut that started this was grabbed from the application in
    // front; a toolkit may take a moment after the grab ends to see its own
    // keyboard state again, and a copy key it misreads copies nothing.
    if (self->clock_)
      self->clock_->after(kCopySettleSeconds, [self] {
        if (self) self->postQueueCopy();
      });
    else
      self->postQueueCopy();
  });
}

void AppModel::postQueueCopy() {
  if (!keys_) {
    queueCaptureArmed_ = false;
    return;
  }
  const ClipboardKeys::Chord chord = keys_->frontKeys().copy;
  if (chord == ClipboardKeys::Chord::none) {
    // Nothing would copy: waiting for a copy that cannot come would queue
    // whatever the user copies next.
    log("queue copy: the application in front has no copy key, flags=" +
        std::to_string(keys_->modifierState()));
    queueCaptureArmed_ = false;
    return;
  }
  log("queue copy: posting " + std::string(ClipboardKeys::describe(chord, 'C')) +
      ", flags=" + std::to_string(keys_->modifierState()));
  if (!keys_->postCopy()) log("queue copy: the keystroke could not be posted");
}

void AppModel::pasteNext() {
  if (!store_) {
    sayUnavailable();
    return;
  }
  const int count = store_->queueCount();
  if (count < 1) {
    flash("Queue is empty");
    return;
  }
  // The queue read lists only the first entries; the real last one is read
  // by its position.
  const int position = queueReversed_ ? count - 1 : 0;
  std::optional<ClipRecord> clip = store_->queueAt(position);
  if (!clip) {
    reload();
    flash("Queue is empty");
    return;
  }
  PasteService* service = paster();
  if (!service) return;
  const bool keepOpen = panel_ && panel_->mode() == PanelMode::open;
  if (service->paste(*clip, PasteMode::normal(), keepOpen) != PasteService::Result::pasting) return;
  // Only the entry pasted goes: the same clip queued again stays queued.
  try {
    store_->dequeueAt(position, clip->id);
  } catch (const std::exception& e) {
    flash(e.what());
  }
  reload();
}

bool AppModel::enqueue(const ClipRecord& clip) {
  if (clip.id < 1) return false;
  if (!store_) {
    sayUnavailable();
    return false;
  }
  try {
    store_->enqueue(clip.id);
  } catch (const std::exception& e) {
    reload();
    flash(e.what());
    return false;
  }
  reload();
  flash("Added to queue (" + std::to_string(store_->queueCount()) + ")");
  return true;
}

void AppModel::moveQueue(const ClipRecord& clip, int by) {
  if (!store_) return;
  const auto entries = store_->queue();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id != clip.id) continue;
    try {
      store_->moveInQueue(clip.id, int(i) + by);
    } catch (const std::exception& e) {
      flash(e.what());
    }
    reload();
    return;
  }
}

void AppModel::moveQueued(qint64 clip, int by) {
  for (const auto& c : queue_)
    if (c.id == clip) {
      const ClipRecord queued = c;
      moveQueue(queued, by);
      return;
    }
}

void AppModel::dequeue(qint64 clip) {
  if (!store_) return;
  try {
    store_->dequeue(clip);
  } catch (const std::exception& e) {
    log(std::string("queue: remove failed: ") + e.what());
  }
  reload();
}

void AppModel::clearQueue() {
  if (!store_) return;
  try {
    store_->clearQueue();
  } catch (const std::exception& e) {
    log(std::string("queue: clear failed: ") + e.what());
  }
  reload();
}

void AppModel::mergeQueue() {
  if (!store_) return;
  // The listed entries, as the store holds them now; past the read's limit
  // the rest stays queued for a merge of its own.
  const std::vector<ClipRecord> listed = store_->queue();
  const int total = store_->queueCount();
  // A merge that saved nothing (only images and files, a refused save)
  // keeps the queue: emptying it would lose the user's collection.
  if (listed.empty() || !mergeToClip(listed, "\n")) {
    reload();
    return;
  }
  try {
    if (total <= int(listed.size())) {
      store_->clearQueue();
    } else {
      // Only what was joined goes; the entries behind it move up.
      for (const auto& c : listed)
        if (!store_->dequeueAt(0, c.id)) break;
    }
  } catch (const std::exception& e) {
    log(std::string("queue: clearing after the merge failed: ") + e.what());
  }
  reload();
}

}  // namespace vd
