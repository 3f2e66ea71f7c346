#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/KeyListener.h"

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;
class QSocketNotifier;

namespace vd {

// KeyListener over XInput 2 raw events, selected on the root window on a
// connection of our own: they reach us whichever window has the keyboard,
// also while another client grabs it. Raw events carry only a keycode, so
// the text comes from an xkbcommon keymap and state of our own, kept in step
// by XKB's state notifications (modifiers, group, locks) and reloaded when
// the keymap changes; dead keys go through the locale's compose table.
//
// Needs a Qt event loop; main thread only.
class X11KeyListener final : public KeyListener {
 public:
  // An empty display name means $DISPLAY.
  explicit X11KeyListener(const std::string& display = {});
  ~X11KeyListener() override;
  X11KeyListener(const X11KeyListener&) = delete;
  X11KeyListener& operator=(const X11KeyListener&) = delete;

  bool start(Handler handler) override;
  void stop() override;
  bool listening() const override { return listening_; }
  void setOwnKeyFilter(OwnKeyFilter filter) override { filter_ = std::move(filter); }
  bool keyboardGrabbedElsewhere() override;
  double repeatDelay() override;

 private:
  bool connected() const;
  bool setUpXkb();
  void loadKeymap();
  void findSyntheticDevices();
  bool selectRaw(bool on);
  void drain();
  void handle(const void* event);
  void rawKey(bool down, std::uint32_t keycode, std::uint16_t source);
  void rawButton(std::uint32_t button, std::uint16_t source);
  std::uint32_t modifierBits() const;

  xcb_connection_t* conn_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint8_t xiOpcode_ = 0;
  std::uint8_t xkbEventBase_ = 0;
  bool xi_ = false, xkb_ = false;
  std::int32_t deviceId_ = -1;
  std::set<std::uint16_t> syntheticDevices_;

  xkb_context* ctx_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  xkb_compose_table* composeTable_ = nullptr;
  xkb_compose_state* compose_ = nullptr;
  bool keymapStale_ = false;
  // The modifiers and group of the last state notification: a keymap
  // reloaded later starts from them, not from the server's state of that
  // later moment, which keys not yet read may not have reached.
  struct Mask {
    std::uint32_t base = 0, latched = 0, locked = 0;
    std::int32_t baseGroup = 0, latchedGroup = 0, lockedGroup = 0;
  };
  std::optional<Mask> mask_;
  double repeatDelay_ = 0.66;

  std::unique_ptr<QSocketNotifier> notifier_;
  bool listening_ = false;
  Handler handler_;
  OwnKeyFilter filter_;
};

}  // namespace vd
