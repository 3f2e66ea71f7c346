#include "app/snap/SnapView.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace vd {
namespace {

QFont semibold(int pixels) {
  QFont f;
  f.setPixelSize(pixels);
  f.setWeight(QFont::DemiBold);
  return f;
}

// Draws `text` with the bottom-left corner of its line box at (x, bottom).
void drawText(QPainter& p, const QFont& font, const QString& text, double x, double bottom) {
  p.setFont(font);
  const QFontMetricsF fm(font);
  p.drawText(QPointF(x, bottom - fm.descent()), text);
}

}  // namespace

void SnapView::escape() {
  if (cancel) cancel();
}

void SnapView::mouseDown(QPointF at) {
  start = current = clamped(at);
  changed();
}

void SnapView::mouseDragged(QPointF at) {
  current = clamped(at);
  changed();
}

void SnapView::mouseUp(QPointF at) {
  current = clamped(at);
  if (!start) {
    if (cancel) cancel();
    return;
  }
  if (finish) finish(selection());
}

QRectF SnapView::selection() const {
  if (!start || !current) return {};
  return {std::min(start->x(), current->x()), std::min(start->y(), current->y()),
          std::abs(start->x() - current->x()), std::abs(start->y() - current->y())};
}

QPointF SnapView::clamped(QPointF at) const {
  return {std::clamp(at.x(), 0.0, size_.width()), std::clamp(at.y(), 0.0, size_.height())};
}

QString SnapView::sizeLabel(const QRectF& r) {
  return QStringLiteral("%1 × %2").arg(int(r.width())).arg(int(r.height()));
}

double SnapView::labelBottom(const QRectF& r, double screenHeight) {
  return std::min(screenHeight - 4, r.bottom() + 18);
}

void SnapView::draw(QPainter& p, const QImage& screen) const {
  const QRectF bounds(QPointF(0, 0), size_);
  // Drawn whole every time, with or without a compositor: the picture of
  // the screen stands in for the translucency X cannot give without one.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (screen.isNull())
    p.fillRect(bounds, Qt::black);
  else
    p.drawImage(bounds, screen);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.fillRect(bounds, QColor::fromRgbF(0, 0, 0, float(kVeilAlpha)));
  p.setPen(Qt::white);
  if (!dragging()) {
    drawText(p, semibold(16), QString::fromUtf8(kHint), bounds.center().x() - 150, bounds.center().y());
    return;
  }
  const QRectF r = selection();
  if (!screen.isNull()) {
    const double ratio = screen.devicePixelRatio();
    const QRectF source(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
    p.drawImage(r, screen, source);
  }
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
  drawText(p, semibold(11), sizeLabel(r), r.left() + 4, labelBottom(r, size_.height()));
}

}  // namespace vd
