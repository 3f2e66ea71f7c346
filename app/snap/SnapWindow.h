#pragma once

#include <QImage>
#include <QPointer>
#include <QRasterWindow>
#include <QScreen>

#include <functional>

#include "app/snap/SnapView.h"

namespace vd {

// One overlay: a borderless window over the whole of one screen, above
// everything, bypassing the window manager, showing a picture of that
// screen taken just before it appeared, under the veil of its SnapView.
class SnapWindow final : public QRasterWindow {
  Q_OBJECT
 public:
  SnapWindow(QScreen* screen, QImage picture);

  // The selection (in the overlay's coordinates) and the screen it lies
  // on, when a drag ends; and the overlay given up.
  std::function<void(const QRectF&, QScreen*)> onDone;
  std::function<void()> onCancel;

  // The screen it covers; null once that screen is gone.
  QScreen* snapScreen() const { return snapScreen_; }
  SnapView& view() { return view_; }
  const QImage& picture() const { return picture_; }
  // How many times it was painted.
  int paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<QScreen> snapScreen_;
  QImage picture_;
  SnapView view_;
  int paints_ = 0;
};

}  // namespace vd
