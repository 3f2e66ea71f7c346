// The paste queue, a snippet and the accessibility card of the real
// vandrel, driven by real X input; places on the panel are found by reading
// the screen.
#include <gtest/gtest.h>

#include <unicode/calendar.h>

#include <QDateTime>

#include <memory>

#include "Desktop.h"
#include "OwnDisplay.h"
#include "core/store/ClipStore.h"
#include "core/text/SnippetTemplate.h"

namespace vd {
namespace {

using test::clickOn;
using test::panelWindow;
using test::settle;
using test::spinFor;
using test::textOnPanel;
using test::xdotool;

bool opens() { return spinFor([] { return panelWindow().viewable; }, 10000); }
bool isOpen() { return panelWindow().viewable; }
// The header row of the open panel.
QRect header() { return QRect(0, 0, panelWindow().geometry.width(), 80); }

// Three clips, "alpha one" the oldest; the probe in front with the keyboard,
// below the panel's surface.
struct QueueDesk : test::ProbeDesk {
  QueueDesk() : ProbeDesk({"alpha one", "beta two", "gamma three"}) {
    if (ready) ready = xdotool({"windowmove", "--sync", probe.window(), "0", "700"});
  }
  // Opens the panel, queues the clips oldest first with Ctrl+E and shows
  // the queue.
  bool queueAll() {
    if (!xdotool({"key", "super+v"}) || !opens()) return false;
    if (!textOnPanel("queue-e2e-history", "gamma three")) return false;
    if (!xdotool({"key", "--delay", "200", "Down", "Down", "ctrl+e", "Up", "ctrl+e", "Up", "ctrl+e"})) return false;
    const auto queue = textOnPanel("queue-e2e-header", "Queue", header());
    return queue && clickOn(*queue) && textOnPanel("queue-e2e-three", "Paste 1 of 3");
  }
};

TEST(QueueOnTheDesktop, PastingTheNextClipWhileOpenReachesTheFrontApplicationAndKeepsThePanel) {
  struct Road {
    const char* what;
    std::function<bool()> paste;
  };
  const Road roads[] = {
      {"the paste button",
       [] {
         const auto button = textOnPanel("queue-e2e-button", "Paste 1 of 3");
         return button && clickOn(*button);
       }},
      {"the queue-paste shortcut", [] { return xdotool({"key", "super+ctrl+v"}); }},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.what);
    QueueDesk d;
    ASSERT_TRUE(d.ready);
    ASSERT_TRUE(d.queueAll()) << d.app.log();
    ASSERT_TRUE(r.paste());
    EXPECT_EQ(d.probe.waitText("alpha one", 10000), "alpha one");
    EXPECT_TRUE(textOnPanel("queue-e2e-pasted", "Paste 1 of 2")) << d.app.log();
    EXPECT_TRUE(isOpen());
    // The panel took the keyboard back: what is typed next is not the probe's.
    EXPECT_TRUE(spinFor([] { return test::keyboardHeldElsewhere(); }, 5000));
    ASSERT_TRUE(xdotool({"type", "--delay", "40", "zq"}));
    settle(500);
    EXPECT_EQ(d.probe.currentText().value_or("?"), "alpha one");
    EXPECT_TRUE(isOpen());
  }
}

// The snippet the store holds, inserted while its body shows an edit not
// saved: the stored body goes out rendered, and the history keeps no clip
// of it.
TEST(QueueOnTheDesktop, InsertPastesTheStoredSnippetRenderedAndStoresNoClip) {
  const std::string body = "Due {date}.";
  const std::string edit = " and an unsaved edit";
  test::Vandrel app;
  {
    std::filesystem::create_directories(app.data());
    SecretServiceStore keyring;
    ClipStore store((app.data() / "history.db").string(), KeyVault::key(keyring), ClipStore::Tokenizer::trigram);
    store.save(Snippet{0, ";dt", "Dated", body});
  }
  test::PasteProbe probe;
  ASSERT_TRUE(app.start() && probe.focus());
  ASSERT_TRUE(xdotool({"windowmove", "--sync", probe.window(), "0", "700"}));

  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(opens());
  const auto scope = textOnPanel("snippet-e2e-header", "Recent", header());
  ASSERT_TRUE(scope && clickOn(*scope));
  const auto snippets = textOnPanel("snippet-e2e-scope-menu", "Snippets");
  ASSERT_TRUE(snippets && clickOn(*snippets));
  const auto row = textOnPanel("snippet-e2e-list", "Dated");
  ASSERT_TRUE(row && clickOn(*row));
  // The editor shows the stored body (the list shows titles and triggers).
  const auto shown = textOnPanel("snippet-e2e-loaded", "Due");
  ASSERT_TRUE(shown) << app.log();
  ASSERT_TRUE(clickOn(*shown));
  ASSERT_TRUE(xdotool({"key", "End"}));
  ASSERT_TRUE(xdotool({"type", "--delay", "30", edit.c_str()}));
  ASSERT_TRUE(textOnPanel("snippet-e2e-edited", "unsaved edit"));

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
  ASSERT_TRUE(U_SUCCESS(status));
  const std::string rendered =
      SnippetTemplate::render(body, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, "",
                              icu::Locale::getDefault(), *calendar)
          .text;
  ASSERT_EQ(rendered.find('{'), std::string::npos) << rendered;
  const auto insert = textOnPanel("snippet-e2e-insert", "Insert");
  ASSERT_TRUE(insert && clickOn(*insert));
  EXPECT_EQ(probe.waitText(QString::fromStdString(rendered), 10000).toStdString(), rendered);
  EXPECT_TRUE(spinFor([] { return !isOpen(); }, 5000));
  settle(1500);  // a clip the watcher took would be stored by now

  app.signal(SIGTERM);
  ASSERT_TRUE(app.endsCleanly());
  for (const std::string& text : {rendered, body + edit, rendered + edit}) {
    const test::HistoryCheck check = test::checkHistory(app.data() / "history.db", text);
    EXPECT_EQ(check.integrity, "ok");
    EXPECT_EQ(check.matching, 0) << text;
  }
}

// On a server that takes no synthetic input, keys reach the panel only as
// events sent to its window.
TEST(QueueOnTheDesktop, WithoutXTestReturnLeavesTheClipOnTheClipboardAndAsksForCtrlV) {
  test::OwnDisplay display("1920x1080x24", true, {"-extension", "XTEST"});
  ASSERT_TRUE(display.ok());
  test::Vandrel app;
  ASSERT_TRUE(app.start());
  for (const char* t : {"the older clip", "the newest clip"}) {
    ASSERT_TRUE(test::xclipCopy(t));
    settle(700);
  }
  ASSERT_EQ(app.launchAgain({"--open-window"}).exitCode, 0);
  ASSERT_TRUE(opens());
  ASSERT_TRUE(textOnPanel("nokeys-e2e-history", "the older clip")) << app.log();
  const QString panel = QString::number(panelWindow().id);
  ASSERT_TRUE(xdotool({"key", "--window", panel, "Down"}));
  settle(400);
  ASSERT_TRUE(xdotool({"key", "--window", panel, "Return"}));

  EXPECT_TRUE(spinFor([] { return test::xclipPaste().value_or("") == "the older clip"; }, 5000))
      << test::xclipPaste().value_or("").toStdString();
  const auto title = textOnPanel("nokeys-e2e-card", "Vandrel cannot press Ctrl+V here");
  ASSERT_TRUE(title) << app.log();
  EXPECT_TRUE(textOnPanel("nokeys-e2e-card", "synthetic keystrokes"));
  const auto notNow = textOnPanel("nokeys-e2e-card", "Not now");
  ASSERT_TRUE(notNow);
  const QPoint at = notNow->center();
  ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--window", panel, "1"}));
  // Gone, and the panel behind it open and read as before.
  EXPECT_TRUE(spinFor([] {
    const QImage shot = test::rootShot("screenshots/nokeys-e2e-closed.png").copy(panelWindow().geometry);
    const std::string read = test::screenText(test::screenWords(shot));
    return !test::readHas(read, "Not now") && !test::readHas(read, "cannot press") &&
           test::readHas(read, "the older clip");
  }, 15000));
  EXPECT_TRUE(isOpen());
  EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace vd
