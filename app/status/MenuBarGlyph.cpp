#include "app/status/MenuBarGlyph.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vd::MenuBarGlyph {

namespace {

constexpr double kSide = 18.0;

void roundRect(QPainter& p, double x, double y, double w, double h, double r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), r, r);
  p.drawPath(path);
}

void oval(QPainter& p, double x, double y, double w, double h) { p.drawEllipse(QRectF(x, y, w, h)); }

// Every fill below uses this colour at some opacity; clear fills only need
// a shape, the brush colour does not matter to them.
void fill(QPainter& p, const QColor& colour, double alpha) {
  QColor c = colour;
  c.setAlphaF(float(colour.alphaF() * alpha));
  p.setBrush(c);
}

void erase(QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Clear); }
void normal(QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_SourceOver); }

void badge(QPainter& p, State state, const QColor& colour) {
  // A ring of space keeps the badge apart from the card under it.
  erase(p);
  oval(p, 9.65, 9.65, 8.9, 8.9);
  normal(p);
  fill(p, colour, 1.0);
  oval(p, 10.4, 10.4, 7.4, 7.4);
  erase(p);
  if (state == State::paused) {
    roundRect(p, 12.5, 12.5, 1.0, 3.2, 0.4);
    roundRect(p, 14.7, 12.5, 1.0, 3.2, 0.4);
  } else {
    roundRect(p, 13.6, 12.2, 1.0, 2.6, 0.45);
    oval(p, 13.5, 15.1, 1.2, 1.2);
  }
  normal(p);
}

// Renders on demand, so every tray gets its own size drawn, not scaled.
class GlyphEngine final : public QIconEngine {
 public:
  GlyphEngine(State state, QColor colour) : state_(state), colour_(colour) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int side = qMin(rect.width(), rect.height());
    QImage img = image(state_, qRound(side * ratio), colour_);
    img.setDevicePixelRatio(ratio);
    painter->drawImage(QRectF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0,
                              side, side),
                       img);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    return QPixmap::fromImage(image(state_, qMin(size.width(), size.height()), colour_));
  }

  // `size` is in device pixels already.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
    QImage img = image(state_, qMin(size.width(), size.height()), colour_);
    img.setDevicePixelRatio(scale);
    return QPixmap::fromImage(img);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int s : kSizes) sizes << QSize(s, s);
    return sizes;
  }

  QIconEngine* clone() const override { return new GlyphEngine(state_, colour_); }
  QString key() const override { return QStringLiteral("vd-glyph"); }

 private:
  State state_;
  QColor colour_;
};

}  // namespace

void draw(QPainter& p, State state, const QColor& colour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  // The two cards behind.
  fill(p, colour, 0.38);
  roundRect(p, 3.45, 1.9, 11.1, 2.8, 1.4);
  fill(p, colour, 0.62);
  roundRect(p, 2.15, 3.95, 13.7, 3.3, 1.65);
  // A gap around the front card.
  erase(p);
  roundRect(p, 0.05, 5.65, 17.9, 11.4, 3.1);
  normal(p);
  fill(p, colour, 1.0);
  roundRect(p, 0.75, 6.35, 16.5, 10.0, 2.4);
  // Two lines of text, a caret and a short third line, cut out of it.
  erase(p);
  roundRect(p, 2.75, 8.55, 10.0, 1.15, 0.575);
  roundRect(p, 2.75, 10.45, 7.15, 1.15, 0.575);
  roundRect(p, 2.75, 12.5, 0.4, 2.1, 1.05);
  roundRect(p, 3.8, 12.95, 4.75, 1.15, 0.575);
  normal(p);
  if (state != State::normal) badge(p, state, colour);
  p.restore();
}

QImage image(State state, int px, const QColor& colour) {
  if (px <= 0) return {};
  QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.scale(px / kSide, px / kSide);
  draw(p, state, colour);
  p.end();
  return img;
}

QIcon icon(State state, const QColor& colour) { return QIcon(new GlyphEngine(state, colour)); }

}  // namespace vd::MenuBarGlyph
