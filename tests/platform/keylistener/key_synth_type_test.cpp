#include <gtest/gtest.h>

#include <QThread>

#include "platform/x11/X11KeySynth.h"
#include "support/PasteProbe.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::run;
using test::spinFor;

std::optional<QByteArray> keymapDump() { return run("xkbcomp", {"-xkb", qgetenv("DISPLAY"), "-"}); }

// Lets the receiving client read every key before the spares are put back,
// as the typer's settle does.
void settle() { spinFor([] { return false; }, 300); }

TEST(KeySynthType, TypesLettersTheLayoutLacksLineBreaksAndMovesTheCaret) {
  ASSERT_TRUE(run("setxkbmap", {"-layout", "us"}));
  const auto before = keymapDump();
  ASSERT_TRUE(before);
  test::PasteProbe probe("vd-type-probe", true);
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.focus());

  X11KeySynth keys;
  int posted = 0;
  const std::string first = "Hi \u0151 \u0436 \U0001F44D\U0001F3FD A~";
  ASSERT_TRUE(keys.type({KeyStroke::chars(first), KeyStroke::press(KeyStroke::Key::returnKey),
                         KeyStroke::chars("xy"), KeyStroke::press(KeyStroke::Key::left)},
                        [&](std::uint32_t, bool) { ++posted; }));
  EXPECT_GT(posted, 0);
  const QString want = QString::fromUtf8(first + "\nxy");
  EXPECT_EQ(probe.waitText(want).toStdString(), want.toStdString());
  // The Left key comes after the text: read once the caret has moved.
  EXPECT_TRUE(spinFor([&] { return probe.caret() == 13; }, 10000)) << probe.caret().value_or(-1);  // before the "y"
  keys.restoreKeys();
  EXPECT_EQ(keymapDump(), before);
}

TEST(KeySynthType, BackSpaceDeletesAndManySparesAreReused) {
  ASSERT_TRUE(run("setxkbmap", {"-layout", "us"}));
  const auto before = keymapDump();
  test::PasteProbe probe("vd-type-probe");
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.focus());
  X11KeySynth keys;
  // More distinct characters outside the layout than there are spare keys.
  std::string cyrillic;
  for (char32_t cp = 0x0430; cp < 0x0430 + 32; ++cp) {
    char buf[4] = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    cyrillic.append(buf, 2);
  }
  ASSERT_TRUE(keys.type({KeyStroke::chars("abc"), KeyStroke::press(KeyStroke::Key::backSpace, 2),
                         KeyStroke::chars(cyrillic + cyrillic)},
                        {}));
  const QString want = QString::fromUtf8("a" + cyrillic + cyrillic);
  EXPECT_EQ(probe.waitText(want).toStdString(), want.toStdString());
  settle();
  keys.restoreKeys();
  EXPECT_EQ(keymapDump(), before);
}

}  // namespace
}  // namespace vd
