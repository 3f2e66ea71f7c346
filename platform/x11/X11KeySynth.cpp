#include "platform/x11/X11KeySynth.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/XcbReply.h"

namespace vd {
namespace {

// Which of the eight core modifier bits carry Alt and Super depends on the
// server's modifier mapping, so it is read rather than assumed.
struct ModifierBits {
  uint16_t alt = 0;
  uint16_t super = 0;
  xcb_keycode_t ctrlKey = 0;
};

ModifierBits modifierBits(xcb_connection_t* c, xcb_key_symbols_t* syms) {
  ModifierBits bits;
  auto map = xcbReply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  if (!map) return bits;
  const int per = map->keycodes_per_modifier;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
  for (int mod = 0; mod < 8; ++mod) {
    for (int i = 0; i < per; ++i) {
      xcb_keycode_t kc = codes[mod * per + i];
      if (!kc) continue;
      if (mod == 2 && !bits.ctrlKey) bits.ctrlKey = kc;
      if (mod < 3) continue;
      for (int col = 0; col < 4; ++col) {
        xcb_keysym_t ks = xcb_key_symbols_get_keysym(syms, kc, col);
        if (ks == XK_Alt_L || ks == XK_Alt_R || ks == XK_Meta_L || ks == XK_Meta_R)
          bits.alt |= uint16_t(1u << mod);
        if (ks == XK_Super_L || ks == XK_Super_R) bits.super |= uint16_t(1u << mod);
      }
    }
  }
  return bits;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  auto r = xcbReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : XCB_ATOM_NONE;
}

// A text property of a window, whole; empty when absent.
std::string textProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop) {
  if (!w || !prop) return {};
  auto r = xcbReply(xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                        nullptr));
  if (!r || r->format != 8) return {};
  const int n = xcb_get_property_value_length(r.get());
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())), std::size_t(n > 0 ? n : 0));
}

xcb_screen_t* firstScreen(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

// The first keycode that yields the keysym without Shift in the current
// mapping: a keycode where it sits only on the shifted level would type
// Ctrl+Shift+V.
xcb_keycode_t keycodeFor(xcb_key_symbols_t* syms, xcb_keysym_t ks) {
  std::unique_ptr<xcb_keycode_t, decltype(&std::free)> list(xcb_key_symbols_get_keycode(syms, ks),
                                                            &std::free);
  if (!list) return 0;
  xcb_keycode_t fallback = 0;
  for (xcb_keycode_t* p = list.get(); *p; ++p) {
    for (int col : {0, 2}) {
      if (xcb_key_symbols_get_keysym(syms, *p, col) == ks) return *p;
    }
    if (!fallback) fallback = *p;
  }
  return fallback;
}

}  // namespace

X11KeySynth::X11KeySynth(const std::string& display) {
  conn_ = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (xcb_connection_has_error(conn_)) {
    xcb_disconnect(conn_);
    conn_ = nullptr;
    return;
  }
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_test_id);
  xtest_ = ext && ext->present;
  activeWindow_ = intern(conn_, "_NET_ACTIVE_WINDOW");
  gtkAppID_ = intern(conn_, "_GTK_APPLICATION_ID");
  kdeDesktopFile_ = intern(conn_, "_KDE_NET_WM_DESKTOP_FILE");
}

X11KeySynth::~X11KeySynth() {
  restoreKeys();
  if (conn_) xcb_disconnect(conn_);
}

bool X11KeySynth::available() const { return conn_ && xtest_ && !xcb_connection_has_error(conn_); }

uint32_t X11KeySynth::modifiers() {
  if (!conn_ || xcb_connection_has_error(conn_)) return 0;
  xcb_screen_t* screen = firstScreen(conn_);
  auto ptr = xcbReply(xcb_query_pointer_reply(conn_, xcb_query_pointer(conn_, screen->root), nullptr));
  if (!ptr) return 0;
  xcb_key_symbols_t* syms = xcb_key_symbols_alloc(conn_);
  ModifierBits bits = modifierBits(conn_, syms);
  xcb_key_symbols_free(syms);
  const uint16_t mask = ptr->mask;
  uint32_t held = 0;
  if (mask & XCB_MOD_MASK_SHIFT) held |= Shift;
  if (mask & XCB_MOD_MASK_CONTROL) held |= Ctrl;
  if (mask & bits.alt) held |= Alt;
  if (mask & bits.super) held |= Super;
  return held;
}

uint32_t X11KeySynth::modifierState() {
  if (!conn_ || xcb_connection_has_error(conn_)) return 0;
  auto ptr = xcbReply(xcb_query_pointer_reply(conn_, xcb_query_pointer(conn_, firstScreen(conn_)->root), nullptr));
  return ptr ? ptr->mask : 0;
}

std::vector<std::string> X11KeySynth::frontNames() {
  std::vector<std::string> names;
  if (!conn_ || xcb_connection_has_error(conn_) || !activeWindow_) return names;
  xcb_window_t front = XCB_NONE;
  auto r = xcbReply(xcb_get_property_reply(
      conn_, xcb_get_property(conn_, 0, firstScreen(conn_)->root, activeWindow_, XCB_ATOM_WINDOW, 0, 1), nullptr));
  if (r && r->format == 32 && xcb_get_property_value_length(r.get()) >= 4)
    std::memcpy(&front, xcb_get_property_value(r.get()), sizeof front);
  if (!front) return names;
  // The desktop-entry ids first, then the instance and class of WM_CLASS.
  names.push_back(textProperty(conn_, front, gtkAppID_));
  std::string desktop = textProperty(conn_, front, kdeDesktopFile_);
  if (desktop.ends_with(".desktop")) desktop.resize(desktop.size() - 8);
  names.push_back(desktop);
  const std::string wmClass = textProperty(conn_, front, XCB_ATOM_WM_CLASS);
  for (std::size_t at = 0; at < wmClass.size();) {
    const std::size_t end = wmClass.find('\0', at);
    names.push_back(wmClass.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return names;
}

ClipboardKeys::Keys X11KeySynth::frontKeys() {
  const std::vector<std::string> names = frontNames();
  return ClipboardKeys::forApplication(std::vector<std::string_view>(names.begin(), names.end()));
}

bool X11KeySynth::postPaste() { return postChord(frontKeys().paste, XK_v); }
bool X11KeySynth::postCopy() { return postChord(frontKeys().copy, XK_c); }

bool X11KeySynth::postChord(ClipboardKeys::Chord chord, uint32_t keysym) {
  if (chord == ClipboardKeys::Chord::none || !available()) return false;
  xcb_key_symbols_t* syms = xcb_key_symbols_alloc(conn_);
  if (!syms) return false;
  const xcb_keycode_t letter = keycodeFor(syms, keysym);
  xcb_keycode_t ctrl = keycodeFor(syms, XK_Control_L);
  if (!ctrl) ctrl = modifierBits(conn_, syms).ctrlKey;
  xcb_keycode_t extra = 0;
  if (chord == ClipboardKeys::Chord::ctrlShift) extra = keycodeFor(syms, XK_Shift_L);
  if (chord == ClipboardKeys::Chord::ctrlAlt) extra = keycodeFor(syms, XK_Alt_L);
  xcb_key_symbols_free(syms);
  if (!letter || !ctrl) return false;
  if (chord != ClipboardKeys::Chord::ctrl && !extra) return false;

  // A Ctrl the user already holds stays as it is: releasing it for them
  // would cut their own shortcut short.
  bool ctrlHeld = false;
  if (auto keys = xcbReply(xcb_query_keymap_reply(conn_, xcb_query_keymap(conn_), nullptr)))
    ctrlHeld = keys->keys[ctrl / 8] & (1u << (ctrl % 8));

  auto fake = [&](uint8_t type, xcb_keycode_t kc) {
    xcb_test_fake_input(conn_, type, kc, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  };
  if (!ctrlHeld) fake(XCB_KEY_PRESS, ctrl);
  if (extra) fake(XCB_KEY_PRESS, extra);
  fake(XCB_KEY_PRESS, letter);
  fake(XCB_KEY_RELEASE, letter);
  if (extra) fake(XCB_KEY_RELEASE, extra);
  if (!ctrlHeld) fake(XCB_KEY_RELEASE, ctrl);
  // A round trip, so the server has taken the events before we return.
  auto focus = xcbReply(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
  return focus != nullptr && !xcb_connection_has_error(conn_);
}

}  // namespace vd
