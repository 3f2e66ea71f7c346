#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <map>

#include "platform/Hotkeys.h"

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace vd {

// Hot keys on Qt's own X connection: XGrabKey on the root window for each
// lock-key variant, and one native event filter that takes the bound keys'
// events before Qt does. While a window of ours holds the keyboard (the
// panel's grab) a bound key arrives on that window instead of the root; it
// is taken there too and never reaches the view. Keys are grabbed by keysym
// in the current layout and grabbed again when the layout changes.
// Detectable auto-repeat is switched on, and repeats are dropped, so a held
// key gives one press and one release, also when the release goes to
// another window. Needs a QGuiApplication on xcb.
class X11Hotkeys final : public Hotkeys, private QAbstractNativeEventFilter {
 public:
  X11Hotkeys();
  ~X11Hotkeys() override;
  X11Hotkeys(const X11Hotkeys&) = delete;
  X11Hotkeys& operator=(const X11Hotkeys&) = delete;

  // Whether Qt runs on an X connection that is up.
  bool available() const;

  void setHandler(Handler handler) override { handler_ = std::move(handler); }
  Grab grab(Id id, std::uint32_t keysym, std::uint32_t modifiers) override;
  void ungrab(Id id) override;

 private:
  struct Binding {
    std::uint32_t keysym = 0;
    std::uint32_t modifiers = 0;
    std::uint8_t keycode = 0;  // 0 while the layout has no key for it
    std::uint16_t mask = 0;    // core modifier bits
    bool down = false;
    // Seen up in the keyboard's state before its release event came: the
    // events queued before that look still name the old press.
    bool seenUp = false;
    std::uint32_t seenUpAt = 0;  // the request that looked
  };

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  void readMapping();
  void layoutChanged();
  std::uint16_t coreMask(std::uint32_t modifiers) const;
  Grab grabVariants(std::uint8_t keycode, std::uint16_t mask);
  void ungrabVariants(std::uint8_t keycode, std::uint16_t mask);
  void post(Id id, bool pressed);
  void checkHeldKeys();

  xcb_connection_t* conn_ = nullptr;
  std::uint32_t root_ = 0;
  _XCBKeySymbols* syms_ = nullptr;
  std::uint8_t xkbEvent_ = 0;
  std::uint16_t alt_ = 0, super_ = 0, numLock_ = 0;
  bool remapQueued_ = false;
  std::map<Id, Binding> bindings_;
  Handler handler_;
  QObject context_;
  // While a bound key is down its release may go elsewhere (our window let
  // the keyboard go, or another client grabbed it); the keyboard's state is
  // looked at until the key is seen up.
  QTimer held_;
};

}  // namespace vd
