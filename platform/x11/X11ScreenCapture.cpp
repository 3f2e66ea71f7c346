#include "platform/x11/X11ScreenCapture.h"

#include <xcb/xcb.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "platform/x11/XcbReply.h"

namespace vd {
namespace {

xcb_connection_t* qtConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  return c && !xcb_connection_has_error(c) ? c : nullptr;
}

xcb_screen_t* rootScreen(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }

bool viewable(xcb_connection_t* c, xcb_window_t w) {
  auto a = xcbReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Only windows outside the window manager's hands are unmapped: a managed
// window that unmaps itself is withdrawn, and would come back placed,
// decorated and focused anew.
bool hideable(xcb_connection_t* c, xcb_window_t w) {
  auto a = xcbReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->override_redirect;
}

// The keyboard moves between windows of ours without ever being let go, so
// no other client can take it meanwhile and the holder sees no ungrab.
bool grabKeyboard(xcb_connection_t* c, xcb_window_t w) {
  auto r = xcbReply(xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 0, w, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
  return r && r->status == XCB_GRAB_STATUS_SUCCESS;
}

}  // namespace

X11ScreenCapture::X11ScreenCapture(std::function<std::uint32_t()> keyboardHolder)
    : keyboardHolder_(std::move(keyboardHolder)) {}

void X11ScreenCapture::hideOwn() {
  if (depth_++ > 0) return;
  xcb_connection_t* c = qtConnection();
  if (!c) return;
  const std::uint32_t holder = keyboardHolder_ ? keyboardHolder_() : 0;
  for (QWindow* w : QGuiApplication::topLevelWindows()) {
    if (!w->isVisible() || !w->handle()) continue;
    const auto id = xcb_window_t(w->winId());
    if (!hideable(c, id)) continue;
    // An unmapped window loses its grab; the root holds it meanwhile.
    if (id == holder && grabKeyboard(c, rootScreen(c)->root)) parkedFrom_ = id;
    xcb_unmap_window(c, id);
    hidden_.push_back(id);
  }
  xcb_flush(c);
}

void X11ScreenCapture::restoreOwn() {
  if (depth_ == 0 || --depth_ > 0) return;
  std::vector<std::uint32_t> hidden;
  hidden.swap(hidden_);
  const std::uint32_t parked = parkedFrom_;
  parkedFrom_ = 0;
  xcb_connection_t* c = qtConnection();
  if (!c) return;
  for (std::uint32_t id : hidden) xcb_map_window(c, id);
  if (parked) {
    // The window may have been destroyed meanwhile; then nobody gets it.
    if (!viewable(c, parked) || !grabKeyboard(c, parked)) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  }
  xcb_flush(c);
}

std::optional<ScreenCapture::Pixels> X11ScreenCapture::pixels(const Area& area) {
  xcb_connection_t* c = qtConnection();
  if (!c || area.width <= 0 || area.height <= 0) return std::nullopt;
  const xcb_screen_t* screen = rootScreen(c);
  if (!screen) return std::nullopt;
  // A request beyond the root is an error in X; anything off it fails.
  if (area.x < 0 || area.y < 0 || area.x + area.width > screen->width_in_pixels ||
      area.y + area.height > screen->height_in_pixels)
    return std::nullopt;
  // Whatever the server still has queued from others is drawn first.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  auto image = xcbReply(xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(area.x), std::int16_t(area.y),
                    std::uint16_t(area.width), std::uint16_t(area.height), ~0u),
      nullptr));
  if (!image) return std::nullopt;
  // True colour at 32 bits a pixel is all Xvfb and every current server
  // give the root; anything else is not read.
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (image->depth != 24 && image->depth != 32) return std::nullopt;
  const std::size_t count = std::size_t(area.width) * std::size_t(area.height);
  if (std::size_t(xcb_get_image_data_length(image.get())) < count * 4) return std::nullopt;
  const std::uint8_t* data = xcb_get_image_data(image.get());
  Pixels out{area.width, area.height, std::vector<std::uint32_t>(count)};
  const bool lsb = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data + i * 4;
    const std::uint32_t v = lsb ? (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16)
                                : (std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16);
    out.argb[i] = 0xff000000u | (v & 0xffffffu);
  }
  return out;
}

std::optional<Bytes> X11ScreenCapture::capture(const Area& area) {
  const std::optional<Pixels> p = pixels(area);
  if (!p) return std::nullopt;
  const QImage image(reinterpret_cast<const uchar*>(p->argb.data()), p->width, p->height, p->width * 4,
                     QImage::Format_RGB32);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
  return Bytes(png.begin(), png.end());
}

}  // namespace vd
