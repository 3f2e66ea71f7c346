#include "platform/x11/X11Trust.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace vd {

X11Trust::X11Trust(const std::string& display) {
  conn_ = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (xcb_connection_has_error(conn_)) {
    xcb_disconnect(conn_);
    conn_ = nullptr;
  }
}

X11Trust::~X11Trust() {
  if (conn_) xcb_disconnect(conn_);
}

bool X11Trust::accessibility() {
  if (!conn_ || xcb_connection_has_error(conn_)) return false;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_test_id);
  return ext && ext->present;
}

bool X11Trust::screenCaptureAllowed() {
  if (!conn_ || xcb_connection_has_error(conn_)) return false;
  xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr);
  const bool answered = r != nullptr;
  std::free(r);
  return answered;
}

}  // namespace vd
