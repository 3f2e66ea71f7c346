// The diff sheet and the instruction card in the application's own panel
// over the real encrypted history, driven through the X server.
#include <gtest/gtest.h>

#include "app/browser_x11/BrowserDesk.h"
#include "app/kit/Kit.h"
#include "app/kit_x11/ViewShot.h"
#include "support/PasteProbe.h"

namespace vd {
namespace {

using test::BrowserDesk;
using test::spinFor;
using test::xdotool;

// Made by a list or a repeater: in the item tree, not the object tree.
QQuickItem* shown(BrowserDesk& desk, const char* name) {
  return test::ViewShot::find(desk.window()->contentItem(), name);
}

bool click(BrowserDesk& desk, const char* name) {
  QQuickItem* item = shown(desk, name);
  return item && item->isVisible() && BrowserDesk::clickAt(desk.onScreen(item).center());
}

QString chosen(BrowserDesk& desk) {
  QQuickItem* row = shown(desk, "actionRow");
  QObject* actions = row ? row->property("actions").value<QObject*>() : nullptr;
  return actions ? actions->property("chosen").toString() : QString();
}

TEST(ActionsLive, PasteWritesTheChosenChipOnlyWhileItsRowShows) {
  struct Case {
    const char* name;
    bool hideAgain;
    QString pasted;
  };
  for (const Case& c : {Case{"chosen", false, "HELLO BIG WORLD"}, Case{"chosen-then-hidden", true, "hello big world"}}) {
    SCOPED_TRACE(c.name);
    BrowserDesk desk;
    ASSERT_TRUE(desk.ready());
    desk.addText("hello big world", 50);
    desk.model().reload();
    test::PasteProbe probe;
    ASSERT_TRUE(probe.started());
    ASSERT_TRUE(probe.focus());
    ASSERT_TRUE(desk.open());
    desk.draw(300);
    EXPECT_FALSE(shown(desk, "pasteAsRow")->isVisible());
    ASSERT_TRUE(xdotool({"key", "shift+Return"}));
    ASSERT_TRUE(spinFor([&] { return shown(desk, "pasteAsRow")->isVisible(); }, 3000));
    desk.draw(300);
    ASSERT_TRUE(click(desk, "chip:UPPERCASE"));
    ASSERT_TRUE(spinFor([&] { return chosen(desk) == "UPPERCASE"; }, 3000));
    desk.draw(200);
    const QImage shot = desk.panelShot(std::string("actions-row-live-") + c.name);
    const std::string seen = BrowserDesk::read(desk.under(shot, shown(desk, "actionRow")));
    for (const char* label : {"Paste as", "As copied", "UPPERCASE", "Copy", "Add to queue", "Tools", "Paste"})
      EXPECT_TRUE(test::readHas(seen, label)) << label << " in " << seen;
    if (c.hideAgain) {
      ASSERT_TRUE(xdotool({"key", "shift+Return"}));
      ASSERT_TRUE(spinFor([&] { return !shown(desk, "pasteAsRow")->isVisible(); }, 3000));
    }
    ASSERT_TRUE(click(desk, "rowPaste"));
    EXPECT_EQ(probe.waitText(c.pasted, 8000), c.pasted);
    EXPECT_TRUE(spinFor([&] { return desk.panel().state().mode() == PanelMode::closed; }, 5000));
  }
}

TEST(ActionsLive, TheToolsMenuOpensInsideThePanel) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  desk.addText("plain words here", 50);
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  desk.draw(300);
  ASSERT_TRUE(click(desk, "rowTools"));
  // The pointer off the menu, so no submenu opens under it.
  const QRect list = desk.onScreen(desk.item("clipList"));
  ASSERT_TRUE(xdotool({"mousemove", QString::number(list.center().x()), QString::number(list.center().y())}));
  QObject* menu = nullptr;
  ASSERT_TRUE(spinFor([&] {
    menu = shown(desk, "actionRow")->property("toolsMenu").value<QObject*>();
    return menu && menu->property("opened").toBool();
  }, 3000));
  desk.draw(300);
  const QImage shot = desk.panelShot("actions-tools-live");
  // The whole card on the panel's surface, under its own button or above it.
  const QRect card(menu->property("x").toInt(), menu->property("y").toInt(), menu->property("width").toInt(),
                   menu->property("height").toInt());
  QQuickItem* parent = qobject_cast<QQuickItem*>(menu->property("parent").value<QObject*>());
  ASSERT_TRUE(parent);
  const QRect onScreen(parent->mapToGlobal(card.topLeft()).toPoint(), card.size());
  EXPECT_TRUE(desk.onScreen(desk.item("mainView")).contains(onScreen)) << onScreen.y() << " " << onScreen.height();
  const std::string seen = BrowserDesk::read(shot.copy(onScreen.translated(-desk.onScreen(desk.item("mainView")).topLeft())));
  for (const char* group : {"Case", "Lines", "Encode", "JSON", "Hash", "Numbers"})
    EXPECT_TRUE(test::readHas(seen, group)) << group << " in " << seen;

  // A transform from its submenu saves a new clip and says so.
  QQuickItem* caseRow = nullptr;
  QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, caseRow), Q_ARG(int, 0));
  ASSERT_TRUE(caseRow);
  ASSERT_TRUE(BrowserDesk::clickAt(desk.onScreen(caseRow).center()));
  QObject* sub = nullptr;
  ASSERT_TRUE(spinFor([&] {
    sub = shown(desk, "actionRow")->findChild<QObject*>("toolsMenu:Case");
    return sub && sub->property("opened").toBool();
  }, 3000));
  desk.draw(300);
  desk.panelShot("actions-tools-live-case");
  QQuickItem* upper = nullptr;
  QMetaObject::invokeMethod(sub, "itemAt", Q_RETURN_ARG(QQuickItem*, upper), Q_ARG(int, 0));
  ASSERT_TRUE(upper);
  ASSERT_TRUE(BrowserDesk::clickAt(desk.onScreen(upper).center()));
  ASSERT_TRUE(spinFor([&] { return desk.model().totalCount() == 2; }, 5000));
  EXPECT_TRUE(spinFor([&] {
    return desk.model().toast() && desk.model().toast()->text == "UPPERCASE saved as a new clip";
  }, 3000));
  EXPECT_EQ(desk.model().selected()->text, "PLAIN WORDS HERE");
}

TEST(ActionsLive, CopyKeepsThePanelOpenWithTheClipOnTheClipboard) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  desk.addText("words to copy", 50);
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  desk.draw(300);
  ASSERT_TRUE(click(desk, "rowCopy"));
  ASSERT_TRUE(spinFor([&] { return desk.model().toast() && desk.model().toast()->text == "Copied"; }, 3000));
  std::optional<QByteArray> got;
  ASSERT_TRUE(spinFor([&] { return (got = test::xclipPaste()) && *got == "words to copy"; }, 5000))
      << (got ? got->toStdString() : "nothing");
  desk.draw(300);
  EXPECT_EQ(desk.panel().state().mode(), PanelMode::open);
}

TEST(ActionsLive, TheDiffSheetComparesTwoClickedClipsAndEveryWayOutClearsIt) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  desk.addText("alpha\nbeta", 50);
  desk.addText("alpha\nbeta\ngamma", 40);
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  desk.draw(300);
  ASSERT_TRUE(desk.clickRow(0, "ctrl"));
  ASSERT_TRUE(desk.clickRow(1, "ctrl"));
  ASSERT_TRUE(spinFor([&] { return desk.model().multi().size() == 2; }, 3000));
  desk.draw(300);
  desk.panelShot("actions-pane-live");
  ASSERT_TRUE(click(desk, "diffButton"));
  ASSERT_TRUE(spinFor([&] { return desk.model().diffPair().has_value(); }, 3000));
  desk.draw(300);
  // The newer clip stands higher: its extra line shows as removed.
  const QImage shot = desk.panelShot("actions-diff-live");
  QQuickItem* removed = shown(desk, "diffRow:2");
  ASSERT_TRUE(removed);
  const QRect band = desk.onScreen(removed).translated(-desk.onScreen(desk.item("mainView")).topLeft());
  const QColor red = Kit().tint("red", Kit().desktopDark());
  EXPECT_GE(test::countNear(shot, band, red, 60), 4);
  const std::string seen = BrowserDesk::read(desk.under(shot, desk.item("diffSheet")));
  EXPECT_TRUE(test::readHas(seen, "alpha") && test::readHas(seen, "beta")) << seen;
  EXPECT_EQ(removed->property("line").toString(), "- gamma");

  // Esc closes the sheet alone.
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(spinFor([&] { return !desk.model().diffPair(); }, 3000));
  desk.draw(200);
  EXPECT_EQ(desk.panel().state().mode(), PanelMode::open);
  EXPECT_FALSE(desk.item("diffSheet")->isVisible());

  // Left open, then the panel closed by a click outside: no sheet after.
  ASSERT_TRUE(xdotool({"key", "ctrl+d"}));
  ASSERT_TRUE(spinFor([&] { return desk.model().diffPair().has_value(); }, 3000));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_TRUE(BrowserDesk::clickAt({screen.center().x(), screen.bottom() - 20}));
  ASSERT_TRUE(spinFor([&] { return desk.panel().state().mode() == PanelMode::closed; }, 5000));
  ASSERT_TRUE(desk.open());
  desk.draw(200);
  EXPECT_FALSE(desk.model().diffPair());
  EXPECT_FALSE(desk.item("diffSheet")->isVisible());
}

TEST(ActionsLive, TheInstructionCardTakesTypingInThePanelAndCancelLeavesNoTrace) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  desk.addText("some words to work on", 50);
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  desk.draw(300);
  const ClipRecord clip = desk.model().clips()[0];
  std::vector<std::string> toasts;
  QObject listening;  // the model outlives this test
  QObject::connect(&desk.model(), &AppModel::toastChanged, &listening, [&] {
    if (desk.model().toast()) toasts.push_back(desk.model().toast()->text);
  });

  desk.model().runCustomAI(clip);
  QQuickItem* field = shown(desk, "promptField");
  ASSERT_TRUE(field);
  ASSERT_TRUE(spinFor([&] { return field->hasActiveFocus(); }, 3000));
  ASSERT_TRUE(xdotool({"type", "--delay", "30", "make it a list"}));
  ASSERT_TRUE(spinFor([&] { return field->property("text").toString() == "make it a list"; }, 3000));
  desk.draw(200);
  desk.panelShot("actions-instruction-card");
  // Nothing of the typing reached the search field.
  EXPECT_TRUE(desk.model().query().empty());
  ASSERT_TRUE(xdotool({"key", "Return"}));
  // Run with AI off: the model's refusal, the panel still open.
  ASSERT_TRUE(spinFor([&] { return !toasts.empty() && toasts.back() == AICoordinator::kAIOff; }, 3000));
  EXPECT_EQ(toasts.front(), "Working on it\u2026");
  EXPECT_FALSE(shown(desk, "promptCard")->isVisible());
  EXPECT_EQ(desk.panel().state().mode(), PanelMode::open);

  toasts.clear();
  desk.model().runCustomAI(clip);
  ASSERT_TRUE(spinFor([&] { return shown(desk, "promptCard")->isVisible(); }, 3000));
  desk.draw(200);
  QQuickItem* cancel = shown(desk, "promptButton:Cancel");
  ASSERT_TRUE(cancel);
  ASSERT_TRUE(BrowserDesk::clickAt(desk.onScreen(cancel).center()));
  ASSERT_TRUE(spinFor([&] { return !shown(desk, "promptCard")->isVisible(); }, 3000));
  desk.draw(300);
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(desk.panel().state().mode(), PanelMode::open);
}

}  // namespace
}  // namespace vd
