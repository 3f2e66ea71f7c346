#include "app/actions/ClipActions.h"

#include <QMetaObject>

#include "app/actions/PasteOptions.h"
#include "app/actions/ToolsMenu.h"
#include "app/ai/AICoordinator.h"
#include "app/model/AppModel.h"
#include "app/model/ModelSettings.h"
#include "app/paste/PasteService.h"
#include "core/text/Transforms.h"

namespace vd {

namespace {

// What the options are made of: a clip whose other fields change (pinned,
// tags, title) keeps its options.
bool sameContent(const ClipRecord& a, const ClipRecord& b) {
  return a.id == b.id && a.kind == b.kind && a.text == b.text && a.ocr == b.ocr && a.original == b.original;
}

QVariantList entriesVariant(const std::vector<ToolsEntry>& entries) {
  static const char* const kinds[] = {"transform", "aiAction", "customInstruction", "suggestLabel",
                                      "submenu",   "divider",  "reason"};
  QVariantList out;
  for (const auto& e : entries) {
    QVariantMap m;
    m["kind"] = QString::fromLatin1(kinds[static_cast<int>(e.kind)]);
    m["title"] = QString::fromStdString(e.title);
    m["key"] = QString::fromStdString(e.key);
    m["entries"] = entriesVariant(e.entries);
    out << m;
  }
  return out;
}

}  // namespace

ClipActions::ClipActions(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

ClipActions::~ClipActions() {
  // A build still running reports to nobody.
  ++generation_;
  pool_.clear();
  pool_.waitForDone();
}

QObject* ClipActions::appModelObject() const { return model_.data(); }
void ClipActions::setAppModelObject(QObject* model) { setAppModel(qobject_cast<AppModel*>(model)); }

void ClipActions::setAppModel(AppModel* model) {
  if (model_ == model) return;
  for (auto& c : connections_) disconnect(c);
  connections_.clear();
  model_ = model;
  if (model_) {
    connections_.push_back(connect(model_, &AppModel::clipsChanged, this, [this] { refresh(); }));
    connections_.push_back(connect(model_, &AppModel::showPasteAsChanged, this, [this] { updateRow(); }));
  }
  emit appModelChanged();
  refresh();
}

QVariant ClipActions::clipIDVariant() const { return id_ ? QVariant(qint64(*id_)) : QVariant(); }
void ClipActions::setClipIDVariant(const QVariant& id) {
  bool ok = false;
  const qint64 v = id.toLongLong(&ok);
  setClipID(id.isValid() && !id.isNull() && ok ? std::optional<std::int64_t>(v) : std::nullopt);
}

void ClipActions::setClipID(std::optional<std::int64_t> id) {
  if (id_ == id) return;
  id_ = id;
  refresh();
}

void ClipActions::refresh() {
  std::optional<ClipRecord> found;
  if (model_ && id_)
    for (const auto& c : model_->clips())
      if (c.id == *id_) {
        found = c;
        break;
      }
  const bool otherClip = !found || !clip_ || found->id != clip_->id;
  const bool rebuildNeeded = otherClip || !sameContent(*found, *clip_);
  clip_ = std::move(found);
  if (otherClip) resetChoice();
  if (rebuildNeeded) rebuild();
  emit clipChanged();
  updateRow();
}

void ClipActions::rebuild() {
  const int generation = ++generation_;
  options_.clear();
  pending_ = false;
  if (clip_) {
    ++builds_;
    options_ = PasteOptions::immediate(*clip_);
    if (clip_->text.size() < PasteOptions::kAsyncBytes) {
      for (auto& o : PasteOptions::transformed(*clip_)) options_.push_back(std::move(o));
    } else if (clip_->kind != ClipKind::image && clip_->kind != ClipKind::url && !options_.empty()) {
      pending_ = true;
      QPointer<ClipActions> self(this);
      const ClipRecord clip = *clip_;
      pool_.start([self, clip, generation] {
        auto more = PasteOptions::transformed(clip);
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, more = std::move(more)]() mutable {
              if (!self || self->generation_ != generation) return;
              for (auto& o : more) self->options_.push_back(std::move(o));
              self->pending_ = false;
              emit self->optionsChanged();
            },
            Qt::QueuedConnection);
      });
    }
  }
  emit optionsChanged();
}

void ClipActions::updateRow() {
  const bool shows = clip_ && !options_.empty() && model_ && PasteOptions::rowShows(*clip_, model_->showPasteAs());
  if (shows == rowShows_) return;
  rowShows_ = shows;
  // A hidden row forgets its choice: Paste pastes as copied again.
  if (!shows) resetChoice();
  emit rowShowsChanged();
}

void ClipActions::resetChoice() {
  if (chosen_.empty()) return;
  chosen_.clear();
  emit chosenChanged();
}

std::string ClipActions::chosen() const {
  if (!chosen_.empty()) return chosen_;
  return options_.empty() ? std::string() : options_.front().title;
}

bool ClipActions::hasTools() const {
  return clip_ && clip_->kind != ClipKind::image && clip_->kind != ClipKind::file && !clip_->secret;
}

PasteMode ClipActions::chosenMode() const {
  return PasteOptions::chosenMode(options_, chosen(), rowShows_);
}

void ClipActions::choose(const QString& title) {
  const std::string t = title.toStdString();
  for (const auto& o : options_)
    if (o.title == t) {
      if (chosen_ == t) return;
      chosen_ = t;
      emit chosenChanged();
      return;
    }
}

void ClipActions::copy() {
  if (!model_ || !clip_) return;
  if (PasteService* service = model_->paster()) service->write(*clip_, PasteMode::normal());
  model_->flash("Copied");
}

void ClipActions::addToQueue() {
  if (model_ && canQueue()) model_->enqueue(*clip_);
}

void ClipActions::paste() {
  if (!model_ || !clip_) return;
  // Looked up now: the list may have changed since the chip was tapped.
  const PasteMode mode = chosenMode();
  if (PasteService* service = model_->paster()) service->paste(*clip_, mode, false);
}

std::vector<ToolsEntry> ClipActions::toolsContent() const {
  if (!model_ || !hasTools()) return {};
  const bool aiOn = model_->settings() && model_->settings()->aiEnabled();
  std::optional<std::string> reason;
  if (aiOn) reason = model_->ai() ? model_->ai()->blockReason(*clip_) : std::string(AICoordinator::kTurnOn);
  return ToolsMenu::content(aiOn, reason);
}

QVariantList ClipActions::toolsMenu() const { return entriesVariant(toolsContent()); }

void ClipActions::runTool(const QString& key) {
  if (!model_ || !hasTools()) return;
  const std::string k = key.toStdString();
  if (const Transform* t = Transforms::find(k)) {
    model_->applyTransform(*t, *clip_);
    return;
  }
  const std::optional<ToolsEntry> entry = ToolsMenu::aiEntry(k);
  if (!entry) return;
  // What the menu showed is not trusted: the model asks the coordinator
  // again, which refuses with a toast when AI went off meanwhile.
  switch (entry->kind) {
    case ToolsEntry::Kind::aiAction:
      model_->runAI(entry->action, entry->style, entry->language, {}, *clip_);
      break;
    case ToolsEntry::Kind::customInstruction:
      model_->runCustomAI(*clip_);
      break;
    case ToolsEntry::Kind::suggestLabel:
      model_->suggestLabel(*clip_);
      break;
    default:
      break;
  }
}

QVariantList ClipActions::optionsVariant() const {
  QVariantList out;
  for (const auto& o : options_) {
    QVariantMap m;
    m["title"] = QString::fromStdString(o.title);
    out << m;
  }
  return out;
}

}  // namespace vd
