#include "app/snap/SnapWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vd {

SnapWindow::SnapWindow(QScreen* screen, QImage picture)
    : snapScreen_(screen), picture_(std::move(picture)), view_(screen->geometry().size()) {
  setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  setScreen(screen);
  setGeometry(screen->geometry());
  setCursor(Qt::CrossCursor);
  // Both hold the window weakly: it may be gone when a call comes back.
  QPointer<SnapWindow> self(this);
  view_.finish = [self](const QRectF& r) {
    if (self && self->onDone) self->onDone(r, self->snapScreen_);
  };
  view_.cancel = [self] {
    if (self && self->onCancel) self->onCancel();
  };
  view_.redraw = [self] {
    if (self) self->update();
  };
}

void SnapWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  view_.draw(p, picture_);
  ++paints_;
}

void SnapWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) view_.escape();
}

void SnapWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) view_.mouseDown(event->position());
}

void SnapWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) view_.mouseDragged(event->position());
}

void SnapWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) view_.mouseUp(event->position());
}

}  // namespace vd
