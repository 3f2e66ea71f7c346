#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <string>

#include "app/round/RoundWindow.h"

namespace vd {

// The round menu's window: 396 x 396, of the notch panel's kind. It
// bypasses the window manager, so it is on top when raised (above the notch
// panel too), on every workspace and never activated; it takes the keyboard
// by a grab, so the application in front keeps the active window and the
// input focus and stays the paste target.
//
// Over a compositor it has a 32-bit visual and is drawn whole, its clear
// corners blended with what lies below. Without one, clear pixels would
// show black, so the X Shape bounding region cuts it to the disc. The input
// region is the disc in both cases: clicks on the corners reach the window
// below.
class RoundPanel final : public QQuickWindow, public RoundWindow, private QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Vandrel round menu";

  explicit RoundPanel(std::function<void(const std::string&)> log);
  ~RoundPanel() override;

  // The view; told whether its disc is solid.
  void setView(QQuickItem* root);

  void setFrame(const ScreenRect& frame) override;
  ScreenRect frame() const override;
  void setAlpha(double alpha) override { setOpacity(alpha); }
  void setCompositing(bool on) override;
  bool orderFrontAndGrab() override;
  void orderOut() override;
  bool isKey() const override { return grabbed_; }
  bool isVisible() const override { return QQuickWindow::isVisible(); }
  void setResignHandler(std::function<void()> handler) override { resign_ = std::move(handler); }
  void setFrameHandler(std::function<void()> handler) override { frame_ = std::move(handler); }

 private:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  void applyShape();

  std::function<void(const std::string&)> log_;
  std::function<void()> resign_;
  std::function<void()> frame_;
  QPointer<QQuickItem> view_;
  bool grabbed_ = false;
  bool compositing_ = false;
  bool shaped_ = false;
};

}  // namespace vd
