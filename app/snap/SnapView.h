#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace vd {

// What an overlay shows and how it answers the keys and the mouse. Points
// are in the overlay's coordinates: logical pixels from the top-left corner
// of the screen it covers. A drag is kept inside the screen.
class SnapView {
 public:
  static constexpr const char* kHint = "Drag to read text or a QR code. Esc cancels.";
  // The veil lets 0.68 of the screen through.
  static constexpr double kVeilAlpha = 0.32;

  explicit SnapView(QSizeF size) : size_(size) {}

  // Called with the selection when a drag ends, and when the overlay is
  // given up (Esc, or a release without a press).
  std::function<void(const QRectF&)> finish;
  std::function<void()> cancel;
  // Asks for the overlay to be painted again.
  std::function<void()> redraw;

  std::optional<QPointF> start;
  std::optional<QPointF> current;

  void escape();
  void mouseDown(QPointF at);
  void mouseDragged(QPointF at);
  void mouseUp(QPointF at);

  // The rectangle between the two points of the drag; empty without one.
  QRectF selection() const;
  bool dragging() const { return start && current; }

  // Paints the whole overlay: `screen` (the screen as it showed, at its
  // device pixel ratio) under the veil, the selection shown undimmed with
  // its outline and size, or else the hint.
  void draw(QPainter& painter, const QImage& screen) const;

  // "240 × 36": the selection's size in whole logical pixels.
  static QString sizeLabel(const QRectF& r);
  // Where the size label's box ends at the bottom: 18 below the selection,
  // and never closer than 4 to the screen's bottom.
  static double labelBottom(const QRectF& r, double screenHeight);

 private:
  QPointF clamped(QPointF at) const;
  void changed() const {
    if (redraw) redraw();
  }

  QSizeF size_;
};

}  // namespace vd
