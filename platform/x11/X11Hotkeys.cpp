#include "platform/x11/X11Hotkeys.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// xkb.h names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include "core/shortcuts/ShortcutText.h"

namespace vd {
namespace {

constexpr std::uint8_t kBadAccess = 10;
constexpr int kHeldLookMs = 25;

template <class T>
std::unique_ptr<T, decltype(&std::free)> owned(T* p) {
  return {p, &std::free};
}

// The first keycode that yields the keysym on an unshifted level: one that
// holds it only shifted would need Shift, which the grab does not ask for.
std::uint8_t keycodeFor(xcb_key_symbols_t* syms, xcb_keysym_t ks) {
  if (!syms) return 0;
  auto list = owned(xcb_key_symbols_get_keycode(syms, ks));
  if (!list) return 0;
  xcb_keycode_t fallback = 0;
  for (xcb_keycode_t* p = list.get(); *p; ++p) {
    for (int col : {0, 2})
      if (xcb_key_symbols_get_keysym(syms, *p, col) == ks) return *p;
    if (!fallback) fallback = *p;
  }
  return fallback;
}

}  // namespace

X11Hotkeys::X11Hotkeys() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  conn_ = x11 ? x11->connection() : nullptr;
  if (!conn_ || xcb_connection_has_error(conn_)) {
    conn_ = nullptr;
    return;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;

  if (const auto* ext = xcb_get_extension_data(conn_, &xcb_xkb_id); ext && ext->present) {
    xkbEvent_ = ext->first_event;
    auto use = owned(xcb_xkb_use_extension_reply(
        conn_, xcb_xkb_use_extension(conn_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    // Without it a held key repeats as release and press pairs, and each
    // pair would run the action again.
    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    auto flags = owned(xcb_xkb_per_client_flags_reply(
        conn_, xcb_xkb_per_client_flags(conn_, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
  }
  readMapping();
  held_.setInterval(kHeldLookMs);
  QObject::connect(&held_, &QTimer::timeout, &context_, [this] { checkHeldKeys(); });
  QCoreApplication::eventDispatcher()->installNativeEventFilter(this);
}

X11Hotkeys::~X11Hotkeys() {
  if (!conn_) return;
  if (auto* d = QCoreApplication::eventDispatcher()) d->removeNativeEventFilter(this);
  for (const auto& [id, b] : bindings_)
    if (b.keycode) ungrabVariants(b.keycode, b.mask);
  if (!xcb_connection_has_error(conn_)) xcb_flush(conn_);
  if (syms_) xcb_key_symbols_free(syms_);
}

bool X11Hotkeys::available() const { return conn_ && !xcb_connection_has_error(conn_); }

void X11Hotkeys::readMapping() {
  if (syms_) xcb_key_symbols_free(syms_);
  syms_ = xcb_key_symbols_alloc(conn_);
  alt_ = super_ = numLock_ = 0;
  // Which of the core modifier bits carry Alt, Super and NumLock is the
  // server's modifier mapping, so it is read rather than assumed.
  auto map = owned(xcb_get_modifier_mapping_reply(conn_, xcb_get_modifier_mapping(conn_), nullptr));
  if (!map || !syms_) return;
  const int per = map->keycodes_per_modifier;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
  for (int mod = 3; mod < 8; ++mod) {
    for (int i = 0; i < per; ++i) {
      const xcb_keycode_t kc = codes[mod * per + i];
      if (!kc) continue;
      for (int col = 0; col < 4; ++col) {
        const xcb_keysym_t ks = xcb_key_symbols_get_keysym(syms_, kc, col);
        const auto bit = std::uint16_t(1u << mod);
        if (ks == XK_Alt_L || ks == XK_Alt_R || ks == XK_Meta_L || ks == XK_Meta_R) alt_ |= bit;
        if (ks == XK_Super_L || ks == XK_Super_R) super_ |= bit;
        if (ks == XK_Num_Lock) numLock_ |= bit;
      }
    }
  }
}

std::uint16_t X11Hotkeys::coreMask(std::uint32_t modifiers) const {
  std::uint16_t m = 0;
  if (modifiers & Shortcut::Shift) m |= XCB_MOD_MASK_SHIFT;
  if (modifiers & Shortcut::Ctrl) m |= XCB_MOD_MASK_CONTROL;
  if (modifiers & Shortcut::Alt) m |= alt_ ? alt_ : std::uint16_t(XCB_MOD_MASK_1);
  if (modifiers & Shortcut::Super) m |= super_ ? super_ : std::uint16_t(XCB_MOD_MASK_4);
  return m;
}

Hotkeys::Grab X11Hotkeys::grabVariants(std::uint8_t keycode, std::uint16_t mask) {
  // One grab per lock state: a passive grab matches its modifiers exactly,
  // and CapsLock or NumLock must not switch the shortcut off.
  const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLock_,
                                 std::uint16_t(XCB_MOD_MASK_LOCK | numLock_)};
  const int variants = numLock_ ? 4 : 2;
  xcb_void_cookie_t cookies[4];
  for (int i = 0; i < variants; ++i)
    cookies[i] = xcb_grab_key_checked(conn_, 0, root_, std::uint16_t(mask | locks[i]), keycode,
                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  Grab result{Outcome::grabbed, 0};
  for (int i = 0; i < variants; ++i) {
    if (auto error = owned(xcb_request_check(conn_, cookies[i]))) {
      if (result.outcome == Outcome::grabbed || error->error_code == kBadAccess)
        result = {error->error_code == kBadAccess ? Outcome::inUse : Outcome::failed, error->error_code};
    }
  }
  if (xcb_connection_has_error(conn_)) return {Outcome::failed, xcb_connection_has_error(conn_)};
  // Half a shortcut is none: whatever variants were taken go back.
  if (result.outcome != Outcome::grabbed) ungrabVariants(keycode, mask);
  return result;
}

void X11Hotkeys::ungrabVariants(std::uint8_t keycode, std::uint16_t mask) {
  const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLock_,
                                 std::uint16_t(XCB_MOD_MASK_LOCK | numLock_)};
  const int variants = numLock_ ? 4 : 2;
  for (int i = 0; i < variants; ++i) xcb_ungrab_key(conn_, keycode, root_, std::uint16_t(mask | locks[i]));
  xcb_flush(conn_);
}

Hotkeys::Grab X11Hotkeys::grab(Id id, std::uint32_t keysym, std::uint32_t modifiers) {
  if (!available()) return {Outcome::failed, 0};
  ungrab(id);
  Binding b;
  b.keysym = keysym;
  b.modifiers = modifiers;
  b.keycode = keycodeFor(syms_, keysym);
  b.mask = coreMask(modifiers);
  // Keycode 0 would be AnyKey: the whole keyboard.
  if (!b.keycode) return {Outcome::noKey, 0};
  const Grab g = grabVariants(b.keycode, b.mask);
  if (g.outcome == Outcome::grabbed) bindings_[id] = b;
  return g;
}

void X11Hotkeys::ungrab(Id id) {
  auto it = bindings_.find(id);
  if (it == bindings_.end()) return;
  if (it->second.keycode && available()) ungrabVariants(it->second.keycode, it->second.mask);
  bindings_.erase(it);
}

void X11Hotkeys::layoutChanged() {
  remapQueued_ = false;
  if (!available()) return;
  const auto before = bindings_;
  for (const auto& [id, b] : before)
    if (b.keycode) ungrabVariants(b.keycode, b.mask);
  readMapping();
  for (auto& [id, b] : bindings_) {
    b.keycode = keycodeFor(syms_, b.keysym);
    b.mask = coreMask(b.modifiers);
    // A layout change ends a held shortcut: its key may be another now.
    if (b.down) {
      b.down = false;
      post(id, false);
    }
    // A key the new layout lacks, or one another client took meanwhile,
    // stays registered and comes back with a layout that has it.
    if (b.keycode && grabVariants(b.keycode, b.mask).outcome != Outcome::grabbed) b.keycode = 0;
  }
}

void X11Hotkeys::checkHeldKeys() {
  bool anyDown = false;
  std::uint32_t asked = 0;
  auto keys = owned<xcb_query_keymap_reply_t>(nullptr);
  if (available()) {
    const xcb_query_keymap_cookie_t cookie = xcb_query_keymap(conn_);
    asked = cookie.sequence;
    keys = owned(xcb_query_keymap_reply(conn_, cookie, nullptr));
  }
  for (auto& [id, b] : bindings_) {
    if (!b.down) continue;
    const bool physicallyDown = keys && b.keycode && (keys->keys[b.keycode / 8] & (1u << (b.keycode % 8)));
    if (physicallyDown) {
      anyDown = true;
      continue;
    }
    b.down = false;
    b.seenUp = keys != nullptr;
    b.seenUpAt = asked;
    post(id, false);
  }
  if (!anyDown) held_.stop();
}

void X11Hotkeys::post(Id id, bool pressed) {
  // Never inside Qt's event delivery: an action may open or close windows.
  QMetaObject::invokeMethod(
      &context_,
      [this, id, pressed] {
        if (handler_) handler_(id, pressed);
      },
      Qt::QueuedConnection);
}

bool X11Hotkeys::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  auto* ev = static_cast<xcb_generic_event_t*>(message);
  const std::uint8_t kind = ev->response_type & 0x7f;

  const bool xkbMapChange =
      xkbEvent_ && kind == xkbEvent_ &&
      (ev->pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY || ev->pad0 == XCB_XKB_MAP_NOTIFY);
  if (kind == XCB_MAPPING_NOTIFY || xkbMapChange) {
    if (!remapQueued_) {
      remapQueued_ = true;
      QMetaObject::invokeMethod(&context_, [this] { layoutChanged(); }, Qt::QueuedConnection);
    }
    return false;
  }
  if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;

  auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
  const std::uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | alt_ | super_;
  const std::uint16_t state = key->state & relevant;
  if (kind == XCB_KEY_PRESS) {
    for (auto& [id, b] : bindings_) {
      if (b.keycode != key->detail || b.mask != state) continue;
      // A repeat the server sent before the key was seen up, still queued
      // behind that look: the press it repeats has ended already.
      if (!b.down && b.seenUp && std::int32_t(ev->full_sequence - b.seenUpAt) < 0) return true;
      if (!b.down) {
        b.seenUp = false;
        b.down = true;
        post(id, true);
        if (!held_.isActive()) held_.start();
      }
      return true;  // a repeat, or the first press: never the view's
    }
    return false;
  }
  // The modifiers may already be up when the key is released, so a release
  // ends whichever binding of that key is down.
  for (auto& [id, b] : bindings_) {
    if (b.keycode != key->detail || !b.down) continue;
    b.down = false;
    post(id, false);
    return true;
  }
  // The release of a key already seen up: ended before, and presses after
  // it are new ones.
  for (auto& [id, b] : bindings_) {
    if (b.keycode != key->detail || !b.seenUp) continue;
    b.seenUp = false;
    return true;
  }
  return false;
}

}  // namespace vd
