#include "platform/x11/X11EventMonitors.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWindow>
#include <cctype>
#include <cstdlib>

#include "core/shortcuts/ShortcutText.h"

namespace vd {
namespace {

template <class T>
std::unique_ptr<T, decltype(&std::free)> reply(T* p) {
  return {p, &std::free};
}

std::uint32_t fromQt(Qt::KeyboardModifiers m) {
  std::uint32_t bits = 0;
  if (m & Qt::ShiftModifier) bits |= Shortcut::Shift;
  if (m & Qt::ControlModifier) bits |= Shortcut::Ctrl;
  if (m & Qt::AltModifier) bits |= Shortcut::Alt;
  if (m & Qt::MetaModifier) bits |= Shortcut::Super;
  return bits;
}

// Mod1 is Alt and Mod4 Super on every layout a desktop ships.
std::uint32_t fromCore(std::uint16_t mask) {
  std::uint32_t bits = 0;
  if (mask & XCB_MOD_MASK_SHIFT) bits |= Shortcut::Shift;
  if (mask & XCB_MOD_MASK_CONTROL) bits |= Shortcut::Ctrl;
  if (mask & XCB_MOD_MASK_1) bits |= Shortcut::Alt;
  if (mask & XCB_MOD_MASK_4) bits |= Shortcut::Super;
  return bits;
}

}  // namespace

X11EventMonitors::X11EventMonitors(const char* display) {
  conn_ = xcb_connect(display, nullptr);
  if (xcb_connection_has_error(conn_)) {
    xcb_disconnect(conn_);
    conn_ = nullptr;
    return;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
  if (const auto* xi = xcb_get_extension_data(conn_, &xcb_input_id); xi && xi->present) {
    xiOpcode_ = xi->major_opcode;
    auto v = reply(xcb_input_xi_query_version_reply(conn_, xcb_input_xi_query_version(conn_, 2, 2), nullptr));
    // Raw events on the root without a grab need XInput 2.1.
    xi_ = v && (v->major_version > 2 || (v->major_version == 2 && v->minor_version >= 1));
  }
  if (const auto* ss = xcb_get_extension_data(conn_, &xcb_screensaver_id); ss && ss->present) {
    saverEvent_ = ss->first_event;
    saver_ = true;
  }
  syms_ = xcb_key_symbols_alloc(conn_);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conn_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
}

X11EventMonitors::~X11EventMonitors() {
  *alive_ = false;
  if (filtering_ && qGuiApp) qGuiApp->removeEventFilter(this);
  notifier_.reset();
  if (syms_) xcb_key_symbols_free(syms_);
  if (conn_) xcb_disconnect(conn_);
}

Subscription X11EventMonitors::track(Subscription s) {
  if (!s) return s;
  select();
  std::weak_ptr<bool> alive = alive_;
  auto inner = std::make_shared<Subscription>(std::move(s));
  return Subscription([this, alive, inner] {
    inner->reset();
    if (auto a = alive.lock(); a && *a) QMetaObject::invokeMethod(this, [this] { select(); }, Qt::QueuedConnection);
  });
}

Subscription X11EventMonitors::subscribeGlobalClicks(Click h) {
  if (!xi_) return {};
  return track(globalClicks_.add(std::move(h)));
}
Subscription X11EventMonitors::subscribeLocalClicks(Click h) { return track(localClicks_.add(std::move(h))); }
Subscription X11EventMonitors::subscribeLocalKeys(LocalKey h) { return track(localKeys_.add(std::move(h))); }
Subscription X11EventMonitors::subscribeGlobalKeys(GlobalKey h) {
  if (!xi_) return {};
  return track(globalKeys_.add(std::move(h)));
}
Subscription X11EventMonitors::subscribeScreenSaver(std::function<void()> h) {
  if (!saver_) return {};
  return track(saverOn_.add(std::move(h)));
}
Subscription X11EventMonitors::subscribePointerMotion(std::function<void()> h) {
  if (!xi_) return {};
  return track(motion_.add(std::move(h)));
}

void X11EventMonitors::select() {
  // A warp moves the pointer without a raw event; over our own windows Qt's
  // motion and crossing events still tell.
  const bool local = !localClicks_.empty() || !localKeys_.empty() || !motion_.empty();
  if (qGuiApp && local != filtering_) {
    if (local) qGuiApp->installEventFilter(this);
    else qGuiApp->removeEventFilter(this);
    filtering_ = local;
  }
  if (!conn_) return;
  std::uint32_t mask = 0;
  if (!globalClicks_.empty()) mask |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
  if (!globalKeys_.empty()) mask |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
  if (!motion_.empty()) mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
  if (xi_ && mask != selected_) {
    struct {
      xcb_input_event_mask_t head;
      std::uint32_t mask;
    } m{};
    m.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    m.head.mask_len = 1;
    m.mask = mask;
    xcb_input_xi_select_events(conn_, root_, 1, &m.head);
    selected_ = mask;
  }
  const bool saver = !saverOn_.empty();
  if (saver_ && saver != saverSelected_) {
    xcb_screensaver_select_input(conn_, root_, saver ? XCB_SCREENSAVER_EVENT_NOTIFY_MASK : 0);
    saverSelected_ = saver;
  }
  xcb_flush(conn_);
}

std::uint32_t X11EventMonitors::pointerModifiers(ScreenPoint* where) {
  auto r = reply(xcb_query_pointer_reply(conn_, xcb_query_pointer(conn_, root_), nullptr));
  if (!r) return 0;
  if (where) *where = {double(r->root_x), double(r->root_y)};
  return fromCore(r->mask);
}

void X11EventMonitors::drain() {
  if (!conn_) return;
  std::weak_ptr<bool> alive = alive_;
  // A moving mouse reports hundreds of times a second; what has queued up
  // is told once.
  bool moved = false;
  while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> own(ev, &std::free);
    const std::uint8_t type = ev->response_type & 0x7f;
    if (saver_ && type == saverEvent_ + XCB_SCREENSAVER_NOTIFY) {
      auto* n = reinterpret_cast<xcb_screensaver_notify_event_t*>(ev);
      if (n->state == XCB_SCREENSAVER_STATE_ON) saverOn_();
    } else if (xi_ && type == XCB_GE_GENERIC) {
      auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(ev);
      if (ge->extension != xiOpcode_) continue;
      auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(ev);
      if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
        // 4 to 7 are the wheel's steps, no clicks.
        if (raw->detail >= 4 && raw->detail <= 7) continue;
        ScreenPoint p;
        pointerModifiers(&p);
        globalClicks_(p);
      } else if (ge->event_type == XCB_INPUT_RAW_MOTION) {
        moved = true;
      } else if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS) {
        KeyPress k;
        k.keysym = syms_ ? xcb_key_symbols_get_keysym(syms_, xcb_keycode_t(raw->detail), 0) : 0;
        k.modifiers = pointerModifiers(nullptr);
        globalKeys_(k);
      }
    } else if (type == XCB_MAPPING_NOTIFY && syms_) {
      xcb_refresh_keyboard_mapping(syms_, reinterpret_cast<xcb_mapping_notify_event_t*>(ev));
    }
    if (!alive.lock() || !*alive.lock()) return;
  }
  if (moved) motion_();
}

std::string X11EventMonitors::shortcutChars(std::uint32_t keysym, std::uint32_t keycode) const {
  const auto printable = [](xcb_keysym_t s) { return s >= 0x20 && s <= 0x7e; };
  if (printable(keysym)) return std::string(1, char(keysym));
  if (!syms_ || keycode == 0 || keycode > 255) return {};
  // A key of another script: the first Latin letter or digit the key has in
  // one of the other groups (columns 0, 2, 4, 6 are each group's base level).
  for (int col = 0; col < 8; col += 2) {
    const xcb_keysym_t s = xcb_key_symbols_get_keysym(syms_, xcb_keycode_t(keycode), col);
    if (printable(s) && std::isalnum(int(s))) return std::string(1, char(std::tolower(int(s))));
  }
  return {};
}

bool X11EventMonitors::eventFilter(QObject* watched, QEvent* event) {
  // Qt hands a window's events on to its items through the same filter;
  // only the window's own count.
  if (!watched->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      const QPointF g = m->globalPosition();
      localClicks_({g.x(), g.y()});
      return false;
    }
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      KeyPress press{k->nativeVirtualKey(), fromQt(k->modifiers()), k->text().toStdString()};
      press.chars = shortcutChars(press.keysym, k->nativeScanCode());
      bool taken = false;
      localKeys_.forEach([&](const LocalKey& h) { taken = taken || h(press); });
      return taken;
    }
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
      motion_();
      return false;
    default:
      return false;
  }
}

}  // namespace vd
