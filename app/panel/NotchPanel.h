#pragma once

#include <QAbstractNativeEventFilter>
#include <QQuickWindow>

#include <functional>
#include <string>

#include "app/panel/PanelWindow.h"
#include "platform/Clock.h"

namespace vd {

// The notch panel's window: 1184 x 632, frameless, on top, with a 32-bit
// visual, named "Vandrel". It bypasses the window manager (override-
// redirect), which makes it what a status-level panel on every desktop is
// elsewhere: on top when raised, on every workspace, in no task bar or
// window switcher, never moved by anyone but us. It never becomes the
// active window and never gets the X input focus; it takes the keyboard by
// a grab, so the application in front stays the paste target.
//
// Without a compositor its clear parts would show black, so the X Shape
// bounding region cuts the window down to the visible surface; with one
// only the input region is cut, so the clear margins pass clicks through.
class NotchPanel final : public QQuickWindow, public PanelWindow, private QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Vandrel";
  // How long a refused keyboard grab is tried again before the panel makes
  // do with the pointer, and how often. Only time in which the event loop
  // could look counts: a gap between two looks counts at most kGrabGap.
  static constexpr double kGrabRetry = 0.5;
  static constexpr double kGrabLook = 0.01;
  static constexpr double kGrabGap = 0.05;

  NotchPanel(Clock& clock, std::function<void(const std::string&)> log);
  ~NotchPanel() override;

  void setFrame(const ScreenRect& frame) override;
  ScreenRect frame() const override;
  void setAlpha(double alpha) override { setOpacity(alpha); }
  void orderFront() override;
  void makeKey() override;
  void orderOut() override;
  bool isKey() const override { return grabbed_; }
  bool isVisible() const override { return QQuickWindow::isVisible(); }
  void setSurface(ScreenSize surface, bool compositing) override;
  bool hasModalLayer() const override;
  std::unique_ptr<FocusedText> focusedText() override;
  void setResignHandler(std::function<void()> handler) override { resign_ = std::move(handler); }
  bool lendKeyboard(const std::function<bool()>& during) override;

 private:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  void grab();
  void applyShape();

  Clock& clock_;
  std::function<void(const std::string&)> log_;
  std::function<void()> resign_;
  bool grabbed_ = false;
  Clock::TimerId grabTimer_ = 0;
  double grabLeft_ = 0;
  Date grabLast_ = 0;
  int grabTries_ = 0;
  // Ungrabs of our own lending whose focus-out is still to come.
  int lentUngrabs_ = 0;
  ScreenSize surface_{0, 0};
  bool compositing_ = false;
  bool shaped_ = false;
};

}  // namespace vd
