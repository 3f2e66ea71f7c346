// The round menu's rules: sectors, the centre's clamp, keys and chips.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/round/RoundRules.h"
#include "app/round/RoundTab.h"
#include "core/shortcuts/ShortcutText.h"

namespace vd {
namespace {

using namespace RoundRules;

TEST(RoundRules, SectorsClockwiseFromTheTopWithTheRingBounds) {
  const double d = 100, s = std::sin(std::numbers::pi / 8) * d, c = std::cos(std::numbers::pi / 8) * d;
  struct Case {
    double dx, dy;
    std::optional<int> sector;
  } cases[] = {
      {0, d, 0},    {d, 0, 2},   {0, -d, 4},    {-d, 0, 6},  {d, d, 2 - 1},  {d, -d, 3},   {-d, -d, 5}, {-d, d, 7},
      {s, c, 1},    // 22.5° right of up is already the next sector
      {-s, c, 0},   // 22.5° left of up is still the top one
      {1, 50, 0},   {-1, 50, 0},  // either side of straight up
      {0, 46, 0},   {0, 178, 0}, {178, 0, 2}, {0, -46, 4},  // on the ring's edges
      {0, 45, std::nullopt}, {0, 179, std::nullopt}, {0, 0, std::nullopt}, {-179, 0, std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(sector(k.dx, k.dy), k.sector) << k.dx << ", " << k.dy;
}

TEST(RoundRules, TheCentreKeepsTheWindowOnTheScreenAndBelowItsTop) {
  const ScreenRect screen{1920, 0, 1280, 1024};  // a second monitor right of the first
  struct Case {
    ScreenPoint pointer, centre;
  } cases[] = {
      {{2500, 500}, {2500, 500}},       // in the middle: unmoved
      {{1920, 0}, {2118, 228}},         // top left
      {{3199, 0}, {3002, 228}},         // top right
      {{1920, 1023}, {2118, 826}},      // bottom left
      {{3199, 1023}, {3002, 826}},      // bottom right
      {{2500, 100}, {2500, 228}},       // near the top: 228 below it
      {{2500, 900}, {2500, 826}},       // near the bottom: 198 above it
  };
  for (const Case& k : cases) {
    EXPECT_EQ(centre(k.pointer, screen), k.centre) << k.pointer.x << "," << k.pointer.y;
    const ScreenRect f = frame(centre(k.pointer, screen));
    EXPECT_TRUE(f.x >= screen.x && f.right() <= screen.right() && f.y >= screen.y + 30 && f.bottom() <= screen.bottom());
  }
  EXPECT_EQ(inside(frame({500, 500})), (ScreenRect{358, 358, 284, 284}));
}

TEST(RoundRules, TheScreenUnderThePointerElseTheMainOne) {
  ScreenInfo left, right;
  left.frame = {0, 0, 1920, 1080};
  right.frame = {1920, 0, 1920, 1080};
  right.main = true;
  EXPECT_EQ(screenFor(ScreenPoint{100, 100}, {left, right}), left);
  EXPECT_EQ(screenFor(ScreenPoint{1920, 100}, {left, right}), right);
  EXPECT_EQ(screenFor(ScreenPoint{5000, 100}, {left, right}), right);
  EXPECT_EQ(screenFor(std::nullopt, {left, right}), right);
  EXPECT_EQ(screenFor(ScreenPoint{5000, 100}, {left}), std::nullopt);
  EXPECT_EQ(screenFor(ScreenPoint{100, 100}, {}), std::nullopt);
}

TEST(RoundRules, KeysReadAtTheirShiftLevelWhateverElseIsHeld) {
  using K = KeyAction::Kind;
  const std::uint32_t superShift = Shortcut::Super | Shortcut::Shift;
  struct Case {
    std::uint32_t keysym, modifiers;
    KeyAction action;
  } cases[] = {
      {0xff1b, 0, {K::close, 0}},
      {0xff1b, superShift, {K::close, 0}},
      {0xff09, 0, {K::nextTab, 0}},
      {0xfe20, Shortcut::Shift, {K::nextTab, 0}},  // Shift+Tab
      {'1', 0, {K::choose, 0}},
      {'3', Shortcut::Super | Shortcut::Ctrl | Shortcut::Alt, {K::choose, 2}},
      {'8', 0, {K::choose, 7}},
      {0xffb1, 0, {K::choose, 0}},  // keypad 1 with NumLock
      {0xffb8, 0, {K::choose, 7}},
      {'0', 0, {}},
      {'9', 0, {}},
      {0xffb9, 0, {}},
      {0xff9c, 0, {}},  // keypad 1 without NumLock: End
      {'!', Shortcut::Shift, {}},  // Shift+1 reads as "!"
      {'a', 0, {}},
      {0, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(key({c.keysym, c.modifiers, ""}), c.action) << std::hex << c.keysym;
}

TEST(RoundRules, TabsCycleInTheirOrderAndAreMadeFromTheirTitles) {
  EXPECT_EQ(RoundTabs::next(RoundTab::recent), RoundTab::pinned);
  EXPECT_EQ(RoundTabs::next(RoundTab::pinned), RoundTab::snippets);
  EXPECT_EQ(RoundTabs::next(RoundTab::snippets), RoundTab::recent);
  for (RoundTab t : RoundTabs::all) EXPECT_EQ(RoundTabs::fromTitle(RoundTabs::title(t)), t);
  EXPECT_EQ(RoundTabs::fromTitle("recent"), std::nullopt);
}

ClipRecord clip(ClipKind kind, std::string text, std::string meta = "") {
  ClipRecord r;
  r.id = 5;
  r.kind = kind;
  r.text = std::move(text);
  r.meta = std::move(meta);
  r.created = 1000;
  return r;
}

TEST(RoundRules, ClipChipsByKind) {
  ClipRecord secret = clip(ClipKind::text, "hunter2hunter2", "Password");
  secret.secret = true;
  ClipRecord named = clip(ClipKind::url, "https://example.org", "example.org");
  named.sourceName = "Firefox";
  ClipRecord unnamed = clip(ClipKind::code, "int x;");
  unnamed.sourceName = "";
  struct Case {
    ClipRecord clip;
    std::string title, meta, symbol, tint;
  } cases[] = {
      {secret, "Secret", "Hidden", "lock.fill", "red"},
      {clip(ClipKind::file, "/home/u/a.pdf\n/home/u/b.pdf", "2 files"), "2 files", "File · now", "doc", "orange"},
      {clip(ClipKind::image, "", "PNG image, 40 × 30"), "Image", "Image · now", "photo", "pink"},
      {named, "https://example.org", "Link · Firefox · now", "link", "blue"},
      {unnamed, "int x;", "Code · now", "chevron.left.forwardslash.chevron.right", "indigo"},
      {clip(ClipKind::richText, "  rich\n", ""), "rich", "Rich text · now", "textformat", "#80828c"},
      {clip(ClipKind::color, "#FF0000"), "#FF0000", "Color · now", "eyedropper.halffull", "teal"},
      {clip(ClipKind::json, "{}"), "{}", "JSON · now", "curlybraces", "indigo"},
      {clip(ClipKind::text, "\n\t one\ntwo\n\nthree \n"), "one two  three", "Text · now", "text.alignleft", "#80828c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(title(c.clip), c.title);
    EXPECT_EQ(meta(c.clip, 1010), c.meta);
    EXPECT_EQ(symbol(c.clip), c.symbol);
    EXPECT_EQ(tint(c.clip), c.tint);
  }
  EXPECT_EQ(meta(clip(ClipKind::text, "x"), 1000 + 7200), "Text · 2h");
}

TEST(RoundRules, LongTextsAreCutToSixtyCharacters) {
  const std::string e = "\xC3\xA9";             // é, two bytes
  const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";  // one flag, two code points
  std::string big(8 << 20, 'x');
  EXPECT_EQ(title(clip(ClipKind::text, big)), std::string(60, 'x'));
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += e;
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += e;
  EXPECT_EQ(title(clip(ClipKind::text, accents)), sixty);
  std::string flags;
  for (int i = 0; i < 61; ++i) flags += flag;
  EXPECT_EQ(title(clip(ClipKind::text, flags)), flags.substr(0, 60 * flag.size()));
  // Line breaks count once they are blanks.
  EXPECT_EQ(title(clip(ClipKind::text, std::string(59, 'a') + "\r\nb")), std::string(59, 'a') + "\r");
}

TEST(RoundRules, AtMostEightChipsNumberedBySlot) {
  std::vector<ClipRecord> many(11, clip(ClipKind::text, "t"));
  const auto items = clipItems(many, 1000);
  ASSERT_EQ(items.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(items[std::size_t(i)].id, i);
    EXPECT_TRUE(items[std::size_t(i)].clip && !items[std::size_t(i)].snippet);
  }
  std::vector<Snippet> snippets;
  for (int i = 0; i < 9; ++i) snippets.push_back({i + 1, "t" + std::to_string(i), std::string(80, 'L'), "body"});
  const auto chips = snippetItems(snippets);
  ASSERT_EQ(chips.size(), 8u);
  EXPECT_EQ(chips[3], (RoundItem{3, std::string(80, 'L'), "Snippet", "text.badge.plus", "purple", std::nullopt, snippets[3]}));
}

}  // namespace
}  // namespace vd
