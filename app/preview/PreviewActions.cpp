#include "app/preview/PreviewActions.h"

#include "app/model/AppModel.h"
#include "app/preview/PreviewWords.h"

namespace vd {
namespace {

template <typename F>
void withClip(QObject* model, const QVariant& id, F f) {
  auto* m = qobject_cast<AppModel*>(model);
  if (!m) return;
  if (auto clip = PreviewWords::clipOf(model, id)) f(*m, *clip);
}

}  // namespace

void PreviewActions::addTag(QObject* model, const QVariant& id, const QString& text) const {
  withClip(model, id, [&](AppModel& m, const ClipRecord& c) { m.addTag(c, text.toStdString()); });
}

void PreviewActions::removeTag(QObject* model, const QVariant& id, const QString& tag) const {
  withClip(model, id, [&](AppModel& m, const ClipRecord& c) { m.removeTag(c, tag.toStdString()); });
}

void PreviewActions::togglePin(QObject* model, const QVariant& id) const {
  withClip(model, id, [](AppModel& m, const ClipRecord& c) { m.setPinned(c, !c.pinned); });
}

void PreviewActions::keep(QObject* model, const QVariant& id) const {
  withClip(model, id, [](AppModel& m, const ClipRecord& c) { m.keep(c); });
}

void PreviewActions::pasteOriginal(QObject* model, const QVariant& id) const {
  withClip(model, id, [](AppModel& m, const ClipRecord& c) { m.pasteOriginal(c); });
}

void PreviewActions::copyOriginal(QObject* model, const QVariant& id) const {
  withClip(model, id, [](AppModel& m, const ClipRecord& c) { m.copyOriginal(c); });
}

}  // namespace vd
