// Typing text through XTEST. A character is typed by the key that gives it
// in the current layout and group, with Shift and AltGr held as its level
// needs; one the layout lacks goes on a spare keycode (one with no keysyms)
// mapped to that character's keysym for the while.
//
// X clients read a key's meaning when they handle its event, from the
// mapping they fetch after a mapping change, which is the server's mapping
// of that later moment. So a spare keeps its keysym until every key typed
// on it has been read: spares are reused least recently used first, one
// that was typed on is remapped only after a pause, and all of them get
// their old keysyms back only after the expansion and a settle
// (restoreKeys(), which the caller times).
//
// Spares are written through XKB in one request per chunk: every mapping
// change makes each client reload its whole keymap, and a client busy
// reloading falls behind the keys we type.
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
// xkb.h names a struct member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>

#include "core/text/UnicodeText.h"
#include "platform/x11/X11KeySynth.h"
#include "platform/x11/XcbReply.h"

namespace vd {
namespace {

// How long a target is given to read the keys typed on a spare before the
// spare is remapped in the middle of an expansion.
constexpr auto kRemapPause = std::chrono::milliseconds(40);

xcb_keysym_t keysymFor(KeyStroke::Key k) {
  switch (k) {
    case KeyStroke::Key::backSpace: return XK_BackSpace;
    case KeyStroke::Key::returnKey: return XK_Return;
    case KeyStroke::Key::left: return XK_Left;
    case KeyStroke::Key::tab: return XK_Tab;
  }
  return XK_BackSpace;
}

// Layouts name most characters by their older keysyms (Cyrillic_zhe, not
// U+0436), so those are looked for first.
xcb_keysym_t layoutKeysymFor(char32_t cp) {
  const xkb_keysym_t ks = xkb_utf32_to_keysym(cp);
  return ks ? ks : xcb_keysym_t(0x1000000 + cp);
}

// What a spare key is mapped to: the character's Unicode keysym, except for
// the controls, whose keysyms are keys (Tab, Return, BackSpace).
xcb_keysym_t spareKeysymFor(char32_t cp) {
  if (cp < 0x20 || cp == 0x7f) return layoutKeysymFor(cp);
  return xcb_keysym_t(0x1000000 + cp);
}

// A key to press and the modifier keys to hold around it.
struct Press {
  xcb_keycode_t key = 0;
  bool shift = false, level3 = false;
};

}  // namespace

struct X11KeySynth::Typing {
  bool xkbReady = false;
  std::int32_t device = -1;
  xkb_context* ctx = nullptr;

  std::vector<xcb_keycode_t> spares;             // found while none of them is mapped by us
  std::map<xcb_keycode_t, std::vector<std::uint8_t>> original;  // their XKB symbol maps then
  std::map<xcb_keycode_t, xcb_keysym_t> holds;   // spare -> keysym it holds now (0: none)
  std::map<xcb_keycode_t, std::uint64_t> used;   // spare -> tick of its last press
  std::map<xcb_keycode_t, bool> typedOn;         // pressed since the last pause
  std::uint64_t tick = 0;

  ~Typing() {
    if (ctx) xkb_context_unref(ctx);
  }
};

namespace {

// The layout as it stands when an expansion starts.
class Layout {
 public:
  Layout(xcb_connection_t* c, xkb_context* ctx, std::int32_t device) {
    keymap_ = xkb_x11_keymap_new_from_device(ctx, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap_) return;
    xkb_state* now = xkb_x11_state_new_from_device(keymap_, c, device);
    if (now) {
      group_ = xkb_state_serialize_layout(now, XKB_STATE_LAYOUT_EFFECTIVE);
      locked_ = xkb_state_serialize_mods(now, XKB_STATE_MODS_LOCKED);
      xkb_state_unref(now);
    }
    scratch_ = xkb_state_new(keymap_);
    shiftKey_ = levelZeroKey(XK_Shift_L);
    if (!shiftKey_) shiftKey_ = levelZeroKey(XK_Shift_R);
    level3Key_ = levelZeroKey(XK_ISO_Level3_Shift);
    shiftMask_ = effectOf(shiftKey_);
    level3Mask_ = effectOf(level3Key_);
  }
  ~Layout() {
    if (scratch_) xkb_state_unref(scratch_);
    if (keymap_) xkb_keymap_unref(keymap_);
  }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  bool ok() const { return keymap_ && scratch_; }
  xcb_keycode_t shiftKey() const { return shiftKey_; }
  xcb_keycode_t level3Key() const { return level3Key_; }

  // How to type `ks` here and now, if the layout has it.
  std::optional<Press> find(xcb_keysym_t ks, const std::map<xcb_keycode_t, xcb_keysym_t>& spares) {
    if (auto it = cache_.find(ks); it != cache_.end()) return it->second;
    std::optional<Press> best;
    int bestCost = 99;
    const xkb_keycode_t lo = xkb_keymap_min_keycode(keymap_), hi = xkb_keymap_max_keycode(keymap_);
    for (xkb_keycode_t kc = lo; kc <= hi && kc < 256; ++kc) {
      // Our spares are remapped behind the layout's back.
      if (spares.count(xcb_keycode_t(kc))) continue;
      const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, kc, group_);
      for (xkb_level_index_t lvl = 0; lvl < levels; ++lvl) {
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap_, kc, group_, lvl, &syms) != 1 || syms[0] != ks)
          continue;
        for (int combo = 0; combo < 4; ++combo) {
          const bool shift = combo & 1, level3 = combo & 2;
          if ((shift && !shiftKey_) || (level3 && !level3Key_)) continue;
          const int cost = int(shift) + int(level3) * 2;
          if (cost >= bestCost) continue;
          const xkb_mod_mask_t held = (shift ? shiftMask_ : 0) | (level3 ? level3Mask_ : 0);
          // Checked against the locks in effect: Caps Lock turns a level
          // around, and then another combination gives the character.
          xkb_state_update_mask(scratch_, held, 0, locked_, 0, 0, group_);
          if (xkb_state_key_get_one_sym(scratch_, kc) != ks) continue;
          best = Press{xcb_keycode_t(kc), shift, level3};
          bestCost = cost;
        }
      }
    }
    cache_.emplace(ks, best);
    return best;
  }

 private:
  xcb_keycode_t levelZeroKey(xkb_keysym_t ks) {
    const xkb_keycode_t lo = xkb_keymap_min_keycode(keymap_), hi = xkb_keymap_max_keycode(keymap_);
    for (xkb_keycode_t kc = lo; kc <= hi && kc < 256; ++kc) {
      const xkb_keysym_t* syms = nullptr;
      if (xkb_keymap_key_get_syms_by_level(keymap_, kc, 0, 0, &syms) >= 1 && syms[0] == ks)
        return xcb_keycode_t(kc);
    }
    return 0;
  }
  xkb_mod_mask_t effectOf(xcb_keycode_t kc) {
    if (!kc) return 0;
    xkb_state* s = xkb_state_new(keymap_);
    if (!s) return 0;
    xkb_state_update_key(s, kc, XKB_KEY_DOWN);
    const xkb_mod_mask_t m = xkb_state_serialize_mods(s, XKB_STATE_MODS_DEPRESSED);
    xkb_state_unref(s);
    return m;
  }

  xkb_keymap* keymap_ = nullptr;
  xkb_state* scratch_ = nullptr;
  xkb_layout_index_t group_ = 0;
  xkb_mod_mask_t locked_ = 0;
  xcb_keycode_t shiftKey_ = 0, level3Key_ = 0;
  xkb_mod_mask_t shiftMask_ = 0, level3Mask_ = 0;
  std::unordered_map<xcb_keysym_t, std::optional<Press>> cache_;
};

// XKB symbol maps of a run of keycodes, one packed entry each (a key type
// index per group, group count, width, then the keysyms), as the server
// sends and takes them.
struct SymMaps {
  xcb_keycode_t minKey = 0, maxKey = 0;
  std::map<xcb_keycode_t, std::vector<std::uint8_t>> byKey;
};

std::optional<SymMaps> readSyms(xcb_connection_t* c, std::int32_t device, xcb_keycode_t first,
                                int count) {
  auto r = xcbReply(xcb_xkb_get_map_reply(
      c,
      xcb_xkb_get_map(c, uint16_t(device), 0, XCB_XKB_MAP_PART_KEY_SYMS, 0, 0, first, uint8_t(count),
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
      nullptr));
  if (!r || !(r->present & XCB_XKB_MAP_PART_KEY_SYMS)) return std::nullopt;
  SymMaps out;
  out.minKey = r->minKeyCode;
  out.maxKey = r->maxKeyCode;
  const auto* p = static_cast<const std::uint8_t*>(xcb_xkb_get_map_map(r.get()));
  const auto* end = reinterpret_cast<const std::uint8_t*>(r.get()) + 32 + std::size_t(r->length) * 4;
  for (int i = 0; i < r->nKeySyms; ++i) {
    if (p + 8 > end) return std::nullopt;
    std::uint16_t nSyms = 0;
    std::memcpy(&nSyms, p + 6, 2);
    const std::size_t size = 8 + std::size_t(nSyms) * 4;
    if (p + size > end) return std::nullopt;
    out.byKey[xcb_keycode_t(r->firstKeySym + i)] = std::vector<std::uint8_t>(p, p + size);
    p += size;
  }
  return out;
}

// One keysym on one level of one group.
std::vector<std::uint8_t> oneSym(xcb_keysym_t ks) {
  std::vector<std::uint8_t> e(12, 0);
  e[4] = 1;  // one group
  e[5] = 1;  // width
  const std::uint16_t n = 1;
  std::memcpy(e.data() + 6, &n, 2);
  std::memcpy(e.data() + 8, &ks, 4);
  return e;  // key type 0: ONE_LEVEL, so Shift and the locks give the same keysym
}

// Keycodes that XKB gives no keysym at all: keys the layout does not use.
std::vector<xcb_keycode_t> findSpares(xcb_connection_t* c, std::int32_t device,
                                      std::map<xcb_keycode_t, std::vector<std::uint8_t>>& original) {
  std::vector<xcb_keycode_t> out;
  const xcb_setup_t* setup = xcb_get_setup(c);
  auto maps = readSyms(c, device, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1);
  if (!maps) return out;
  // From the top: the highest keycodes are the least likely to be wired to
  // a key someone presses.
  for (auto it = maps->byKey.rbegin(); it != maps->byKey.rend(); ++it) {
    std::uint16_t nSyms = 0;
    std::memcpy(&nSyms, it->second.data() + 6, 2);
    if (nSyms != 0) continue;
    out.push_back(it->first);
    original[it->first] = it->second;
  }
  return out;
}

void roundTrip(xcb_connection_t* c) {
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Writes what the spares should hold in one request over the keycodes from
// the lowest changed spare to the highest; the keys between them are
// written back as the server has them now.
void writeSpares(xcb_connection_t* c, std::int32_t device,
                 const std::map<xcb_keycode_t, xcb_keysym_t>& holds,
                 const std::map<xcb_keycode_t, std::vector<std::uint8_t>>& original,
                 const std::vector<xcb_keycode_t>& changed) {
  if (changed.empty()) return;
  const auto [lo, hi] = std::minmax_element(changed.begin(), changed.end());
  const int count = *hi - *lo + 1;
  auto now = readSyms(c, device, *lo, count);
  if (!now) return;
  std::vector<std::uint8_t> values;
  int totalSyms = 0;
  for (int kc = *lo; kc <= *hi; ++kc) {
    std::vector<std::uint8_t> e;
    if (auto h = holds.find(xcb_keycode_t(kc)); h != holds.end()) {
      e = h->second ? oneSym(h->second) : original.at(xcb_keycode_t(kc));
    } else {
      e = now->byKey[xcb_keycode_t(kc)];
    }
    if (e.size() < 8) return;
    std::uint16_t nSyms = 0;
    std::memcpy(&nSyms, e.data() + 6, 2);
    totalSyms += nSyms;
    values.insert(values.end(), e.begin(), e.end());
  }
  xcb_xkb_set_map(c, uint16_t(device), XCB_XKB_MAP_PART_KEY_SYMS, 0, now->minKey, now->maxKey, 0, 0,
                  *lo, uint8_t(count), uint16_t(totalSyms), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  0, 0, values.data());
}

}  // namespace

bool X11KeySynth::type(const std::vector<KeyStroke>& strokes, const KeyPosted& posted) {
  if (!available()) return false;
  if (!typing_) typing_ = std::make_shared<Typing>();
  Typing& t = *typing_;
  if (!t.xkbReady) {
    if (!xkb_x11_setup_xkb_extension(conn_, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                     XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                     nullptr))
      return false;
    t.device = xkb_x11_get_core_keyboard_device_id(conn_);
    t.ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (t.device < 0 || !t.ctx) return false;
    t.xkbReady = true;
  }
  if (t.holds.empty()) {
    t.original.clear();
    t.spares = findSpares(conn_, t.device, t.original);
    for (xcb_keycode_t kc : t.spares) t.holds[kc] = 0;
    t.used.clear();
    t.typedOn.clear();
  }
  Layout layout(conn_, t.ctx, t.device);
  if (!layout.ok()) return false;

  auto fake = [&](bool down, xcb_keycode_t kc) {
    if (posted) posted(kc, down);
    xcb_test_fake_input(conn_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, kc, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
  };
  auto press = [&](const Press& p) {
    if (p.shift) fake(true, layout.shiftKey());
    if (p.level3) fake(true, layout.level3Key());
    fake(true, p.key);
    fake(false, p.key);
    if (p.level3) fake(false, layout.level3Key());
    if (p.shift) fake(false, layout.shiftKey());
  };

  // Keys waiting to be posted, and the spares they need remapped first.
  std::vector<Press> batch;
  std::vector<xcb_keycode_t> remaps;
  std::map<xcb_keycode_t, bool> inBatch;
  auto flush = [&] {
    if (!remaps.empty()) writeSpares(conn_, t.device, t.holds, t.original, remaps);
    for (const Press& p : batch) press(p);
    for (const auto& [kc, on] : inBatch) t.typedOn[kc] = true;
    batch.clear();
    remaps.clear();
    inBatch.clear();
  };

  // A spare that holds `ks`, or one remapped to it.
  auto spareFor = [&](xcb_keysym_t ks) -> std::optional<xcb_keycode_t> {
    for (const auto& [kc, held] : t.holds)
      if (held == ks) return kc;
    if (t.spares.empty()) return std::nullopt;
    // An unmapped spare first, else the one pressed longest ago that this
    // batch does not use.
    std::optional<xcb_keycode_t> pick;
    for (xcb_keycode_t kc : t.spares) {
      if (inBatch.count(kc)) continue;
      if (!pick || (t.holds[kc] == 0 && t.holds[*pick] != 0) ||
          ((t.holds[kc] == 0) == (t.holds[*pick] == 0) && t.used[kc] < t.used[*pick]))
        pick = kc;
    }
    if (!pick) {
      // Every spare is taken by this batch: type it, then start another.
      flush();
      return std::nullopt;
    }
    if (t.typedOn[*pick]) {
      // Keys typed on it may not have been read yet.
      flush();
      roundTrip(conn_);
      std::this_thread::sleep_for(kRemapPause);
      t.typedOn.clear();
    }
    t.holds[*pick] = ks;
    remaps.push_back(*pick);
    return pick;
  };

  auto typeKeysym = [&](xcb_keysym_t ks, xcb_keysym_t spareKs) {
    for (xcb_keysym_t candidate : {ks, spareKs}) {
      if (auto p = layout.find(candidate, t.holds)) {
        batch.push_back(*p);
        return;
      }
    }
    std::optional<xcb_keycode_t> kc = spareFor(spareKs);
    if (!kc) kc = spareFor(spareKs);  // after a full batch went out
    if (!kc) return;             // no spare keys at all: the character is skipped
    t.used[*kc] = ++t.tick;
    inBatch[*kc] = true;
    batch.push_back(Press{*kc, false, false});
  };

  for (const KeyStroke& s : strokes) {
    if (s.kind == KeyStroke::Kind::key) {
      for (int i = 0; i < s.count; ++i) typeKeysym(keysymFor(s.key), keysymFor(s.key));
      continue;
    }
    if (!UnicodeText::isValidUtf8(s.text)) continue;
    for (std::size_t pos = 0; pos < s.text.size();) {
      const char32_t cp = UnicodeText::decode(s.text, pos);
      typeKeysym(layoutKeysymFor(cp), spareKeysymFor(cp));
    }
    // A chunk ends here: its spares are written in one go before its keys.
    flush();
  }
  flush();
  roundTrip(conn_);
  return !xcb_connection_has_error(conn_);
}

void X11KeySynth::restoreKeys() {
  if (!typing_ || !conn_ || xcb_connection_has_error(conn_)) return;
  Typing& t = *typing_;
  std::vector<xcb_keycode_t> changed;
  for (auto& [kc, held] : t.holds)
    if (held != 0) {
      held = 0;
      changed.push_back(kc);
    }
  if (!changed.empty()) {
    writeSpares(conn_, t.device, t.holds, t.original, changed);
    roundTrip(conn_);
  }
  t.holds.clear();
  t.used.clear();
  t.typedOn.clear();
}

}  // namespace vd
