#include "app/actions/SelectionActions.h"

#include "app/browser/BrowserTexts.h"
#include "app/model/AppModel.h"
#include "core/text/Plural.h"

namespace vd {

SelectionActions::SelectionActions(QObject* parent) : QObject(parent) {}

QObject* SelectionActions::appModelObject() const { return model_.data(); }
void SelectionActions::setAppModelObject(QObject* model) { setAppModel(qobject_cast<AppModel*>(model)); }

void SelectionActions::setAppModel(AppModel* model) {
  if (model_ == model) return;
  for (auto& c : connections_) disconnect(c);
  connections_.clear();
  model_ = model;
  if (model_) {
    connections_.push_back(connect(model_, &AppModel::clipsChanged, this, &SelectionActions::selectionChanged));
    connections_.push_back(connect(model_, &AppModel::multiChanged, this, &SelectionActions::selectionChanged));
  }
  emit appModelChanged();
  emit selectionChanged();
}

std::vector<ClipRecord> SelectionActions::selected() const {
  std::vector<ClipRecord> out;
  if (!model_) return out;
  for (const auto& c : model_->clips())
    if (model_->multi().count(c.id)) out.push_back(c);
  return out;
}

QString SelectionActions::countLine() const {
  return QString::fromStdString(plural(count(), "clip") + " selected");
}

QString SelectionActions::diffTitle() const { return "Diff (" + BrowserTexts::key("cmd+D") + ")"; }

void SelectionActions::merge() {
  if (!model_) return;
  const auto clips = selected();
  if (clips.size() < 2) return;
  model_->mergeToClip(clips, "\n");
}

void SelectionActions::diff() {
  if (!model_) return;
  const auto clips = selected();
  if (clips.size() != 2) return;
  model_->setDiffPair(std::make_pair(clips[0], clips[1]));
}

void SelectionActions::queueAll() {
  if (!model_) return;
  for (const auto& c : selected()) {
    if (c.id < 1) continue;
    if (!model_->enqueue(c)) return;
  }
}

void SelectionActions::remove() {
  if (!model_) return;
  std::vector<std::int64_t> ids;
  for (const auto& c : selected()) ids.push_back(c.id);
  if (!ids.empty()) model_->deleteClips(ids);
}

}  // namespace vd
