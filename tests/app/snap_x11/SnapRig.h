#pragma once
// The snap controller over fakes of everything but the screens and the
// overlays, which are real windows on the test display.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>

#include <optional>
#include <string>
#include <vector>

#include "support/X11Clients.h"
#include "app/panel/PanelService.h"
#include "app/snap/SnapController.h"
#include "app/snap/SnapWindow.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeRecognizer.h"
#include "platform/fake/FakeScreenCapture.h"
#include "platform/fake/FakeTrust.h"
#include "platform/fake/ManualClock.h"

namespace vd::test {

// The panel seam as the controller sees it, writing down every call.
class SnapPanel final : public PanelService {
 public:
  std::vector<std::optional<PermissionCard>> opened;
  std::vector<std::string> qr;
  void popup(const ClipRecord&) override {}
  void close(bool) override {}
  void open(std::optional<PermissionCard> card) override { opened.push_back(std::move(card)); }
  void showQR(const std::string& payload) override { qr.push_back(payload); }
};

// Another client holding the keyboard or the pointer on its own window.
class OtherGrabber {
 public:
  enum class Holds { keyboard, pointer };
  explicit OtherGrabber(Holds what) : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    w_ = xcb_generate_id(c_);
    const std::uint32_t values[] = {1};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w_, s->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c_, w_);
    std::uint8_t status = 0xff;
    if (what == Holds::keyboard) {
      auto* r = xcb_grab_keyboard_reply(
          c_, xcb_grab_keyboard(c_, 0, w_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
      if (r) status = r->status;
      std::free(r);
    } else {
      auto* r = xcb_grab_pointer_reply(c_,
                                       xcb_grab_pointer(c_, 0, w_, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                       nullptr);
      if (r) status = r->status;
      std::free(r);
    }
    held_ = status == XCB_GRAB_STATUS_SUCCESS;
  }
  ~OtherGrabber() { xcb_disconnect(c_); }
  OtherGrabber(const OtherGrabber&) = delete;
  OtherGrabber& operator=(const OtherGrabber&) = delete;
  bool held() const { return held_; }

 private:
  xcb_connection_t* c_;
  xcb_window_t w_ = 0;
  bool held_ = false;
};

// Whether another client could take the keyboard now.
inline bool keyboardFree() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool free = false;
  if (!xcb_connection_has_error(c)) {
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* r = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, s->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    free = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
  }
  xcb_disconnect(c);
  return free;
}

struct SnapRig {
  ManualClock clock;
  FakeScreenCapture capture;
  FakeRecognizer recognizer;
  FakePasteboard board;
  SnapPanel panel;
  FakeTrust trust;
  std::vector<std::string> toasts;
  SnapController snap{{capture, recognizer, board, panel, clock, [this] { return trust.screenCaptureAllowed(); },
                       [this](const std::string& t) { toasts.push_back(t); }, {}}};

  // The overlays painted at least once.
  bool shown() {
    return spinFor([&] {
      if (snap.windows().empty()) return false;
      for (SnapWindow* w : snap.windows())
        if (w->paints() == 0) return false;
      return true;
    });
  }

  // A drag on the first overlay from one point to another, through its view.
  void drag(QPointF from, QPointF to, std::size_t overlay = 0) {
    SnapView& v = snap.windows().at(overlay)->view();
    v.mouseDown(from);
    v.mouseDragged(to);
    v.mouseUp(to);
  }

  // Past the repaint wait and through recognition.
  bool settle() {
    clock.advance(SnapController::kRepaintWait);
    return spinFor([&] { return snap.running() == 0; });
  }

  std::optional<std::string> clipboardText() { return board.string("public.utf8-plain-text"); }
};

}  // namespace vd::test
