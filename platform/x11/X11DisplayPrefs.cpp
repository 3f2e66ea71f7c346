#include "platform/x11/X11DisplayPrefs.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>

namespace vd {
namespace {

template <class T>
std::unique_ptr<T, decltype(&std::free)> reply(T* p) {
  return {p, &std::free};
}

std::size_t pad4(std::size_t n) { return (n + 3) & ~std::size_t(3); }

}  // namespace

std::optional<std::int32_t> X11DisplayPrefs::intSetting(const std::vector<std::uint8_t>& p, const std::string& name) {
  if (p.size() < 12) return std::nullopt;
  const bool big = p[0] == 1;  // MSBFirst
  auto card32 = [&](std::size_t at) -> std::uint32_t {
    const std::uint8_t* b = &p[at];
    return big ? (std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3])
               : (std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0]);
  };
  auto card16 = [&](std::size_t at) -> std::uint16_t {
    return big ? std::uint16_t(p[at] << 8 | p[at + 1]) : std::uint16_t(p[at + 1] << 8 | p[at]);
  };
  const std::uint32_t count = card32(8);
  std::size_t at = 12;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + 4 > p.size()) return std::nullopt;
    const std::uint8_t type = p[at];
    const std::size_t nameLen = card16(at + 2);
    const std::size_t nameAt = at + 4;
    at = nameAt + pad4(nameLen);
    if (at + 4 > p.size()) return std::nullopt;
    at += 4;  // last-change serial
    const bool match = nameLen == name.size() && std::memcmp(&p[nameAt], name.data(), nameLen) == 0;
    switch (type) {
      case 0:  // integer
        if (at + 4 > p.size()) return std::nullopt;
        if (match) return std::int32_t(card32(at));
        at += 4;
        break;
      case 1: {  // string
        if (at + 4 > p.size()) return std::nullopt;
        const std::size_t len = card32(at);
        if (len > p.size()) return std::nullopt;
        at += 4 + pad4(len);
        break;
      }
      case 2:  // colour: four 16-bit parts
        at += 8;
        break;
      default:
        return std::nullopt;
    }
    if (match) return std::nullopt;  // the name holds no integer
  }
  return std::nullopt;
}

X11DisplayPrefs::X11DisplayPrefs(const char* display) {
  conn_ = xcb_connect(display, nullptr);
  if (xcb_connection_has_error(conn_)) {
    xcb_disconnect(conn_);
    conn_ = nullptr;
    return;
  }
  const int screenNo = 0;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
  root_ = screen->root;
  auto atom = [&](const std::string& n) {
    auto r = reply(xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::uint16_t(n.size()), n.c_str()), nullptr));
    return r ? r->atom : 0;
  };
  cmAtom_ = atom("_NET_WM_CM_S" + std::to_string(screenNo));
  xsettingsAtom_ = atom("_XSETTINGS_S" + std::to_string(screenNo));
  settingsAtom_ = atom("_XSETTINGS_SETTINGS");
  if (const auto* ext = xcb_get_extension_data(conn_, &xcb_xfixes_id); ext && ext->present) {
    auto v = reply(xcb_xfixes_query_version_reply(conn_, xcb_xfixes_query_version(conn_, 5, 0), nullptr));
    fixes_ = v != nullptr;
    fixesEvent_ = ext->first_event;
  }
  if (fixes_) {
    const std::uint32_t mask = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                               XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                               XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    xcb_xfixes_select_selection_input(conn_, root_, cmAtom_, mask);
    xcb_xfixes_select_selection_input(conn_, root_, xsettingsAtom_, mask);
  }
  read();
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conn_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
}

X11DisplayPrefs::~X11DisplayPrefs() {
  notifier_.reset();
  if (conn_) xcb_disconnect(conn_);
}

std::uint32_t X11DisplayPrefs::owner(std::uint32_t selection) {
  auto r = reply(xcb_get_selection_owner_reply(conn_, xcb_get_selection_owner(conn_, selection), nullptr));
  return r ? r->owner : 0;
}

void X11DisplayPrefs::read() {
  if (!conn_) return;
  compositing_ = owner(cmAtom_) != 0;
  const std::uint32_t settings = owner(xsettingsAtom_);
  if (settings != settingsOwner_) {
    settingsOwner_ = settings;
    // The owner rewrites its property on every change.
    if (settings) {
      const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      xcb_change_window_attributes(conn_, settings, XCB_CW_EVENT_MASK, &mask);
    }
  }
  reduceMotion_ = false;
  if (settings) {
    auto r = reply(xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, settings, settingsAtom_, settingsAtom_, 0, 1 << 16), nullptr));
    if (r && r->format == 8) {
      const auto* b = static_cast<const std::uint8_t*>(xcb_get_property_value(r.get()));
      const std::vector<std::uint8_t> bytes(b, b + xcb_get_property_value_length(r.get()));
      reduceMotion_ = intSetting(bytes, "Gtk/EnableAnimations") == 0;
    }
  }
  xcb_flush(conn_);
}

void X11DisplayPrefs::drain() {
  if (!conn_) return;
  bool changed = false;
  while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
    const std::uint8_t type = ev->response_type & 0x7f;
    if (fixes_ && type == fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) changed = true;
    if (type == XCB_PROPERTY_NOTIFY &&
        reinterpret_cast<xcb_property_notify_event_t*>(ev)->atom == settingsAtom_)
      changed = true;
    if (type == XCB_DESTROY_NOTIFY) changed = true;
    std::free(ev);
  }
  if (!changed) return;
  const bool c = compositing_, m = reduceMotion_;
  read();
  if (c != compositing_ || m != reduceMotion_) changed_();
}

}  // namespace vd
