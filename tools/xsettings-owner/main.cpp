// vd-xsettings-owner: a settings daemon for tests. Owns _XSETTINGS_S0 and
// publishes one integer, Gtk/EnableAnimations, as GNOME's daemon would.
// Usage: vd-xsettings-owner VALUE; then lines on stdin: "set N" publishes
// N, "quit" (or the end of input) gives the selection up. Prints "READY"
// once it owns the selection.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : 0;
  std::free(r);
  return a;
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// The property in least-significant-byte-first order.
std::vector<std::uint8_t> settings(std::int32_t value, std::uint32_t serial) {
  const std::string name = "Gtk/EnableAnimations";
  std::vector<std::uint8_t> b{0, 0, 0, 0};
  put32(b, serial);
  put32(b, 1);
  b.push_back(0);  // integer
  b.push_back(0);
  b.push_back(std::uint8_t(name.size()));
  b.push_back(std::uint8_t(name.size() >> 8));
  b.insert(b.end(), name.begin(), name.end());
  while (b.size() % 4) b.push_back(0);
  put32(b, serial);
  put32(b, std::uint32_t(value));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vd-xsettings-owner VALUE\n", stderr);
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t sel = atom(c, "_XSETTINGS_S0"), prop = atom(c, "_XSETTINGS_SETTINGS");
  std::uint32_t serial = 1;
  auto publish = [&](std::int32_t v) {
    const auto bytes = settings(v, serial++);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, prop, prop, 8, std::uint32_t(bytes.size()), bytes.data());
    xcb_flush(c);
  };
  publish(std::atoi(argv[1]));
  xcb_set_selection_owner(c, w, sel, XCB_CURRENT_TIME);
  auto* o = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, sel), nullptr);
  const bool owned = o && o->owner == w;
  std::free(o);
  if (!owned) return 1;
  std::puts("READY");
  std::fflush(stdout);

  std::string line;
  char buf[256];
  pollfd fds[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) break;
    if (fds[1].revents) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
      if (xcb_connection_has_error(c)) break;
    }
    if (!fds[0].revents) continue;
    const ssize_t n = read(0, buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, std::size_t(n));
    for (std::size_t nl; (nl = line.find('\n')) != std::string::npos;) {
      const std::string cmd = line.substr(0, nl);
      line.erase(0, nl + 1);
      if (cmd == "quit") {
        xcb_disconnect(c);
        return 0;
      }
      if (cmd.rfind("set ", 0) == 0) {
        publish(std::atoi(cmd.c_str() + 4));
        std::puts("OK");
        std::fflush(stdout);
      }
    }
  }
  xcb_disconnect(c);
  return 0;
}
