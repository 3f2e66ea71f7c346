#include "platform/x11/X11Probe.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace vd::X11Probe {

Offers offers(const std::string& display) {
  Offers o;
  xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return o;
  }
  auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  o.answers = focus != nullptr;
  std::free(focus);
  if (const auto* t = xcb_get_extension_data(c, &xcb_test_id)) o.xtest = t->present;
  if (const auto* i = xcb_get_extension_data(c, &xcb_input_id); i && i->present) {
    auto* v = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr);
    o.xinput2 = v && v->major_version >= 2;
    std::free(v);
  }
  xcb_disconnect(c);
  return o;
}

}  // namespace vd::X11Probe
