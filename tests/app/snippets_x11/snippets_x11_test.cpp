// Snippet expansion on a real desktop: the real key listener and typer, the
// snippets in the encrypted history, other programs' keys from xdotool, a
// Qt and a GTK text client receiving the expansion.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QProcess>
#include <QWindow>
#include <cstdlib>

#include "GtkEntry.h"
#include "app/ai/AICoordinator.h"
#include "app/model/AppCaptureSettings.h"
#include "app/model/ModelWiring.h"
#include "app/panel/PanelService.h"
#include "app/settings/Settings.h"
#include "app/snippets/ModelSnippetHost.h"
#include "app/snippets/SnippetTyper.h"
#include "core/capture/TextRules.h"
#include "core/store/ClipStore.h"
#include "platform/ClipboardWatcher.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/SecretServiceStore.h"
#include "platform/x11/TesseractRecognizer.h"
#include "platform/x11/X11KeyListener.h"
#include "platform/x11/X11KeySynth.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11Workspace.h"
#include "support/PasteProbe.h"
#include "support/TempDir.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::run;
using test::spinFor;
using test::xdotool;

const std::string kBody = "Hi \u0151 \u0436 \U0001F44D\U0001F3FD\nsee{cursor} you";
const QString kRendered = QString::fromUtf8("Hi \u0151 \u0436 \U0001F44D\U0001F3FD\nsee you");
constexpr int kCaret = 12;  // characters before " you"

std::optional<QByteArray> keymapDump() { return run("xkbcomp", {"-xkb", qgetenv("DISPLAY"), "-"}); }

// Presses a key by keycode through XTEST, whatever the layout makes of it.
void tap(std::uint32_t keycode) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_test_fake_input(c, XCB_KEY_PRESS, uint8_t(keycode), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(c, XCB_KEY_RELEASE, uint8_t(keycode), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

// No key held down anywhere, by anyone.
bool noKeyDown() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto* r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
  bool none = r != nullptr;
  for (int i = 0; r && i < 32; ++i) none = none && r->keys[i] == 0;
  std::free(r);
  xcb_disconnect(c);
  return none;
}

class SnippetDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run("setxkbmap", {"-layout", "us", "-option", ""}));
    ASSERT_TRUE(listener.start([](const KeyInput&) {}));  // the listener works here at all
    listener.stop();
    model = &wiring.makeShared();
    ASSERT_FALSE(model->storeError()) << *model->storeError();
    model->start();
    addSnippet(";sig", kBody);
    typer.start();
    ASSERT_EQ(typer.status(), SnippetTyper::Status::running);
  }
  void TearDown() override {
    watcher.setOwner(nullptr);
    run("setxkbmap", {"-layout", "us", "-option", ""});
  }

  void addSnippet(const std::string& trigger, const std::string& body) {
    model->store()->database()->save(Snippet{0, trigger, trigger, body});
    model->reload();
  }

  // Lets the typer finish: its keys come back, the spares are restored.
  void settle(int ms = 800) { spinFor([] { return false; }, ms); }

  test::TempDir data, config;
  X11Pasteboard pb;
  X11Workspace ws;
  X11Trust trust;
  QtClock clock;
  QtImageCodec codec;
  TesseractRecognizer recognizer;
  SecretServiceStore keyring;
  Settings settings{config.path()};
  AppCaptureSettings prefs{settings};
  ClipboardWatcher watcher{{pb, ws, trust, clock, codec, prefs, TextRules::standard(), {}}};
  NoPanel panel;
  AIOff ai;
  ModelWiring wiring{data.path(), keyring, watcher, pb, recognizer, clock, trust, settings, panel, ai, {}};
  AppModel* model = nullptr;

  X11KeyListener listener;
  X11KeySynth keys;
  X11Workspace typerWorkspace;
  bool panelOpen = false;
  ModelSnippetHost host{settings, [this] { return panelOpen; }};
  SnippetTyper typer{{listener, keys, trust, typerWorkspace, clock, host}};
};

TEST_F(SnippetDesktop, ExpandsIntoAQtFieldWithTheCaretAtTheMarkAndTheKeymapAsBefore) {
  const auto before = keymapDump();
  ASSERT_TRUE(before);
  test::PasteProbe probe("vd-snippet-probe", true);
  ASSERT_TRUE(probe.focus());
  ASSERT_TRUE(xdotool({"type", ";sig "}));
  EXPECT_EQ(probe.waitText(kRendered).toStdString(), kRendered.toStdString());
  settle();
  EXPECT_EQ(probe.caret(), kCaret);
  EXPECT_EQ(keymapDump(), before);
  EXPECT_TRUE(noKeyDown());
  // xdotool's five keys moved the serial; none of the typer's own did.
  EXPECT_EQ(typer.keySerial(), 5u);
}

TEST_F(SnippetDesktop, ExpandsIntoAGtkEntry) {
  addSnippet(";g", "\u0151\u0436\U0001F44D\U0001F3FD x{cursor}y");
  const auto before = keymapDump();
  test::GtkEntry entry;
  ASSERT_TRUE(entry.ok());
  ASSERT_TRUE(entry.focus());
  ASSERT_TRUE(xdotool({"type", ";g "}));
  const QString want = QString::fromUtf8("\u0151\u0436\U0001F44D\U0001F3FD xy");
  EXPECT_EQ(entry.waitText(want).toStdString(), want.toStdString());
  settle();
  EXPECT_EQ(entry.caret(), 6);  // GTK counts code points: the emoji with its tone is two
  EXPECT_EQ(keymapDump(), before);
}

TEST_F(SnippetDesktop, NothingExpands) {
  test::PasteProbe probe("vd-snippet-probe");
  ASSERT_TRUE(probe.focus());
  const std::string ignoredID = typerWorkspace.frontmostApplication().value().bundleID.value_or("");
  ASSERT_FALSE(ignoredID.empty());
  struct Case {
    const char* name;
    QList<QStringList> xdo;
    std::function<void()> before, after;
  };
  const std::vector<Case> cases = {
      {"Return after the trigger", {{"type", ";sig"}, {"key", "Return"}, {"type", " "}}},
      {"Ctrl held", {{"keydown", "ctrl"}, {"type", ";sig "}, {"keyup", "ctrl"}}},
      {"a click between trigger and space", {{"type", ";sig"}, {"click", "1"}, {"type", " "}}},
      {"an ignored application",
       {{"type", ";sig "}},
       [&] { settings.setIgnoredApps({QString::fromStdString(ignoredID)}); },
       [&] { settings.setIgnoredApps({}); }},
      {"our panel holds the keyboard", {{"type", ";sig "}}, [&] { panelOpen = true; },
       [&] { panelOpen = false; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    probe.clear();
    if (c.before) c.before();
    for (const auto& args : c.xdo) ASSERT_TRUE(xdotool(args));
    settle(600);
    const QString now = probe.currentText().value_or("?");
    EXPECT_FALSE(now.contains("see you")) << now.toStdString();
    if (c.after) c.after();
  }
}

TEST_F(SnippetDesktop, AClickAfterTheSpaceCancels) {
  test::PasteProbe probe("vd-snippet-probe");
  ASSERT_TRUE(probe.focus());
  // Both land before our event loop runs again: the expansion, queued
  // behind the space, finds the click after it.
  QProcess::execute("xdotool", {"type", ";sig "});
  QProcess::execute("xdotool", {"click", "1"});
  settle(600);
  EXPECT_FALSE(probe.currentText().value_or("").contains("see you"));
}

TEST_F(SnippetDesktop, AnotherClientsGrabIsSecureInput) {
  test::GtkEntry prompt(true);
  ASSERT_TRUE(prompt.ok());
  ASSERT_TRUE(prompt.grabbed());
  ASSERT_TRUE(spinFor([&] { return typer.status() == SnippetTyper::Status::secureInput; }, 3500));
  ASSERT_TRUE(xdotool({"type", ";sig "}));
  settle(600);
  EXPECT_EQ(prompt.text().value_or("?").toStdString(), ";sig ");

  ASSERT_TRUE(prompt.release());
  ASSERT_TRUE(spinFor([&] { return typer.status() == SnippetTyper::Status::running; }, 3500));
  test::PasteProbe probe("vd-snippet-probe", true);
  ASSERT_TRUE(probe.focus());
  EXPECT_EQ(prompt.text().value_or("?").toStdString(), ";sig ");  // nothing late
  ASSERT_TRUE(xdotool({"type", ";sig "}));
  EXPECT_EQ(probe.waitText(kRendered).toStdString(), kRendered.toStdString());
}

struct KeyCounter : QObject {
  int presses = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++presses;
    return false;
  }
};

// Our own panel takes the keyboard with a grab of its own, as a password
// prompt does; it is no secure input, and what is typed into it expands
// nowhere.
TEST_F(SnippetDesktop, OurPanelsGrabIsNoSecureInputAndExpandsNothing) {
  test::PasteProbe probe("vd-snippet-probe");
  ASSERT_TRUE(probe.focus());
  QWindow panelWindow;
  panelWindow.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::X11BypassWindowManagerHint);
  panelWindow.resize(200, 100);
  KeyCounter keysInPanel;
  panelWindow.installEventFilter(&keysInPanel);
  panelWindow.show();
  ASSERT_TRUE(spinFor([&] { return panelWindow.isExposed(); }));
  ASSERT_TRUE(spinFor([&] { return panelWindow.setKeyboardGrabEnabled(true); }));
  panelOpen = true;
  EXPECT_TRUE(listener.keyboardGrabbedElsewhere());  // the server sees only a grab
  settle(3500);  // a sync or more
  EXPECT_EQ(typer.status(), SnippetTyper::Status::running);
  ASSERT_TRUE(xdotool({"type", ";sig "}));
  settle(600);
  panelWindow.setKeyboardGrabEnabled(false);
  panelWindow.hide();
  panelOpen = false;
  EXPECT_EQ(keysInPanel.presses, 5);  // xdotool's, and none typed by us
  EXPECT_EQ(probe.currentText().value_or("?").toStdString(), "");
}

// evdev keycodes for keys pressed by position.
constexpr std::uint32_t kCapsLock = 66, kKeyG = 42, kSpace = 65;

TEST_F(SnippetDesktop, LayoutSwitchMidTriggerIsFollowed) {
  ASSERT_TRUE(run("setxkbmap", {"-layout", "us,ru", "-option", "grp:caps_toggle"}));
  test::PasteProbe probe("vd-snippet-probe");
  ASSERT_TRUE(probe.focus());
  ASSERT_TRUE(xdotool({"type", ";si"}));
  tap(kCapsLock);  // to Russian: the g key types "п"
  tap(kKeyG);
  tap(kSpace);
  tap(kCapsLock);
  const QString typed = QString::fromUtf8(";si\u043f ");
  EXPECT_EQ(probe.waitText(typed).toStdString(), typed.toStdString());
  settle(600);
  EXPECT_EQ(probe.currentText().value_or("?").toStdString(), typed.toStdString());

  // A new layout while running: in German the key marked Y types "z".
  addSnippet("zq", "German");
  ASSERT_TRUE(run("setxkbmap", {"-layout", "de", "-option", ""}));
  probe.clear();
  ASSERT_TRUE(xdotool({"type", "zq "}));
  EXPECT_EQ(probe.waitText("German ").toStdString(), "German ");
}

TEST_F(SnippetDesktop, LongAndOddBodiesAreTypedWhole) {
  // 10,000 characters, a fifth of them outside the layout.
  std::string longBody;
  for (int i = 0; i < 10000; ++i) {
    if (i % 10 == 9) longBody += ' ';
    else if (i % 10 == 4) longBody += "\u0151";
    else if (i % 10 == 5) longBody += "\u0436";
    else longBody += char('a' + i % 26);
  }
  std::string emoji;
  for (int i = 0; i < 40; ++i) emoji += i % 2 ? "\U0001F600" : "\U0001F44D\U0001F3FD";
  const std::string combining = "\u0301";
  addSnippet(";long", longBody);
  addSnippet(";emo", emoji);
  addSnippet(";mark", combining);
  const auto before = keymapDump();
  test::PasteProbe probe("vd-snippet-probe", true);
  ASSERT_TRUE(probe.focus());
  struct Case {
    const char* trigger;
    std::string want;
    int ms;
  };
  for (const Case& c : {Case{";long ", longBody + " ", 60000}, Case{";emo ", emoji + " ", 10000},
                        Case{";mark ", combining + " ", 5000}}) {
    SCOPED_TRACE(c.trigger);
    probe.clear();
    ASSERT_TRUE(xdotool({"type", c.trigger}));
    const QString want = QString::fromStdString(c.want);
    ASSERT_TRUE(spinFor([&] { return probe.currentText() == want; }, c.ms))
        << probe.currentText().value_or("?").toStdString().substr(0, 200);
    settle(1500);
    EXPECT_TRUE(noKeyDown());
    EXPECT_EQ(keymapDump(), before);
  }
}

}  // namespace
}  // namespace vd
