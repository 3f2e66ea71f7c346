// The status item's logic over a recording item and a hand-driven clock:
// when the icon and its description change (and when they do not), the
// menu's rows in each state, and what each row does.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPalette>

#include <optional>
#include <string>
#include <vector>

#include "app/launch/Updater.h"
#include "app/panel/AlertService.h"
#include "app/panel/PanelService.h"
#include "app/settings/Settings.h"
#include "app/snap/SnapService.h"
#include "app/status/StatusItem.h"
#include "app/status/StatusItemController.h"
#include "app/windows/WindowsService.h"
#include "platform/fake/ManualClock.h"
#include "support/TempDir.h"

namespace vd {
namespace {

using State = MenuBarGlyph::State;

class RecordingItem final : public StatusItem {
 public:
  void setIcon(const QIcon& i) override {
    icon = i;
    ++icons;
  }
  void setToolTip(const QString& t) override {
    toolTip = t;
    ++toolTips;
  }
  void setMenu(QMenu* m) override { menu = m; }
  void show() override { shown = true; }
  bool trayAvailable() const override { return tray; }

  QIcon icon;
  QString toolTip;
  QMenu* menu = nullptr;
  int icons = 0;
  int toolTips = 0;
  bool shown = false;
  bool tray = true;
};

struct RecordingPanel final : PanelService {
  void popup(const ClipRecord&) override {}
  void close(bool) override {}
  void open(std::optional<PermissionCard> card) override { opened.push_back(card); }
  std::vector<std::optional<PermissionCard>> opened;
};

struct RecordingSnap final : SnapService {
  void begin() override { ++begun; }
  int begun = 0;
};

struct RecordingWindows final : WindowsService {
  void showSettings(SettingsPage page) override { pages.push_back(page); }
  void showOnboarding(OnboardingStep) override {}
  std::vector<SettingsPage> pages;
};

struct RecordingAlerts final : AlertService {
  void ask(const Alert& alert, std::function<void(AlertAnswer)> answered) override {
    asked.push_back(alert);
    answered({0, {}});
  }
  std::vector<Alert> asked;
};

class StatusItemTest : public ::testing::Test {
 protected:
  StatusItemTest()
      : settings(dir.path(), [this] { return clock.now(); }),
        controller({item, settings, clock, panel, snap, windows, alerts, updater,
                    [this] { return blocked; }, [this] { return queue; },
                    [this](std::optional<int> minutes) {
                      paused.push_back(minutes);
                      settings.setPausedUntil(minutes ? clock.now() + *minutes * 60.0
                                                      : Preferences::kDistantFuture);
                    },
                    [this] { ++queueScopes; }, [this] { ++quits; },
                    [this](const std::string& line) { log.push_back(line); }}) {}

  // The rows as a user sees them: separators as "-", disabled rows in
  // brackets, a submenu's rows after "Pause saving >".
  std::vector<std::string> rows() {
    QMenu* m = controller.menu();
    emit m->aboutToShow();
    std::vector<std::string> out;
    for (QAction* a : m->actions()) {
      std::string t = a->isSeparator() ? "-" : a->text().toStdString();
      if (!a->isEnabled()) t = "[" + t + "]";
      if (a->menu()) t += " >";
      out.push_back(t);
    }
    return out;
  }

  QAction* row(const QString& title) {
    for (QAction* a : controller.menu()->actions()) {
      if (a->text() == title) return a;
      if (a->menu())
        for (QAction* b : a->menu()->actions())
          if (b->text() == title) return b;
    }
    return nullptr;
  }

  void choose(const QString& title) {
    rows();
    QAction* a = row(title);
    ASSERT_TRUE(a) << title.toStdString();
    a->trigger();
  }

  test::TempDir dir;
  ManualClock clock;
  Settings settings;
  RecordingItem item;
  RecordingPanel panel;
  RecordingSnap snap;
  RecordingWindows windows;
  RecordingAlerts alerts;
  Updater updater{nullptr};
  bool blocked = false;
  std::size_t queue = 0;
  std::vector<std::optional<int>> paused;
  int queueScopes = 0;
  int quits = 0;
  std::vector<std::string> log;
  StatusItemController controller;
};

TEST_F(StatusItemTest, StartShowsTheNormalIconOnceAndAQuietTickChangesNothing) {
  EXPECT_TRUE(controller.menu()->actions().isEmpty()) << "empty until first opened";
  controller.start();
  controller.start();
  EXPECT_TRUE(item.shown);
  EXPECT_EQ(item.menu, controller.menu());
  EXPECT_EQ(item.icons, 1);
  EXPECT_EQ(item.toolTips, 1);
  EXPECT_EQ(item.toolTip, "Vandrel");
  EXPECT_EQ(controller.shown(), State::normal);
  EXPECT_TRUE(log.empty()) << "a tray is there: " << (log.empty() ? "" : log[0]);

  clock.advance(60);
  EXPECT_EQ(item.icons, 1) << "an unchanged state is not redrawn";
  EXPECT_EQ(item.toolTips, 1) << "nor is its description set again";
}

TEST_F(StatusItemTest, FifteenMinutesPausesUntilTheTickAfterItsEnd) {
  controller.start();
  choose("15 minutes");
  ASSERT_EQ(paused, (std::vector<std::optional<int>>{15}));
  EXPECT_EQ(controller.shown(), State::paused);
  EXPECT_EQ(item.icons, 2);
  EXPECT_EQ(item.toolTip, "Vandrel, saving is paused");

  const std::vector<std::string> menu = rows();
  ASSERT_GE(menu.size(), 4u);
  EXPECT_EQ(menu[2], "Resume saving");
  EXPECT_EQ(menu[3].rfind("[Paused until ", 0), 0u) << menu[3];
  EXPECT_EQ(std::find(menu.begin(), menu.end(), "Pause saving >"), menu.end());

  clock.advance(15 * 60 - 1);
  EXPECT_EQ(controller.shown(), State::paused);
  clock.advance(StatusItemController::kTick);
  EXPECT_EQ(controller.shown(), State::normal) << "within one tick of the end";
  EXPECT_EQ(item.toolTip, "Vandrel");
  EXPECT_EQ(item.icons, 3);
  EXPECT_EQ(item.toolTips, 3);
}

TEST_F(StatusItemTest, TheMenuHasItsRowsInEveryState) {
  controller.start();
  const std::vector<std::string> fresh{"Open Vandrel    Super+V", "-", "Pause saving >", "-", "Queue: 0 clips",
                                       "Vadedu Radi    Shift+Ctrl+2", "-", "Settings…", "Check for Updates…", "-",
                                       "Quit Vandrel"};
  EXPECT_EQ(rows(), fresh);

  std::vector<std::pair<std::string, int>> pauses;
  for (QAction* a : row("Pause saving")->menu()->actions()) pauses.emplace_back(a->text().toStdString(), a->data().toInt());
  EXPECT_EQ(pauses, (std::vector<std::pair<std::string, int>>{
                        {"5 minutes", 5}, {"15 minutes", 15}, {"1 hour", 60}, {"Until I resume", 0}}));
  EXPECT_EQ(row("Settings…")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
  EXPECT_EQ(row("Quit Vandrel")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(row("Settings…")->shortcut().toString(QKeySequence::NativeText), "Ctrl+,");

  for (auto [n, text] : {std::pair<std::size_t, const char*>{1, "Queue: 1 clip"}, {3, "Queue: 3 clips"}}) {
    queue = n;
    EXPECT_EQ(rows()[4], text);
  }

  settings.setHotkeys(HotkeyTable{{"window", "shift+cmd+V"}, {"snap", "ctrl+opt+S"}});
  const std::vector<std::string> stored = rows();
  EXPECT_EQ(stored.front(), "Open Vandrel    Shift+Ctrl+V");
  EXPECT_EQ(stored[5], "Vadedu Radi    Super+Alt+S");
}

TEST_F(StatusItemTest, UntilIResumeShowsNoEndAndResumeUndoesItWithoutAToast) {
  controller.start();
  choose("Until I resume");
  ASSERT_EQ(paused, (std::vector<std::optional<int>>{std::nullopt}));
  std::vector<std::string> menu = rows();
  EXPECT_EQ(menu[2], "Resume saving");
  EXPECT_EQ(menu[3], "-") << "no end to show";
  clock.advance(3600);
  EXPECT_EQ(controller.shown(), State::paused);

  choose("Resume saving");
  EXPECT_EQ(paused.size(), 1u) << "resuming does not go through the model's pause";
  EXPECT_FALSE(settings.values().pausedUntil);
  EXPECT_EQ(controller.shown(), State::normal);
  EXPECT_EQ(item.toolTip, "Vandrel");
  EXPECT_EQ(rows()[2], "Pause saving >");
}

TEST_F(StatusItemTest, PausedWinsOverBlockedAndTheMenuShowsBoth) {
  blocked = true;
  controller.start();
  EXPECT_EQ(controller.shown(), State::blocked);
  EXPECT_EQ(item.toolTip, "Vandrel, can't see your copies");
  std::vector<std::string> menu = rows();
  EXPECT_EQ(menu[3], "Vandrel can't see your copies: open Paste from Other Apps");
  row("Vandrel can't see your copies: open Paste from Other Apps")->trigger();

  choose("1 hour");
  EXPECT_EQ(controller.shown(), State::paused);
  EXPECT_EQ(item.toolTip, "Vandrel, saving is paused");
  menu = rows();
  EXPECT_EQ(menu[2], "Resume saving");
  EXPECT_EQ(menu[4], "Vandrel can't see your copies: open Paste from Other Apps");

  blocked = false;
  clock.advance(3600 + StatusItemController::kTick);
  EXPECT_EQ(controller.shown(), State::normal);
}

TEST_F(StatusItemTest, EachRowReachesItsService) {
  controller.start();
  choose("Open Vandrel    Super+V");
  ASSERT_EQ(panel.opened.size(), 1u);
  EXPECT_FALSE(panel.opened[0]) << "no permission card";
  choose("Queue: 0 clips");
  EXPECT_EQ(panel.opened.size(), 2u);
  EXPECT_EQ(queueScopes, 1);
  choose("Vadedu Radi    Shift+Ctrl+2");
  EXPECT_EQ(snap.begun, 1);
  choose("Settings…");
  EXPECT_EQ(windows.pages, std::vector<SettingsPage>{SettingsPage::general});
  choose("Check for Updates…");
  ASSERT_EQ(alerts.asked.size(), 1u);
  EXPECT_EQ(alerts.asked[0].message, "Updates are not set up in this build.");
  EXPECT_EQ(alerts.asked[0].buttons.size(), 1u) << "the default button only";
  EXPECT_EQ(quits, 0);
  choose("Quit Vandrel");
  EXPECT_EQ(quits, 1);
}

TEST_F(StatusItemTest, WithoutATrayItSaysSoAndATrayThatComesLaterIsNoticed) {
  item.tray = false;
  controller.start();
  ASSERT_EQ(log, std::vector<std::string>{StatusItemController::kNoTray});
  EXPECT_EQ(item.icons, 1) << "the item is ready for a tray that comes";
  clock.advance(10);
  EXPECT_EQ(log.size(), 1u);
  item.tray = true;
  clock.advance(StatusItemController::kTick);
  EXPECT_EQ(log.back(), StatusItemController::kTrayArrived);
  item.tray = false;
  clock.advance(10);
  EXPECT_EQ(log.size(), 2u) << "said once";
}

TEST_F(StatusItemTest, APaletteChangeRedrawsInTheNewTextColour) {
  controller.start();
  const QPalette before = QApplication::palette();
  QPalette red = before;
  red.setColor(QPalette::WindowText, QColor(200, 0, 0));
  QApplication::setPalette(red);
  QCoreApplication::processEvents();
  EXPECT_EQ(item.icons, 2);
  const QImage img = item.icon.pixmap(QSize(44, 44)).toImage();
  EXPECT_EQ(img.pixelColor(38, 19).rgb(), QColor(200, 0, 0).rgb());
  QApplication::setPalette(red);
  QCoreApplication::processEvents();
  EXPECT_EQ(item.icons, 2) << "the same colour again draws nothing";
  QApplication::setPalette(before);
  QCoreApplication::processEvents();
  EXPECT_EQ(item.icons, 3);
}

TEST_F(StatusItemTest, APauseThatEndsWhileTheMenuIsOpenLeavesTheMenuAndTheIconFollows) {
  controller.start();
  choose("5 minutes");
  const std::vector<std::string> open = rows();
  clock.advance(5 * 60 + StatusItemController::kTick);
  EXPECT_EQ(controller.shown(), State::normal);
  std::vector<std::string> still;
  for (QAction* a : controller.menu()->actions()) {
    std::string t = a->isSeparator() ? "-" : a->text().toStdString();
    if (!a->isEnabled()) t = "[" + t + "]";
    if (a->menu()) t += " >";
    still.push_back(t);
  }
  EXPECT_EQ(still, open) << "not rebuilt while it stays open";
  row("Resume saving")->trigger();
  EXPECT_EQ(controller.shown(), State::normal);
}

TEST_F(StatusItemTest, TheTickEndsWithTheController) {
  const std::size_t before = clock.pending();
  {
    test::TempDir d;
    Settings s(d.path(), [this] { return clock.now(); });
    RecordingItem i;
    StatusItemController c({i, s, clock, panel, snap, windows, alerts, updater, {}, {}, {}, {}, {}, {}});
    c.start();
    EXPECT_EQ(clock.pending(), before + 1);
  }
  EXPECT_EQ(clock.pending(), before);
  clock.advance(10);
}

}  // namespace
}  // namespace vd
