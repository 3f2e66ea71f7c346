#include "app/panel/PanelHostingView.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <functional>

namespace vd {

PanelHostingView::PanelHostingView(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

void PanelHostingView::setModalLayer(bool on) {
  if (on == modal_) return;
  modal_ = on;
  emit modalLayerChanged();
}

QQuickItem* PanelHostingView::wheelTarget() const {
  QQuickItem* best = nullptr;
  double bestX = 0;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->inherits("QQuickFlickable")) {
      const double x = item->mapToItem(this, QPointF(0, 0)).x();
      if (!best || x < bestX) {
        best = item;
        bestX = x;
      }
    }
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(const_cast<PanelHostingView*>(this));
  return best;
}

void PanelHostingView::wheelEvent(QWheelEvent* event) {
  QQuickItem* target = wheelTarget();
  if (!target) {
    event->accept();  // dropped: nothing else handles it
    return;
  }
  const QPointF local = mapToItem(target, event->position());
  QWheelEvent moved(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                    event->modifiers(), event->phase(), event->inverted(), event->source());
  QCoreApplication::sendEvent(target, &moved);
  event->accept();
}

}  // namespace vd
