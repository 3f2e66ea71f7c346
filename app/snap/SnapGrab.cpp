#include "app/snap/SnapGrab.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>

namespace vd {
namespace {

xcb_connection_t* qtConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  return c && !xcb_connection_has_error(c) ? c : nullptr;
}

// The crosshair of the X cursor font and its mask.
constexpr std::uint16_t kCrosshair = 34;

bool succeeded(std::uint8_t status) { return status == XCB_GRAB_STATUS_SUCCESS; }

}  // namespace

SnapGrab::~SnapGrab() {
  xcb_connection_t* c = qtConnection();
  if (c && cursor_) {
    xcb_free_cursor(c, cursor_);
    xcb_flush(c);
  }
}

bool SnapGrab::take(std::uint32_t window) {
  xcb_connection_t* c = qtConnection();
  if (!c) return false;
  if (!window) window = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  if (!cursor_) {
    const xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 6, "cursor");
    cursor_ = xcb_generate_id(c);
    xcb_create_glyph_cursor(c, cursor_, font, font, kCrosshair, kCrosshair + 1, 0, 0, 0, 0xffff, 0xffff, 0xffff);
    xcb_close_font(c, font);
  }
  auto* k = xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
  const bool keyboard = k && succeeded(k->status);
  std::free(k);
  if (!keyboard) return false;
  const std::uint16_t events =
      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
  auto* p = xcb_grab_pointer_reply(c,
                                   xcb_grab_pointer(c, 1, window, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                    XCB_NONE, cursor_, XCB_CURRENT_TIME),
                                   nullptr);
  const bool pointer = p && succeeded(p->status);
  std::free(p);
  return pointer;
}

void SnapGrab::release(std::uint32_t keyboardTo) {
  xcb_connection_t* c = qtConnection();
  if (!c) return;
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  bool given = false;
  if (keyboardTo) {
    auto* k = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, keyboardTo, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    given = k && succeeded(k->status);
    std::free(k);
  }
  if (!given) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  xcb_flush(c);
}

}  // namespace vd
