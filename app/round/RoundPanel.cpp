#include "app/round/RoundPanel.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QSurfaceFormat>
#include <cmath>
#include <vector>

#include "app/round/RoundRules.h"

namespace vd {
namespace {

xcb_connection_t* qtConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The disc, centred in the window, as one rectangle per pixel row; a row
// is in when its middle lies inside the circle.
std::vector<xcb_rectangle_t> discRows() {
  const double r = RoundRules::kDisc / 2, c = RoundRules::kHalf;
  std::vector<xcb_rectangle_t> rows;
  for (int y = int(c - r); y < int(c + r); ++y) {
    const double dy = y + 0.5 - c;
    const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
    const int x0 = int(std::lround(c - half)), x1 = int(std::lround(c + half));
    if (x1 > x0) rows.push_back({std::int16_t(x0), std::int16_t(y), std::uint16_t(x1 - x0), 1});
  }
  return rows;
}

}  // namespace

RoundPanel::RoundPanel(std::function<void(const std::string&)> log) : log_(std::move(log)) {
  setTitle(kTitle);
  setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  QSurfaceFormat f = format();
  f.setAlphaBufferSize(8);
  setFormat(f);
  setColor(Qt::transparent);
  const int side = int(RoundRules::kWindow);
  resize(side, side);
  setMinimumSize(size());
  setMaximumSize(size());
  if (qGuiApp) qGuiApp->installNativeEventFilter(this);
  // Swapped on the render thread, if there is one.
  connect(this, &QQuickWindow::frameSwapped, this, [this] { if (frame_) frame_(); }, Qt::QueuedConnection);
}

RoundPanel::~RoundPanel() {
  if (grabbed_) setKeyboardGrabEnabled(false);
  if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

void RoundPanel::setView(QQuickItem* root) {
  view_ = root;
  if (view_) view_->setProperty("solid", !compositing_);
}

void RoundPanel::setFrame(const ScreenRect& r) { setPosition(int(std::lround(r.x)), int(std::lround(r.y))); }

ScreenRect RoundPanel::frame() const { return {double(x()), double(y()), RoundRules::kWindow, RoundRules::kWindow}; }

void RoundPanel::setCompositing(bool on) {
  if (view_) view_->setProperty("solid", !on);
  if (on == compositing_ && shaped_) return;
  compositing_ = on;
  if (handle()) applyShape();
}

bool RoundPanel::orderFrontAndGrab() {
  if (!QQuickWindow::isVisible()) {
    // The shape goes on before the first map, so no black square flashes.
    create();
    applyShape();
  }
  show();
  raise();
  if (grabbed_) return true;
  // The server refuses the grab while another client holds the keyboard.
  // An override-redirect window is viewable as soon as its map request is
  // handled, which the grab's own round trip comes after.
  grabbed_ = setKeyboardGrabEnabled(true);
  return grabbed_;
}

void RoundPanel::orderOut() {
  if (grabbed_) {
    setKeyboardGrabEnabled(false);
    grabbed_ = false;
  }
  hide();
  // Unmapped and ungrabbed before anything that follows (a paste keystroke).
  if (xcb_connection_t* c = qtConnection()) xcb_flush(c);
}

void RoundPanel::applyShape() {
  xcb_connection_t* c = qtConnection();
  if (!c || !handle()) return;
  const xcb_window_t w = xcb_window_t(winId());
  static const std::vector<xcb_rectangle_t> rows = discRows();
  if (compositing_) {
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w, 0, 0, XCB_NONE);
  } else {
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_SORTED, w, 0, 0,
                         std::uint32_t(rows.size()), rows.data());
  }
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_SORTED, w, 0, 0,
                       std::uint32_t(rows.size()), rows.data());
  xcb_flush(c);
  shaped_ = true;
}

bool RoundPanel::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || !grabbed_ || !handle()) return false;
  auto* ev = static_cast<xcb_generic_event_t*>(message);
  if ((ev->response_type & 0x7f) != XCB_FOCUS_OUT) return false;
  auto* f = reinterpret_cast<xcb_focus_out_event_t*>(ev);
  // The grab ended without us: the window went unviewable. With no window
  // focused, the focus follows the pointer, which stands on the menu, and
  // every grab starting or ending elsewhere (the shortcut's own) tells the
  // window under it with a "pointer" detail: not about our grab.
  if (f->event == xcb_window_t(winId()) && f->mode == XCB_NOTIFY_MODE_UNGRAB &&
      f->detail != XCB_NOTIFY_DETAIL_POINTER) {
    grabbed_ = false;
    if (log_) log_("round: the keyboard grab ended");
    QMetaObject::invokeMethod(this, [this] { if (resign_) resign_(); }, Qt::QueuedConnection);
  }
  return false;
}

}  // namespace vd
