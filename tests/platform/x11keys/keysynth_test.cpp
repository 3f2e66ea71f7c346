// XTest keystrokes and the modifier state against a real X server, with a
// real text client focused through the window manager.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "platform/x11/X11KeySynth.h"
#include "platform/x11/X11Trust.h"
#include "support/PasteProbe.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

void run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(program, args);
  ASSERT_TRUE(p.waitForStarted(5000)) << program.toStdString();
  if (!input.isNull()) p.write(input);
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(10000)) << program.toStdString();
}

void copyWithXclip(const QByteArray& text) { ASSERT_TRUE(test::xclipCopy(text)); }

TEST(X11KeySynth, PastesIntoTheFocusedClient) {
  X11KeySynth keys;
  ASSERT_TRUE(keys.available());
  test::PasteProbe probe;
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.focus());
  copyWithXclip("pasted by xtest");
  ASSERT_TRUE(keys.postPaste());
  EXPECT_EQ(probe.waitText("pasted by xtest").toStdString(), "pasted by xtest");
  EXPECT_EQ(keys.modifiers(), 0u) << "the synthetic Ctrl must be released again";
}

TEST(X11KeySynth, ReportsHeldModifiersByTheirLinuxNames) {
  X11KeySynth keys;
  ASSERT_TRUE(keys.available());
  struct Case {
    const char* key;
    uint32_t bit;
  };
  for (const Case& c : {Case{"shift", KeySynth::Shift}, Case{"super", KeySynth::Super},
                        Case{"alt", KeySynth::Alt}, Case{"ctrl", KeySynth::Ctrl}}) {
    run("xdotool", {"keydown", c.key});
    EXPECT_EQ(keys.modifiers(), c.bit) << c.key;
    run("xdotool", {"keyup", c.key});
    EXPECT_EQ(keys.modifiers(), 0u) << c.key;
  }
}

TEST(X11KeySynth, LeavesACtrlTheUserHoldsDown) {
  X11KeySynth keys;
  test::PasteProbe probe;
  ASSERT_TRUE(probe.focus());
  copyWithXclip("held");
  run("xdotool", {"keydown", "ctrl"});
  EXPECT_TRUE(keys.postPaste());
  EXPECT_EQ(probe.waitText("held").toStdString(), "held");
  EXPECT_EQ(keys.modifiers(), uint32_t(KeySynth::Ctrl));
  run("xdotool", {"keyup", "ctrl"});
}

TEST(X11KeySynth, TheFrontApplicationsClassChoosesTheKeys) {
  X11KeySynth keys;
  ASSERT_TRUE(keys.available());
  struct Case {
    const char* wmClass;
    const char* chord;  // what a paste sends; empty: nothing
  };
  for (const Case& c : {Case{"gnome-terminal-server,Gnome-terminal", "ctrl+shift+v"},
                        Case{"konsole,konsole", "ctrl+shift+v"},
                        Case{"urxvt,URxvt", "ctrl+alt+v"},
                        Case{"xterm,XTerm", ""},
                        Case{"gedit,Gedit", "ctrl+v"}}) {
    test::PasteProbe probe(QStringLiteral("vd-keys"), false, {QStringLiteral("--class"), QString::fromLatin1(c.wmClass),
                                                       QStringLiteral("--terminal")});
    ASSERT_TRUE(probe.focus()) << c.wmClass;
    copyWithXclip(QByteArray("pasted into ") + c.wmClass);
    EXPECT_EQ(keys.postPaste(), *c.chord != 0) << c.wmClass;
    const auto key = probe.nextKey(*c.chord ? 5000 : 500);
    EXPECT_EQ(key.value_or("").toStdString(), c.chord) << c.wmClass;
    EXPECT_EQ(keys.modifiers(), 0u) << "every synthetic modifier is released again";
  }
}

TEST(X11Trust, TrustedWithXtestAndNotWithoutADisplay) {
  X11Trust trust;
  EXPECT_TRUE(trust.accessibility());
  EXPECT_TRUE(trust.pasteboardAllowed());
  EXPECT_TRUE(trust.screenCaptureAllowed());

  X11Trust none(":4999");
  EXPECT_FALSE(none.accessibility());
  EXPECT_FALSE(none.screenCaptureAllowed());
  X11KeySynth noKeys(":4999");
  EXPECT_FALSE(noKeys.available());
  EXPECT_FALSE(noKeys.postPaste());
  EXPECT_EQ(noKeys.modifiers(), 0u);
}

}  // namespace
}  // namespace vd
