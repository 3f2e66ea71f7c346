// The display's drawing preferences on the real server: a compositor
// coming and going, and a settings daemon's animation switch.
#include <gtest/gtest.h>

#include <QProcess>

#include "platform/x11/X11DisplayPrefs.h"
#include "platform/x11/X11Screens.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::spinFor;

TEST(X11DisplayPrefs, ReadsAnIntegerSettingOfEitherByteOrder) {
  // One integer "Gtk/EnableAnimations" = 0, then a string and a colour.
  auto make = [](bool big) {
    std::vector<std::uint8_t> b;
    auto c32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (big ? 24 - 8 * i : 8 * i)));
    };
    auto c16 = [&](std::uint16_t v) {
      b.push_back(std::uint8_t(big ? v >> 8 : v));
      b.push_back(std::uint8_t(big ? v : v >> 8));
    };
    auto name = [&](const std::string& n) {
      c16(std::uint16_t(n.size()));
      b.insert(b.end(), n.begin(), n.end());
      while (b.size() % 4) b.push_back(0);
      c32(7);  // serial
    };
    b = {std::uint8_t(big ? 1 : 0), 0, 0, 0};
    c32(1);
    c32(3);
    b.push_back(1), b.push_back(0), name("Net/ThemeName"), c32(5);
    for (char ch : std::string("Adwai")) b.push_back(std::uint8_t(ch));
    while (b.size() % 4) b.push_back(0);
    b.push_back(2), b.push_back(0), name("Gtk/Colour"), c16(1), c16(2), c16(3), c16(4);
    b.push_back(0), b.push_back(0), name("Gtk/EnableAnimations"), c32(0);
    return b;
  };
  for (bool big : {false, true}) {
    EXPECT_EQ(X11DisplayPrefs::intSetting(make(big), "Gtk/EnableAnimations"), 0) << big;
    EXPECT_EQ(X11DisplayPrefs::intSetting(make(big), "Gtk/Missing"), std::nullopt) << big;
    EXPECT_EQ(X11DisplayPrefs::intSetting(make(big), "Net/ThemeName"), std::nullopt) << big;
  }
  // Cut short anywhere: nothing, and no read past the end.
  const auto whole = make(false);
  for (std::size_t n = 0; n < whole.size(); ++n)
    EXPECT_EQ(X11DisplayPrefs::intSetting({whole.begin(), whole.begin() + long(n)}, "Gtk/EnableAnimations"),
              std::nullopt)
        << n;
}

TEST(X11DisplayPrefs, FollowsTheCompositorAndTheSettingsDaemon) {
  X11DisplayPrefs prefs;
  int changes = 0;
  auto sub = prefs.subscribeChange([&] { ++changes; });
  EXPECT_FALSE(prefs.compositing());
  EXPECT_TRUE(prefs.reduceTransparency());
  EXPECT_FALSE(prefs.reduceMotion());

  {
    QProcess compositor;
    compositor.start("xcompmgr", {});
    ASSERT_TRUE(compositor.waitForStarted(5000));
    EXPECT_TRUE(spinFor([&] { return prefs.compositing(); }));
    EXPECT_FALSE(prefs.reduceTransparency());
    compositor.terminate();
    compositor.waitForFinished(3000);
    EXPECT_TRUE(spinFor([&] { return !prefs.compositing(); }));
  }
  {
    QProcess daemon;
    daemon.start(QStringLiteral(VD_BINARY_DIR "/tools/vd-xsettings-owner"), {"0"});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(spinFor([&] { return daemon.canReadLine(); }));
    EXPECT_TRUE(spinFor([&] { return prefs.reduceMotion(); }));
    daemon.readAll();
    daemon.write("set 1\n");
    EXPECT_TRUE(spinFor([&] { return !prefs.reduceMotion(); }));
    daemon.write("set 0\n");
    EXPECT_TRUE(spinFor([&] { return prefs.reduceMotion(); }));
    // The daemon going away takes its settings along.
    daemon.write("quit\n");
    daemon.waitForFinished(3000);
    EXPECT_TRUE(spinFor([&] { return !prefs.reduceMotion(); }));
  }
  EXPECT_GE(changes, 6);
}

TEST(X11Screens, TheScreenItsWorkAreaAndThePointer) {
  X11Screens screens;
  const auto list = screens.screens();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].frame, (ScreenRect{0, 0, 1920, 1080}));
  EXPECT_TRUE(list[0].main);
  ASSERT_TRUE(test::run("xdotool", {"mousemove", "123", "456"}));
  EXPECT_TRUE(spinFor([&] { return screens.pointer() == ScreenPoint{123, 456}; }));
}

}  // namespace
}  // namespace vd
