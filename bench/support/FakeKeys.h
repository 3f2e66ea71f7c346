#pragma once
// Keys, buttons and pointer moves made by XTEST over a connection of the
// benchmark's own, so the program measured sees them as any user's input.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace vd::bench {

class FakeKeys {
 public:
  static constexpr std::uint32_t kSuperL = 0xffeb, kShiftL = 0xffe1, kBackSpace = 0xff08, kV = 0x76;

  FakeKeys() : c_(xcb_connect(nullptr, nullptr)), syms_(xcb_key_symbols_alloc(c_)) {}
  ~FakeKeys() {
    xcb_key_symbols_free(syms_);
    xcb_disconnect(c_);
  }
  FakeKeys(const FakeKeys&) = delete;
  FakeKeys& operator=(const FakeKeys&) = delete;

  xcb_connection_t* connection() const { return c_; }
  xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

  // The keys of these keysyms going down, or up, in this order.
  void down(std::initializer_list<std::uint32_t> syms) { send(XCB_KEY_PRESS, syms); }
  void up(std::initializer_list<std::uint32_t> syms) { send(XCB_KEY_RELEASE, syms); }
  // Down in order, up in the reverse order: a shortcut typed.
  void chord(std::initializer_list<std::uint32_t> syms) {
    down(syms);
    std::vector<std::uint32_t> back(syms.begin(), syms.end());
    for (auto it = back.rbegin(); it != back.rend(); ++it) fake(XCB_KEY_RELEASE, code(*it));
    xcb_flush(c_);
  }
  void tap(std::uint32_t sym) { chord({sym}); }

  void moveTo(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), std::int16_t(x), std::int16_t(y), 0);
    xcb_flush(c_);
  }
  // Button 4 and 5 are the wheel's steps up and down.
  void click(std::uint8_t button) {
    fake(XCB_BUTTON_PRESS, button);
    fake(XCB_BUTTON_RELEASE, button);
    xcb_flush(c_);
  }

 private:
  xcb_keycode_t code(std::uint32_t sym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms_, sym);
    const xcb_keycode_t k = codes ? codes[0] : 0;
    std::free(codes);
    return k;
  }
  void fake(std::uint8_t type, std::uint8_t detail) {
    xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  void send(std::uint8_t type, std::initializer_list<std::uint32_t> syms) {
    for (std::uint32_t s : syms) fake(type, code(s));
    xcb_flush(c_);
  }

  xcb_connection_t* c_;
  xcb_key_symbols_t* syms_;
};

}  // namespace vd::bench
