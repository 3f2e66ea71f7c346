#include "app/model/AppModel.h"
#include "app/preview/ClipImages.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <exception>

#include "app/ai/AICoordinator.h"
#include "app/model/BlobFiles.h"
#include "app/model/CaptureSource.h"
#include "app/model/ClipMenu.h"
#include "app/model/ModelSettings.h"
#include "app/panel/PanelService.h"
#include "app/paste/ModelPasteHost.h"
#include "app/paste/PasteService.h"
#include "app/shortcuts/HotkeyCenter.h"
#include "core/policy/SecretDetector.h"
#include "platform/Clock.h"
#include "platform/Permissions.h"
#include "platform/WorkQueue.h"

namespace vd {

namespace {

AppModel* sharedModel = nullptr;

constexpr int listLimit = 200;
constexpr double housekeepingSeconds = 5.0;
constexpr double retentionSeconds = 600.0;
constexpr double secretWipeSeconds = 60.0;
constexpr const char* oneTimeCodeMeta = "One-time code";

bool isDefault(const ClipFilter& f) { return f == ClipFilter{}; }

// The kinds of each retention group; a key not listed here is no group.
const std::map<std::string, std::set<ClipKind>>& retentionGroups() {
  static const std::map<std::string, std::set<ClipKind>> groups = {
      {"Text", {ClipKind::text, ClipKind::richText, ClipKind::code, ClipKind::json, ClipKind::color}},
      {"Links", {ClipKind::url}},
      {"Images", {ClipKind::image}},
      {"Files", {ClipKind::file}},
  };
  return groups;
}

// The blob name a reference names: everything after its first colon. A
// reference without one is kept whole, so that nothing it might name is
// taken for an orphan.
std::string blobName(const std::string& ref) {
  auto colon = ref.find(':');
  return colon == std::string::npos ? ref : ref.substr(colon + 1);
}

QVariant optionalText(const std::optional<std::string>& s) {
  return s ? QVariant(QString::fromStdString(*s)) : QVariant();
}

QVariant optionalID(const std::optional<std::int64_t>& id) {
  return id ? QVariant(qint64(*id)) : QVariant();
}

std::optional<std::int64_t> idFrom(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  bool ok = false;
  qint64 id = v.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return id;
}

}  // namespace

AppModel::AppModel(Parts parts, QObject* parent)
    : QObject(parent),
      store_(std::move(parts.store)),
      blobs_(std::move(parts.blobs)),
      reopen_(std::move(parts.reopen)),
      payloadQueue_(parts.payloads),
      settings_(parts.settings),
      capture_(parts.capture),
      clock_(parts.clock),
      panel_(parts.panel),
      ai_(parts.ai),
      pasteboard_(parts.pasteboard),
      keys_(parts.keys),
      trust_(parts.trust),
      alerts_(parts.alerts),
      log_(std::move(parts.log)),
      accessibilityTrusted_(std::move(parts.accessibilityTrusted)),
      screenCaptureAllowed_(std::move(parts.screenCaptureAllowed)),
      storeError_(std::move(parts.storeError)) {
  if (!store_ && !storeError_) storeError_ = "Could not open the history database: no store";
  if (store_) reopen_ = nullptr;
  images_ = std::make_shared<ClipImages>(blobs_.get(), kImageCacheBytes);
  reopenPool_.setMaxThreadCount(1);
  clipMenu_ = std::make_unique<ClipMenu>(*this);
}

AppModel::~AppModel() {
  // Recognitions still running hand their result to this object; wait for
  // them so none of them outlives it.
  ocrPool_.waitForDone();
  transformPool_.waitForDone();
  reopenPool_.waitForDone();
  // The image provider may hold the pictures longer than the files last.
  images_->setBlobs(nullptr);
  if (sharedModel == this) sharedModel = nullptr;
}

AppModel* AppModel::shared() { return sharedModel; }
void AppModel::setShared(AppModel* model) { sharedModel = model; }

void AppModel::log(const std::string& line) const {
  if (log_) log_(line);
}

PasteService* AppModel::paster() {
  if (paster_) return paster_.get();
  if (!pasteboard_ || !keys_ || !trust_ || !clock_) return nullptr;
  static NoPanel noPanel;
  pasteHost_ = std::make_unique<ModelPasteHost>(*this, panel_ ? *panel_ : noPanel);
  BlobOpener opener = [this](const std::string& name) -> std::optional<Bytes> {
    return blobs_ ? blobs_->load(name) : std::nullopt;
  };
  paster_ = std::make_unique<PasteService>(
      PasteService::Deps{*pasteboard_, *keys_, *trust_, *clock_, *pasteHost_, std::move(opener)});
  return paster_.get();
}

void AppModel::sayUnavailable() { flash(storeError_.value_or("The history is not available.")); }

// ---------------------------------------------------------------- start-up

void AppModel::start() {
  if (started_) return;
  started_ = true;
  if (capture_) capture_->start();
  reload();
  if (clock_) {
    QPointer<AppModel> self(this);
    clock_->every(housekeepingSeconds, 0, [self] {
      if (self) self->housekeeping();
    });
    clock_->every(retentionSeconds, 0, [self] {
      if (self) self->applyRetention();
    });
  }
  applyRetention();
  if (!store_ && reopen_) scheduleReopen();
}

void AppModel::closeStore() {
  storeClosed_ = true;
  // Recognition still running would write into the store it closes, and a
  // history opening meanwhile would be left open.
  ocrPool_.waitForDone();
  reopenPool_.waitForDone();
  store_.reset();
}

void AppModel::scheduleReopen() {
  if (!clock_ || reopenTries_ >= std::size(kReopenDelays)) return;
  QPointer<AppModel> self(this);
  clock_->after(kReopenDelays[reopenTries_], [self] {
    if (self) self->reopenHistory();
  });
}

void AppModel::reopenHistory() {
  if (reopening_ || store_ || !reopen_ || storeClosed_) return;
  reopening_ = true;
  ++reopenTries_;
  // Blocking for as long as the database's busy wait; the destructor and
  // closeStore wait for it, so the model is there when it hands back.
  reopenPool_.start([this, attempt = reopen_] {
    auto history = std::make_shared<OpenedHistory>(attempt());
    QMetaObject::invokeMethod(
        this, [this, history] { reopened(std::move(*history)); }, Qt::QueuedConnection);
  });
}

void AppModel::reopened(OpenedHistory history) {
  reopening_ = false;
  if (storeClosed_) return;  // quitting: what was opened closes with it
  if (!blobs_ || history.store) {
    if (history.blobs) {
      // Only a history that could not be opened at start is replaced, so no
      // picture of its clips can be on its way from the old files.
      blobs_ = std::move(history.blobs);
      images_->setBlobs(blobs_.get());
    }
  }
  if (storeError_ != history.storeError) {
    storeError_ = history.storeError;
    if (!history.store && !storeError_) storeError_ = "Could not open the history database: no store";
    emit storeErrorChanged();
  }
  if (history.store) {
    store_ = std::move(history.store);
    reopen_ = nullptr;
    totalsVersion_.reset();
    log("store opened on try " + std::to_string(reopenTries_ + 1));
    reload();
    return;
  }
  // A failure that can only repeat itself ends the tries.
  reopen_ = std::move(history.reopen);
  if (!reopen_)
    log("store open failed, not tried again");
  else if (reopenTries_ == std::size(kReopenDelays))
    log("store still unavailable, tried again every " + std::to_string(int(housekeepingSeconds)) + " s");
  scheduleReopen();
}

void AppModel::housekeeping() {
  const Date now = clock_ ? clock_->now() : 0;
  // After the first tries, one at every pass until the history opens.
  if (!store_ && reopenTries_ >= std::size(kReopenDelays)) reopenHistory();

  const auto before = codes_.size();
  std::erase_if(codes_, [now](const ClipRecord& c) { return c.expires && *c.expires < now; });
  const bool codesGone = codes_.size() != before;
  if (codesGone) emit codesChanged();

  // The purge removes expired secrets from the store; when one of them is
  // on show, the list is reloaded so it does not linger there.
  bool visibleExpired = false;
  if (store_) {
    auto expired = [now](const ClipRecord& c) { return c.id > 0 && c.expires && *c.expires < now; };
    visibleExpired = std::any_of(clips_.begin(), clips_.end(), expired) ||
                     std::any_of(queue_.begin(), queue_.end(), expired);
    try {
      auto refs = store_->purgeExpired(now);
      if (!refs.empty() && blobs_) {
        // Equal payloads share one file: only delete what nothing else
        // references, and nothing when the references cannot be read.
        if (auto wanted = referencedBlobs()) {
          for (const auto& ref : refs) {
            if (ref.find(':') == std::string::npos) continue;
            auto name = blobName(ref);
            if (!wanted->count(name)) blobs_->remove(name);
          }
        }
      }
    } catch (const std::exception&) {
    }
  }
  if (codesGone || visibleExpired) reload();

  if (settings_) {
    auto until = settings_->pausedUntil();
    if (until && *until < now) settings_->setPausedUntil(std::nullopt);
  }

  if (permissionCard_ && permissionCard_->kind == PermissionCard::Kind::accessibility &&
      accessibilityTrusted_ && accessibilityTrusted_())
    setPermissionCard(std::nullopt);
  // Where screen capture cannot be granted while we run (X11 always allows
  // it), the card reports a read that failed, and stays until dismissed.
  if (permissionCard_ && permissionCard_->kind == PermissionCard::Kind::screenRecording &&
      Permissions::grantedWhileRunning(Permissions::Pane::screenRecording) && screenCaptureAllowed_ &&
      screenCaptureAllowed_())
    setPermissionCard(std::nullopt);
  emit housekept();
  // A binding changed in the settings shows at the next pass at the latest.
  emit shortcutsChanged();
}

void AppModel::applyRetention() {
  if (store_ && settings_) {
    const Date now = clock_ ? clock_->now() : 0;
    for (const auto& [key, days] : settings_->retentionDays()) {
      if (days < 1) continue;
      auto group = retentionGroups().find(key);
      if (group == retentionGroups().end()) continue;
      try {
        store_->deleteOlderThan(now - double(days) * 86400.0, group->second);
      } catch (const std::exception&) {
      }
    }
  }
  sweepOrphanBlobs();
  reload();
}

std::optional<std::set<std::string>> AppModel::referencedBlobs() {
  if (!store_) return std::nullopt;
  std::set<std::string> names;
  try {
    for (const auto& ref : store_->blobReferences()) names.insert(blobName(ref));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  for (const auto& [number, batch] : deleted_)
    for (const auto& d : batch)
      if (d.record.blobHash) names.insert(blobName(*d.record.blobHash));
  // Saved, or being saved, for clips not stored yet.
  for (const auto& a : arrivals_) {
    if (a.payloadName) names.insert(*a.payloadName);
    if (a.clip.blobHash) names.insert(blobName(*a.clip.blobHash));
  }
  return names;
}

void AppModel::sweepOrphanBlobs() {
  if (!store_ || !blobs_) return;
  auto wanted = referencedBlobs();
  if (!wanted) {
    log("orphan sweep skipped: the history could not be read");
    return;
  }
  for (const auto& name : blobs_->allHashes()) {
    if (name == "." || name == ".." || name.empty()) continue;
    if (!wanted->count(name)) blobs_->remove(name);
  }
}

// ---------------------------------------------------------------- capture

void AppModel::captured(ClipRecord clip, std::int64_t changeCount) {
  if (clip.secret && clip.meta == oneTimeCodeMeta) {
    clip.id = nextCodeID_--;
    codes_.insert(codes_.begin(), clip);
    emit codesChanged();
    reload();
    if (settings_ && settings_->notchPopup() && panel_) panel_->popup(clip);
    scheduleSecretWipe(changeCount, settings_ ? settings_->codeSeconds() : 60);
    return;
  }

  if (!store_) {
    log("insert failed: " + storeError_.value_or("no store"));
    return;
  }

  Arrival arrival{std::move(clip), changeCount, {}};
  const ClipRecord& c = arrival.clip;
  if (c.blobHash && c.blobHash->find(':') != std::string::npos && capture_) {
    // The watcher's parked payload is this clip's only until the next clip
    // comes: it is taken now, whenever it is saved.
    const bool image = c.blobHash->starts_with("img:");
    if (image ? capture_->pendingImage().has_value() : capture_->pendingRTF().has_value()) {
      if (!blobs_) {
        log("insert failed: " + storeError_.value_or("no blob store"));
        return;
      }
      if (image) {
        arrival.payload = capture_->takePendingImage();
      } else {
        arrival.payload = capture_->pendingRTF();
        capture_->clearPendingRTF();
      }
    }
  }
  arrivals_.push_back(std::move(arrival));
  storeArrivals();
}

void AppModel::storeArrivals() {
  // Clips are stored in the order they came; one whose payload is being
  // saved holds up those behind it.
  while (!arrivals_.empty() && !savingPayload_) {
    Arrival& next = arrivals_.front();
    if (!next.payload || next.payloadName) {
      Arrival a = std::move(next);
      arrivals_.pop_front();
      storeArrival(std::move(a));
      continue;
    }
    // The bytes go with the job and come back for the recognition.
    auto job = std::make_shared<PayloadJob>();
    job->payload = std::move(*next.payload);
    BlobFiles* blobs = blobs_.get();
    auto work = [job, blobs] {
      try {
        job->name = blobs->save(job->payload);
      } catch (const std::exception& e) {
        job->error = e.what();
      }
    };
    if (!payloadQueue_) {
      work();
      payloadSaved(*job);
      continue;
    }
    savingPayload_ = true;
    QPointer<AppModel> self(this);
    payloadQueue_->run(std::move(work), [self, job] {
      if (!self) return;
      self->savingPayload_ = false;
      self->payloadSaved(*job);
      self->storeArrivals();
    });
    return;
  }
}

void AppModel::payloadSaved(PayloadJob& job) {
  if (arrivals_.empty()) return;
  Arrival& a = arrivals_.front();
  if (job.error) {
    log("insert failed: " + *job.error);
    arrivals_.pop_front();
    return;
  }
  a.payload = std::move(job.payload);
  a.payloadName = job.name;
}

void AppModel::storeArrival(Arrival a) {
  ClipRecord& clip = a.clip;
  // Closed at quit while the payload was being saved: the file left behind
  // belongs to no clip and goes at a later sweep.
  if (!store_) {
    log("insert failed: " + storeError_.value_or("no store"));
    return;
  }
  if (a.payloadName) {
    const auto& ref = *clip.blobHash;
    clip.blobHash = ref.substr(0, ref.find(':')) + ":" + *a.payloadName;
  }

  try {
    clip.id = store_->insert(clip, true);
  } catch (const std::exception& e) {
    log(std::string("insert failed: ") + e.what());
    return;
  }

  if (clip.kind == ClipKind::image && a.payload) recognise(std::move(*a.payload), clip.id);
  if (capture_) capture_->clearPendingRTF();

  if (queueCaptureArmed_) {
    try {
      store_->enqueue(clip.id);
    } catch (const std::exception&) {
    }
    queueCaptureArmed_ = false;
    log("queued clip, queue size " + std::to_string(store_->queueCount()));
  }

  reload();

  if (ai_) {
    QPointer<AppModel> self(this);
    ai_->clipSaved(clip, *store_, [self] {
      if (self) self->reload();
    });
  }

  if (clip.secret && settings_ && settings_->wipeSecretsFromClipboard() &&
      SecretDetector::wipesClipboard(clip.meta))
    scheduleSecretWipe(a.changeCount, secretWipeSeconds);

  if (settings_ && settings_->notchPopup() && panel_) panel_->popup(clip);
}

void AppModel::secretNotSaved(const std::string& label, std::int64_t changeCount) {
  log("secret not saved (" + label + ")");
  if (settings_ && settings_->wipeSecretsFromClipboard() && SecretDetector::wipesClipboard(label))
    scheduleSecretWipe(changeCount, secretWipeSeconds);
  if (settings_ && settings_->notchPopup() && panel_) {
    ClipRecord card;
    card.id = 0;
    card.kind = ClipKind::text;
    card.created = clock_ ? clock_->now() : 0;
    card.secret = true;
    card.meta = "Not saved";
    panel_->popup(card);
  }
}

void AppModel::scheduleSecretWipe(std::int64_t changeCount, double seconds) {
  if (!clock_ || !capture_) return;
  // The wipe keeps the pasteboard as it finds it unless it still holds the
  // very copy it was scheduled for.
  CaptureSource* capture = capture_;
  QPointer<AppModel> self(this);
  clock_->after(seconds, [self, capture, changeCount] {
    if (!self) return;
    if (capture->changeCount() == changeCount) capture->clearPasteboard();
  });
}

void AppModel::recognise(Bytes image, std::int64_t id) {
  if (!capture_) return;
  auto recogniser = capture_->recogniser();
  if (!recogniser) return;
  QPointer<AppModel> self(this);
  ocrPool_.start([self, recogniser, image = std::move(image), id] {
    Recognition found = recogniser(image);
    QMetaObject::invokeMethod(
        self.data(),
        [self, found, id] {
          if (self) self->applyRecognition(id, found);
        },
        Qt::QueuedConnection);
  });
}

void AppModel::applyRecognition(std::int64_t id, const Recognition& found) {
  std::string text = found.text;
  if (found.qr) text += "\nQR: " + *found.qr;
  if (text.empty() || !store_) return;
  try {
    store_->setOCR(id, text);
  } catch (const std::exception&) {
  }
  try {
    store_->markRecognised(id, found.qr.has_value());
  } catch (const std::exception&) {
  }
  reload();
}

// ---------------------------------------------------------------- the list

void AppModel::reload() {
  std::vector<ClipRecord> found;
  if (store_) {
    ClipFilter f = filter_;
    bool search = true;
    switch (scope_.kind) {
      case Scope::Kind::recent: break;
      case Scope::Kind::pinned: f.pinnedOnly = true; break;
      case Scope::Kind::board: f.boardID = scope_.boardID; break;
      case Scope::Kind::tag: f.tag = scope_.tag; break;
      case Scope::Kind::snippets: search = false; break;
      case Scope::Kind::queue:
        search = false;
        found = store_->queue();
        break;
    }
    if (search) {
      try {
        found = store_->search(query_, f, listLimit);
      } catch (const std::exception&) {
        log("search failed");
        found.clear();
      }
    }
  }
  if (scope_.kind == Scope::Kind::recent && query_.empty() && isDefault(filter_) && !codes_.empty())
    found.insert(found.begin(), codes_.begin(), codes_.end());

  if (found != clips_) {
    clips_ = std::move(found);
    emit clipsChanged();
  }

  auto publish = [this](auto& field, auto value, void (AppModel::*signal)()) {
    if (field != value) {
      field = std::move(value);
      emit(this->*signal)();
    }
  };
  // The lists below do not depend on the query: typing in the search field
  // reads them again only when the data changed meanwhile.
  const auto version = store_ ? store_->dataVersion() : std::nullopt;
  if (store_ && (!version || version != totalsVersion_)) {
    totalsVersion_ = version;
    auto queued = store_->queue();
    const int queuedCount = store_->queueCount();
    if (queued != queue_ || queuedCount != queueCount_) {
      queue_ = std::move(queued);
      queueCount_ = queuedCount;
      emit queueChanged();
    }
    publish(snippets_, store_->snippets(), &AppModel::snippetsChanged);
    publish(boards_, store_->boards(), &AppModel::boardsChanged);
    publish(totalCount_, store_->count(), &AppModel::totalCountChanged);
    publish(apps_, store_->apps(), &AppModel::appsChanged);
  }

  auto listed = [this](std::int64_t id) {
    return std::any_of(clips_.begin(), clips_.end(), [id](const ClipRecord& c) { return c.id == id; });
  };
  if (!selection_ || !listed(*selection_))
    setSelection(clips_.empty() ? std::nullopt : std::optional<std::int64_t>(clips_.front().id));
  std::set<std::int64_t> kept;
  for (auto id : multi_)
    if (listed(id)) kept.insert(id);
  setMulti(std::move(kept));
}

std::optional<ClipRecord> AppModel::selected() const {
  if (!selection_) return std::nullopt;
  for (const auto& c : clips_)
    if (c.id == *selection_) return c;
  return std::nullopt;
}

void AppModel::move(int by) {
  if (clips_.empty()) return;
  int i = -1;
  if (selection_) {
    for (std::size_t k = 0; k < clips_.size(); ++k)
      if (clips_[k].id == *selection_) {
        i = int(k);
        break;
      }
  }
  long j = std::clamp<long>(long(i) + by, 0, long(clips_.size()) - 1);
  setSelection(clips_[std::size_t(j)].id);
}

void AppModel::flash(const std::string& text, std::optional<int> undoID) {
  Toast t = Toast::make(text, undoID);
  const std::string id = t.id;
  const double lifetime = t.lifetime();
  setToast(std::move(t));
  if (!clock_) return;
  QPointer<AppModel> self(this);
  clock_->after(lifetime, [self, id] {
    if (self && self->toast_ && self->toast_->id == id) self->setToast(std::nullopt);
  });
}

void AppModel::deleteClips(const std::vector<std::int64_t>& ids) {
  const bool storedAsked = std::any_of(ids.begin(), ids.end(), [](auto id) { return id >= 1; });
  std::vector<DeletedClip> batch;
  std::optional<std::string> failure;

  if (storedAsked && !store_) {
    failure = storeError_.value_or("The history is not available.");
  } else if (storedAsked) {
    // Queue positions are read once, before anything goes.
    std::vector<std::int64_t> queued;
    for (const auto& q : store_->queue()) queued.push_back(q.id);
    for (auto id : ids) {
      if (id < 1) continue;
      try {
        auto record = store_->clip(id);
        if (!record) continue;
        DeletedClip d{*record, store_->boardIDs(id), {}};
        for (std::size_t k = 0; k < queued.size(); ++k)
          if (queued[k] == id) d.queuePositions.push_back(int(k));
        store_->deleteClip(id);
        batch.push_back(std::move(d));
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }
  }

  const auto before = codes_.size();
  std::erase_if(codes_, [&ids](const ClipRecord& c) {
    return c.id < 0 && std::find(ids.begin(), ids.end(), c.id) != ids.end();
  });
  if (codes_.size() != before) emit codesChanged();

  if (!batch.empty()) {
    // One Undo brings back everything this call deleted.
    int number = ++undoCounter_;
    deleted_[number] = std::move(batch);
    flash(failure.value_or("Deleted"), number);
  } else if (failure) {
    flash(*failure);
  }

  setMulti({});
  reload();
}

void AppModel::undoDelete(int undoID) {
  auto it = deleted_.find(undoID);
  if (it == deleted_.end()) return;
  std::vector<DeletedClip> batch = std::move(it->second);
  deleted_.erase(it);

  if (!store_) {
    setToast(std::nullopt);
    reload();
    return;
  }

  std::vector<DeletedClip> notRestored;
  std::optional<std::string> failure;
  std::optional<std::int64_t> first;
  std::vector<std::pair<int, std::int64_t>> queueEntries;  // old position, new id
  // A clip that came back without all it had is not a silent success.
  std::optional<std::string> partial;
  auto attempt = [&partial](const auto& step) {
    try {
      step();
    } catch (const std::exception& e) {
      partial = e.what();
    }
  };
  for (auto& d : batch) {
    std::int64_t id = 0;
    try {
      id = store_->insert(d.record, false);
    } catch (const std::exception& e) {
      failure = e.what();
      notRestored.push_back(std::move(d));
      continue;
    }
    if (!first) first = id;
    const auto& r = d.record;
    if (!r.title.empty()) attempt([&] { store_->setTitle(id, r.title, r.titleSource); });
    for (const auto& tag : r.tags) attempt([&] { store_->addTag(id, tag); });
    if (r.pinned) attempt([&] { store_->setPinned(id, true); });
    for (auto board : d.boards) attempt([&] { store_->addToBoard(id, board); });
    for (auto pos : d.queuePositions) queueEntries.emplace_back(pos, id);
  }

  // Entries go back in their old order; each clip's first entry returns to
  // its old place, further entries of the same clip to the end.
  std::sort(queueEntries.begin(), queueEntries.end());
  std::set<std::int64_t> placed;
  for (const auto& [pos, id] : queueEntries) {
    attempt([&] {
      store_->enqueue(id);
      if (placed.insert(id).second) store_->moveInQueue(id, pos);
    });
  }

  if (first) setSelection(*first);
  setToast(std::nullopt);
  if (!notRestored.empty()) {
    // Nothing is lost when the insert fails: the copies stay for another try.
    int number = ++undoCounter_;
    deleted_[number] = std::move(notRestored);
    flash(*failure, number);
  } else if (partial) {
    flash(*partial);
  }
  reload();
}

// ---------------------------------------------------------------- setters

void AppModel::setToast(std::optional<Toast> t) {
  if (toast_ == t) return;
  toast_ = std::move(t);
  emit toastChanged();
}

#define VD_SETTER(name, field, signal, ...) \
  void AppModel::name(__VA_ARGS__ v) {       \
    if (field == v) return;                  \
    field = std::move(v);                    \
    emit signal();                           \
  }

VD_SETTER(setQuery, query_, queryChanged, std::string)
VD_SETTER(setFilter, filter_, filterChanged, ClipFilter)
VD_SETTER(setScope, scope_, scopeChanged, Scope)
VD_SETTER(setPanelMenu, panelMenu_, panelMenuChanged, std::optional<PanelMenu>)
VD_SETTER(setTagsOpen, tagsOpen_, tagsOpenChanged, bool)
VD_SETTER(setSelection, selection_, selectionChanged, std::optional<std::int64_t>)
VD_SETTER(setMulti, multi_, multiChanged, std::set<std::int64_t>)
VD_SETTER(setPermissionCard, permissionCard_, permissionCardChanged, std::optional<PermissionCard>)
VD_SETTER(setCaptureBlocked, captureBlocked_, captureBlockedChanged, bool)
VD_SETTER(setQueueReversed, queueReversed_, queueReversedChanged, bool)
VD_SETTER(setRunningApp, pasteTarget_, pasteTargetChanged, std::optional<RunningApp>)
VD_SETTER(setShowPasteAs, showPasteAs_, showPasteAsChanged, bool)
VD_SETTER(setDiffPair, diffPair_, diffPairChanged, std::optional<std::pair<ClipRecord, ClipRecord>>)
VD_SETTER(setSelectedSnippetID, selectedSnippetID_, selectedSnippetIDChanged, std::optional<std::int64_t>)
// Called each time the global shortcuts were bound again, so the texts
// that name them follow at once.
void AppModel::setHotkeyErrors(std::map<std::string, std::string> e) {
  emit shortcutsChanged();
  if (hotkeyErrors_ == e) return;
  hotkeyErrors_ = std::move(e);
  emit hotkeyErrorsChanged();
}
VD_SETTER(setCodes, codes_, codesChanged, std::vector<ClipRecord>)

#undef VD_SETTER

// ---------------------------------------------------------------- Qt faces

QVariantMap AppModel::toVariant(const ClipRecord& r) {
  QVariantMap m;
  m["id"] = qint64(r.id);
  m["kind"] = rawValue(r.kind);
  m["kindName"] = QString::fromUtf8(displayName(r.kind).data(), qsizetype(displayName(r.kind).size()));
  m["created"] = r.created;
  m["sourceApp"] = optionalText(r.sourceApp);
  m["sourceName"] = optionalText(r.sourceName);
  m["text"] = QString::fromStdString(r.text);
  m["thumbnail"] = r.thumbnail ? QVariant(QByteArray(reinterpret_cast<const char*>(r.thumbnail->data()),
                                                     qsizetype(r.thumbnail->size())))
                               : QVariant();
  m["blobHash"] = optionalText(r.blobHash);
  m["pinned"] = r.pinned;
  m["secret"] = r.secret;
  m["expires"] = r.expires ? QVariant(*r.expires) : QVariant();
  m["original"] = optionalText(r.original);
  m["note"] = QString::fromStdString(r.note);
  m["ocr"] = QString::fromStdString(r.ocr);
  QStringList tags;
  for (const auto& t : r.tags) tags << QString::fromStdString(t);
  m["tags"] = tags;
  m["meta"] = QString::fromStdString(r.meta);
  m["title"] = QString::fromStdString(r.title);
  m["titleSource"] = QString::fromStdString(r.titleSource);
  return m;
}

static QVariantList recordsVariant(const std::vector<ClipRecord>& list) {
  QVariantList out;
  out.reserve(qsizetype(list.size()));
  for (const auto& r : list) out << AppModel::toVariant(r);
  return out;
}

QVariantList AppModel::clipsVariant() const { return recordsVariant(clips_); }
QVariantList AppModel::queueVariant() const { return recordsVariant(queue_); }
QVariantList AppModel::codesVariant() const { return recordsVariant(codes_); }

bool AppModel::paused() const {
  if (!settings_) return false;
  const auto until = settings_->pausedUntil();
  return until && *until > (clock_ ? clock_->now() : 0);
}

QVariantMap AppModel::shortcutsVariant() const {
  const HotkeyTable stored = settings_ ? settings_->hotkeys() : HotkeyTable{};
  QVariantMap out;
  for (const char* action : {"window", "wheel", "queueCopy", "queuePaste", "snap"})
    out[action] = QString::fromStdString(HotkeyCenter::shown(action, stored));
  return out;
}

QString AppModel::queryVariant() const { return QString::fromStdString(query_); }
void AppModel::setQueryVariant(const QString& q) { setQuery(q.toStdString()); }

QVariantMap AppModel::filterVariant() const {
  QVariantMap m;
  QVariantList kinds;
  for (auto k : filter_.kinds) kinds << rawValue(k);
  m["kinds"] = kinds;
  m["app"] = optionalText(filter_.app);
  m["pinnedOnly"] = filter_.pinnedOnly;
  m["boardID"] = optionalID(filter_.boardID);
  m["tag"] = optionalText(filter_.tag);
  return m;
}

void AppModel::setFilterVariant(const QVariantMap& m) {
  ClipFilter f;
  for (const auto& k : m.value("kinds").toList())
    if (auto kind = clipKindFromRaw(k.toLongLong())) f.kinds.insert(*kind);
  if (m.value("app").isValid() && !m.value("app").isNull()) f.app = m.value("app").toString().toStdString();
  f.pinnedOnly = m.value("pinnedOnly").toBool();
  f.boardID = idFrom(m.value("boardID"));
  if (m.value("tag").isValid() && !m.value("tag").isNull()) f.tag = m.value("tag").toString().toStdString();
  setFilter(std::move(f));
}

static const char* scopeNames[] = {"recent", "pinned", "board", "tag", "snippets", "queue"};

QVariantMap AppModel::scopeVariant() const {
  QVariantMap m;
  m["kind"] = QString(scopeNames[int(scope_.kind)]);
  if (scope_.kind == Scope::Kind::board) m["boardID"] = qint64(scope_.boardID);
  if (scope_.kind == Scope::Kind::tag) m["tag"] = QString::fromStdString(scope_.tag);
  return m;
}

void AppModel::setScopeVariant(const QVariantMap& m) {
  const QString kind = m.value("kind").toString();
  for (int k = 0; k < 6; ++k) {
    if (kind != scopeNames[k]) continue;
    Scope s{Scope::Kind(k)};
    if (s.kind == Scope::Kind::board) s.boardID = m.value("boardID").toLongLong();
    if (s.kind == Scope::Kind::tag) s.tag = m.value("tag").toString().toStdString();
    setScope(std::move(s));
    return;
  }
}

QString AppModel::panelMenuVariant() const {
  if (!panelMenu_) return {};
  return *panelMenu_ == PanelMenu::scope ? "scope" : "filter";
}

void AppModel::setPanelMenuVariant(const QString& m) {
  if (m == "scope") setPanelMenu(PanelMenu::scope);
  else if (m == "filter") setPanelMenu(PanelMenu::filter);
  else setPanelMenu(std::nullopt);
}

QVariant AppModel::selectionVariant() const { return optionalID(selection_); }
void AppModel::setSelectionVariant(const QVariant& v) { setSelection(idFrom(v)); }

QVariantList AppModel::multiVariant() const {
  QVariantList out;
  for (auto id : multi_) out << qint64(id);
  return out;
}

void AppModel::setMultiVariant(const QVariantList& v) {
  std::set<std::int64_t> ids;
  for (const auto& x : v)
    if (auto id = idFrom(x)) ids.insert(*id);
  setMulti(std::move(ids));
}

QVariantList AppModel::snippetsVariant() const {
  QVariantList out;
  for (const auto& s : snippets_)
    out << QVariantMap{{"id", qint64(s.id)},
                       {"trigger", QString::fromStdString(s.trigger)},
                       {"title", QString::fromStdString(s.title)},
                       {"body", QString::fromStdString(s.body)}};
  return out;
}

QVariantList AppModel::boardsVariant() const {
  QVariantList out;
  for (const auto& b : boards_)
    out << QVariantMap{{"id", qint64(b.id)}, {"name", QString::fromStdString(b.name)}, {"count", b.count}};
  return out;
}

QVariantList AppModel::appsVariant() const {
  QVariantList out;
  for (const auto& a : apps_)
    out << QVariantMap{{"bundle", QString::fromStdString(a.bundle)},
                       {"name", QString::fromStdString(a.name)},
                       {"count", a.count}};
  return out;
}

static const char* cardNames[] = {"accessibility", "screenRecording", "pasteboard"};

QVariant AppModel::permissionCardVariant() const {
  if (!permissionCard_) return {};
  return QVariantMap{{"kind", QString(cardNames[int(permissionCard_->kind)])},
                     {"clipTitle", QString::fromStdString(permissionCard_->clipTitle)}};
}

void AppModel::setPermissionCardVariant(const QVariant& v) {
  const QVariantMap m = v.toMap();
  const QString kind = m.value("kind").toString();
  for (int k = 0; k < 3; ++k)
    if (kind == cardNames[k]) {
      setPermissionCard(PermissionCard{PermissionCard::Kind(k), m.value("clipTitle").toString().toStdString()});
      return;
    }
  setPermissionCard(std::nullopt);
}

QVariant AppModel::toastVariant() const {
  if (!toast_) return {};
  return QVariantMap{{"text", QString::fromStdString(toast_->text)},
                     {"undoID", toast_->undoID ? QVariant(*toast_->undoID) : QVariant()},
                     {"id", QString::fromStdString(toast_->id)}};
}

QVariant AppModel::pasteTargetVariant() const {
  if (!pasteTarget_) return {};
  return QVariantMap{{"bundleID", optionalText(pasteTarget_->bundleID)},
                     {"name", optionalText(pasteTarget_->name)},
                     {"pid", qint64(pasteTarget_->pid)}};
}

QVariantList AppModel::diffPairVariant() const {
  if (!diffPair_) return {};
  return {toVariant(diffPair_->first), toVariant(diffPair_->second)};
}

QVariant AppModel::storeErrorVariant() const { return optionalText(storeError_); }

QVariant AppModel::selectedSnippetIDVariant() const { return optionalID(selectedSnippetID_); }
void AppModel::setSelectedSnippetIDVariant(const QVariant& v) { setSelectedSnippetID(idFrom(v)); }

QVariantMap AppModel::hotkeyErrorsVariant() const {
  QVariantMap m;
  for (const auto& [k, v] : hotkeyErrors_) m[QString::fromStdString(k)] = QString::fromStdString(v);
  return m;
}

void AppModel::deleteVariant(const QVariantList& ids) {
  std::vector<std::int64_t> list;
  for (const auto& v : ids)
    if (auto id = idFrom(v)) list.push_back(*id);
  deleteClips(list);
}

}  // namespace vd
