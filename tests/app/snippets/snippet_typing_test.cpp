#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "app/snippets/SnippetKeys.h"
#include "app/snippets/SnippetTyping.h"

namespace vd {
namespace {

using K = KeyStroke::Key;
KeyStroke C(std::string s) { return KeyStroke::chars(std::move(s)); }
KeyStroke P(K k, int n = 1) { return KeyStroke::press(k, n); }

struct TypingCase {
  const char* name;
  std::size_t deleting;
  std::string text, then;
  std::int64_t caret;
  std::vector<KeyStroke> want;
};

const std::string thumbs = "\U0001F44D\U0001F3FD";  // two code points, four UTF-16 units

TEST(SnippetTyping, Strokes) {
  const std::string a45(45, 'a');
  const std::vector<TypingCase> cases = {
      {"45 plain characters in runs of 20", 4, a45, " ", 0,
       {P(K::backSpace, 4), C(std::string(20, 'a')), C(std::string(20, 'a')), C(std::string(5, 'a')), C(" ")}},
      {"line feed is Return", 2, "a\nb", " ", 0, {P(K::backSpace, 2), C("a"), P(K::returnKey), C("b"), C(" ")}},
      {"lone carriage return is Return", 0, "a\rb", "", 0, {C("a"), P(K::returnKey), C("b")}},
      {"CR LF is one character, typed as text", 0, "a\r\nb", "", 0, {C("a\r\nb")}},
      {"tab terminator is the Tab key", 3, "x", "\t", 0, {P(K::backSpace, 3), C("x"), P(K::tab)}},
      {"caret mark moves left, terminator dropped", 3, "abcd", " ", 1, {P(K::backSpace, 3), C("abcd"), P(K::left, 1)}},
      {"a run ends once it reaches 20 units", 0, std::string(18, 'a') + thumbs + "b", "", 0,
       {C(std::string(18, 'a') + thumbs), C("b")}},
      {"empty body", 2, "", " ", 0, {P(K::backSpace, 2), C(" ")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SnippetTyping::strokes(c.deleting, c.text, c.then, c.caret), c.want);
  }
}

TEST(SnippetKeys, Table) {
  struct Case {
    std::uint32_t keysym;
    std::string text;
    SnippetKey want;
  };
  const std::vector<Case> cases = {
      {XK_Return, "\r", SnippetKey::resetKey()},     {XK_KP_Enter, "\r", SnippetKey::resetKey()},
      {XK_Escape, "\x1b", SnippetKey::resetKey()},   {XK_Home, "", SnippetKey::resetKey()},
      {XK_Page_Up, "", SnippetKey::resetKey()},      {XK_Page_Down, "", SnippetKey::resetKey()},
      {XK_Delete, "\x7f", SnippetKey::resetKey()},   {XK_F2, "", SnippetKey::resetKey()},
      {XK_F4, "", SnippetKey::resetKey()},           {XK_End, "", SnippetKey::resetKey()},
      {XK_Left, "", SnippetKey::resetKey()},         {XK_Up, "", SnippetKey::resetKey()},
      {XK_Right, "", SnippetKey::resetKey()},        {XK_Down, "", SnippetKey::resetKey()},
      {XK_Tab, "\t", SnippetKey::boundaryOf("\t")},  {XK_ISO_Left_Tab, "", SnippetKey::boundaryOf("\t")},
      {XK_space, " ", SnippetKey::boundaryOf(" ")},  {XK_BackSpace, "\b", SnippetKey::backspaceKey()},
      {XK_a, "a", SnippetKey::typed("a")},           {0x6c6, "\u0436", SnippetKey::typed("\u0436")},
      {XK_F5, "", SnippetKey::resetKey()},           {XK_Insert, "", SnippetKey::resetKey()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keysym);
    EXPECT_EQ(SnippetKeys::keyFor(c.keysym, c.text), c.want);
  }
}

}  // namespace
}  // namespace vd
