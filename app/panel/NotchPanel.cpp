#include "app/panel/NotchPanel.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QSurfaceFormat>
#include <algorithm>
#include <cmath>

#include <vector>

#include "app/kit/OutlinePath.h"
#include "core/panel/NotchShape.h"
#include "core/panel/PanelPlacement.h"

namespace vd {
namespace {

xcb_connection_t* qtConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

NotchPanel::NotchPanel(Clock& clock, std::function<void(const std::string&)> log)
    : clock_(clock), log_(std::move(log)) {
  setTitle(kTitle);
  setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  QSurfaceFormat f = format();
  f.setAlphaBufferSize(8);
  setFormat(f);
  setColor(Qt::transparent);
  resize(int(PanelPlacement::kWindowSize.width), int(PanelPlacement::kWindowSize.height));
  setMinimumSize(size());
  setMaximumSize(size());
  if (qGuiApp) qGuiApp->installNativeEventFilter(this);
}

NotchPanel::~NotchPanel() {
  if (grabTimer_) clock_.cancel(grabTimer_);
  if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

void NotchPanel::setFrame(const ScreenRect& r) { setPosition(int(std::lround(r.x)), int(std::lround(r.y))); }

ScreenRect NotchPanel::frame() const {
  return {double(x()), double(y()), PanelPlacement::kWindowSize.width, PanelPlacement::kWindowSize.height};
}

void NotchPanel::orderFront() {
  if (!QQuickWindow::isVisible()) {
    // The shape goes on before the first map, so no black frame flashes.
    create();
    applyShape();
  }
  show();
  raise();
}

void NotchPanel::makeKey() {
  orderFront();
  if (grabTimer_ || grabbed_) return;
  grabLeft_ = kGrabRetry;
  grabLast_ = clock_.now();
  grabTries_ = 0;
  grab();
}

void NotchPanel::grab() {
  grabTimer_ = 0;
  if (!QQuickWindow::isVisible() || grabbed_) return;
  // A main thread held up (the first frame on a software renderer, a
  // loaded machine) was not looking, so a long gap does not use up the
  // time another client has to let go of the keyboard.
  const Date now = clock_.now();
  grabLeft_ -= std::clamp(now - grabLast_, 0.0, kGrabGap);
  grabLast_ = now;
  ++grabTries_;
  // The server refuses a grab on a window it has not mapped yet, and while
  // another client holds the keyboard.
  if (setKeyboardGrabEnabled(true)) {
    grabbed_ = true;
    if (grabTries_ > 1 && log_) log_("panel: took the keyboard at try " + std::to_string(grabTries_));
    return;
  }
  if (grabLeft_ <= 0) {
    if (log_) log_("panel: the keyboard is held elsewhere; the panel takes clicks only");
    return;
  }
  grabTimer_ = clock_.after(kGrabLook, [this] { grab(); });
}

bool NotchPanel::lendKeyboard(const std::function<bool()>& during) {
  if (!grabbed_) return during();
  ++lentUngrabs_;
  setKeyboardGrabEnabled(false);
  grabbed_ = false;
  // The keystroke comes on another connection: the server must have ended
  // the grab before it sees the keys.
  if (xcb_connection_t* c = qtConnection()) free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  const bool posted = during();
  if (setKeyboardGrabEnabled(true)) {
    grabbed_ = true;
  } else {
    // The application in front may hold it a moment (its own key handling).
    grabLeft_ = kGrabRetry;
    grabLast_ = clock_.now();
    grabTries_ = 0;
    grabTimer_ = clock_.after(kGrabLook, [this] { grab(); });
  }
  return posted;
}

void NotchPanel::orderOut() {
  if (grabTimer_) {
    clock_.cancel(grabTimer_);
    grabTimer_ = 0;
  }
  const bool was = grabbed_;
  if (grabbed_) {
    setKeyboardGrabEnabled(false);
    grabbed_ = false;
  }
  hide();
  if (was && resign_) resign_();
}

void NotchPanel::setSurface(ScreenSize surface, bool compositing) {
  if (surface == surface_ && compositing == compositing_ && shaped_) return;
  surface_ = surface;
  compositing_ = compositing;
  if (handle()) applyShape();
}

void NotchPanel::applyShape() {
  xcb_connection_t* c = qtConnection();
  if (!c || !handle()) return;
  const xcb_window_t w = xcb_window_t(winId());
  const double width = PanelPlacement::kWindowSize.width;
  // The surface's own outline, as the view draws it; X11 screens have no
  // camera notch.
  const QRegion region = OutlinePath::region(NotchShape{surface_, false}.path(width / 2, 0));
  std::vector<xcb_rectangle_t> rects;
  for (const QRect& r : region)
    rects.push_back({std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()), std::uint16_t(r.height())});
  const auto n = std::uint32_t(rects.size());
  if (compositing_) {
    // Drawn whole; only the input is cut.
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w, 0, 0, XCB_NONE);
  } else {
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, w, 0, 0, n,
                         rects.data());
  }
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED, w, 0, 0, n, rects.data());
  xcb_flush(c);
  shaped_ = true;
}

namespace {

// A Qt Quick TextInput or TextEdit, driven through its invokable methods:
// the classes themselves are not public API.
class QuickText final : public FocusedText {
 public:
  explicit QuickText(QQuickItem* item) : item_(item) {}
  bool editable() const override { return item_ && !item_->property("readOnly").toBool(); }
  bool hasSelection() const override { return item_ && !item_->property("selectedText").toString().isEmpty(); }
  void selectAll() override { call("selectAll"); }
  void cut() override { call("cut"); }
  void copy() override { call("copy"); }
  void paste() override { call("paste"); }
  void undo() override { call("undo"); }
  void redo() override { call("redo"); }

 private:
  void call(const char* method) {
    if (item_) QMetaObject::invokeMethod(item_.data(), method);
  }
  QPointer<QQuickItem> item_;
};

}  // namespace

std::unique_ptr<FocusedText> NotchPanel::focusedText() {
  QQuickItem* item = activeFocusItem();
  if (!item || !(item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))) return nullptr;
  return std::make_unique<QuickText>(item);
}

bool NotchPanel::hasModalLayer() const {
  const QQuickItem* root = contentItem();
  if (!root) return false;
  for (const QQuickItem* child : root->childItems())
    if (child->property("modalLayer").toBool()) return true;
  return false;
}

bool NotchPanel::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || !handle()) return false;
  auto* ev = static_cast<xcb_generic_event_t*>(message);
  if ((ev->response_type & 0x7f) != XCB_FOCUS_OUT) return false;
  auto* f = reinterpret_cast<xcb_focus_out_event_t*>(ev);
  // Our own lending's ungrab arrives after the grab was taken again.
  if (lentUngrabs_ > 0 && f->event == xcb_window_t(winId()) && f->mode == XCB_NOTIFY_MODE_UNGRAB) {
    --lentUngrabs_;
    return false;
  }
  if (!grabbed_) return false;
  // The grab ended without us: the window went unviewable. A "pointer"
  // detail tells the window under the pointer of a grab ending elsewhere
  // (with no window focused the focus follows the pointer): not ours.
  if (f->event == xcb_window_t(winId()) && f->mode == XCB_NOTIFY_MODE_UNGRAB &&
      f->detail != XCB_NOTIFY_DETAIL_POINTER) {
    grabbed_ = false;
    QMetaObject::invokeMethod(this, [this] { if (resign_) resign_(); }, Qt::QueuedConnection);
  }
  return false;
}

}  // namespace vd
