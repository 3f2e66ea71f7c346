// The open browser under real X input: copies arriving while it is open,
// typing that narrows the list, and clicks with modifiers.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQmlProperty>

#include "BrowserDesk.h"
#include "support/PasteProbe.h"
#include "app/browser/ClipListModel.h"

namespace vd {
namespace {

using test::BrowserDesk;
using test::spinFor;
using test::xdotool;

ClipListModel* rowsOf(BrowserDesk& d) {
  QQuickItem* column = d.item("clipColumn");
  return column ? qobject_cast<ClipListModel*>(column->property("rows").value<QObject*>()) : nullptr;
}
QString placeholder(BrowserDesk& d) { return d.item("placeholder")->property("text").toString(); }
int clipRows(ClipListModel* rows) {
  int n = 0;
  for (const auto& r : rows->rows()) n += r.header ? 0 : 1;
  return n;
}

TEST(BrowserLive, CopiesWhileOpenComeInAtTheTopAndTheCountGrows) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  desk.addText("an older clip", 4000);
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  ClipListModel* rows = rowsOf(desk);
  ASSERT_TRUE(rows);
  EXPECT_EQ(placeholder(desk), "Search 1 clip");
  int n = 1;
  for (const char* copy : {"first new copy", "second new copy"}) {
    ASSERT_TRUE(test::xclipCopy(copy));
    ++n;
    ASSERT_TRUE(spinFor([&] { return desk.model().totalCount() == n; }, 10000)) << copy;
    desk.draw(100);
    const auto& r = rows->rows();
    ASSERT_GE(r.size(), 2u);
    EXPECT_TRUE(r[0].header);
    EXPECT_EQ(r[0].title, "Last 10 minutes");
    EXPECT_EQ(r[1].title.toStdString(), copy);
    EXPECT_EQ(r[1].badge, "Ctrl+1");
    EXPECT_EQ(placeholder(desk), QString("Search %1 clips").arg(n));
  }
  desk.panelShot("live-copies");
}

TEST(BrowserLive, TypingNarrowsTheListAndBackSpaceWidensIt) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  for (const char* t : {"alpha one", "beta two", "alphabet soup", "gamma three"})
    desk.addText(t, 100);
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  ClipListModel* rows = rowsOf(desk);
  ASSERT_TRUE(rows);
  ASSERT_EQ(clipRows(rows), 4);

  ASSERT_TRUE(xdotool({"type", "--delay", "40", "alpha"}));
  ASSERT_TRUE(spinFor([&] { return desk.model().query() == "alpha"; }, 5000)) << desk.model().query();
  desk.draw(100);
  EXPECT_EQ(desk.model().clips().size(), 2u);
  EXPECT_EQ(clipRows(rows), 2);
  for (const auto& r : rows->rows())
    if (!r.header) EXPECT_TRUE(r.title.contains("alpha")) << r.title.toStdString();
  desk.panelShot("typed-alpha");

  ASSERT_TRUE(xdotool({"key", "--delay", "40", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
  ASSERT_TRUE(spinFor([&] { return desk.model().query().empty(); }, 5000));
  desk.draw(100);
  EXPECT_EQ(clipRows(rows), 4);

  // A query that matches nothing says so.
  ASSERT_TRUE(xdotool({"type", "--delay", "40", "zqxj"}));
  ASSERT_TRUE(spinFor([&] { return desk.model().query() == "zqxj"; }, 5000));
  desk.draw(200);
  QQuickItem* empty = desk.item("emptyTitle");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->property("text").toString(), "Nothing matches");
  EXPECT_EQ(clipRows(rows), 0);
  const std::string read = BrowserDesk::read(desk.panelShot("nothing-matches"));
  EXPECT_TRUE(test::readHas(read, "Nothing matches")) << read;
}

TEST(BrowserLive, OneBlankInAnEmptyHistoryLeavesTheFirstRunCardForNothingMatches) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(desk.open());
  desk.draw(200);
  ASSERT_TRUE(desk.item("firstRunCard")->isVisible());
  ASSERT_TRUE(xdotool({"key", "space"}));
  ASSERT_TRUE(spinFor([&] { return desk.model().query() == " "; }, 5000));
  desk.draw(200);
  EXPECT_FALSE(desk.item("firstRunCard")->isVisible());
  EXPECT_TRUE(desk.item("clipColumn")->isVisible());
  EXPECT_EQ(desk.item("emptyTitle")->property("text").toString(), "Nothing matches");
  EXPECT_FALSE(desk.item("placeholder")->isVisible());
  const std::string read = BrowserDesk::read(desk.panelShot("one-blank"));
  EXPECT_TRUE(test::readHas(read, "Nothing matches")) << read;
  // The full hint bar, with "ask" for the query.
  EXPECT_TRUE(test::readHas(read, "ask")) << read;
  ASSERT_TRUE(xdotool({"key", "BackSpace"}));
  ASSERT_TRUE(spinFor([&] { return desk.model().query().empty(); }, 5000));
  desk.draw(200);
  EXPECT_TRUE(desk.item("firstRunCard")->isVisible());
}

TEST(BrowserLive, ClicksWithCtrlAndShiftSelectAsTheyShould) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  std::vector<std::int64_t> ids;  // newest first, as listed
  for (int i = 0; i < 5; ++i) ids.insert(ids.begin(), desk.addText("row " + std::to_string(i), 100 - i));
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  desk.draw(300);
  ClipListModel* rows = rowsOf(desk);
  ASSERT_TRUE(rows);
  ASSERT_TRUE(desk.item("clipList"));
  // Row k of the list is clip k: one section title above them.
  using Multi = std::set<std::int64_t>;
  struct Step {
    int row;
    const char* modifier;
    int selected;
    Multi multi;
  } steps[] = {
      {1, nullptr, 1, {}},
      {3, "ctrl", 3, {ids[1], ids[3]}},
      {3, "ctrl", 3, {ids[1]}},
      {4, "shift", 4, {ids[3], ids[4]}},
      {0, "shift", 0, {ids[0], ids[1], ids[2], ids[3], ids[4]}},
      {2, nullptr, 2, {}},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(desk.clickRow(s.row, s.modifier));
    ASSERT_TRUE(spinFor([&] { return desk.model().selection() == ids[std::size_t(s.selected)]; }, 3000))
        << "row " << s.row << " " << (s.modifier ? s.modifier : "");
    desk.draw(100);
    EXPECT_EQ(desk.model().multi(), s.multi) << "row " << s.row << " " << (s.modifier ? s.modifier : "");
  }
  desk.panelShot("clicked");
}

TEST(BrowserLive, ASelectionMovedOffScreenIsScrolledIntoView) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  for (int i = 0; i < 30; ++i) desk.addText("clip number " + std::to_string(i), 200 - i);
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  desk.draw(300);
  QQuickItem* list = desk.item("clipList");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->property("contentY").toDouble(), QQmlProperty::read(list, "originY").toDouble());
  // The oldest clip, far below the fold.
  desk.model().setSelection(desk.model().clips().back().id);
  ASSERT_TRUE(spinFor([&] {
    const double y = list->property("contentY").toDouble(), h = list->height();
    const double end = list->property("contentHeight").toDouble() + QQmlProperty::read(list, "originY").toDouble();
    return y + h >= end - 1;
  }, 3000)) << list->property("contentY").toDouble();
  desk.panelShot("scrolled-to-last");
  // And back to the first by the smallest move: its row whole at the top.
  desk.model().setSelection(desk.model().clips().front().id);
  auto firstRowShown = [&] {
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 1));
    const double y = list->property("contentY").toDouble();
    return row && row->y() >= y - 0.5 && row->y() - y < 4;
  };
  EXPECT_TRUE(spinFor(firstRowShown, 3000)) << list->property("contentY").toDouble();
}

TEST(BrowserLive, TheHeaderNamesThePasteTargetAndItsQueueButtonSwitchesScope) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  const auto a = desk.addText("queued text", 50);
  desk.store().enqueue(a);
  desk.model().reload();
  test::PasteProbe probe;
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.focus());
  ASSERT_TRUE(desk.open());
  desk.draw(300);
  QQuickItem* target = desk.item("pasteTargetText");
  ASSERT_TRUE(target);
  EXPECT_TRUE(target->isVisible());
  const QString said = target->property("text").toString();
  EXPECT_TRUE(said.startsWith("Paste into ")) << said.toStdString();
  const QImage shot = desk.panelShot("paste-target");
  EXPECT_TRUE(test::readHas(BrowserDesk::read(desk.under(shot, desk.item("pasteTarget")), 3), said.toStdString()))
      << said.toStdString();
  EXPECT_TRUE(desk.item("queueCount")->isVisible());

  // The queue button goes to the queue and back to Recent.
  const QRect button = desk.onScreen(desk.item("queueButton"));
  ASSERT_TRUE(BrowserDesk::clickAt(button.center()));
  ASSERT_TRUE(spinFor([&] { return desk.model().scope() == Scope::queue(); }, 3000));
  desk.draw(100);
  EXPECT_EQ(desk.model().clips().size(), 1u);
  EXPECT_EQ(desk.item("placeholder")->property("text").toString(), "Search the queue");
  ASSERT_TRUE(BrowserDesk::clickAt(button.center()));
  ASSERT_TRUE(spinFor([&] { return desk.model().scope() == Scope::recent(); }, 3000));
}

TEST(BrowserLive, TheDiffLayerShowsWhileAPairIsSetAndABackdropClickClosesIt) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  desk.addText("left side", 50);
  desk.addText("right side", 40);
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  QQuickItem* sheet = desk.item("diffSheet");
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->isVisible());
  desk.model().setDiffPair(std::pair{desk.model().clips()[0], desk.model().clips()[1]});
  desk.draw(200);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->width(), 640);
  EXPECT_EQ(sheet->height(), 380);
  desk.panelShot("diff-layer");
  // A click on the sheet keeps it; one beside it closes it.
  const QRect r = desk.onScreen(sheet);
  ASSERT_TRUE(BrowserDesk::clickAt(r.center()));
  desk.draw(200);
  EXPECT_TRUE(desk.model().diffPair());
  ASSERT_TRUE(BrowserDesk::clickAt({r.left() - 40, r.center().y()}));
  ASSERT_TRUE(spinFor([&] { return !desk.model().diffPair(); }, 3000));
  desk.draw(100);
  EXPECT_FALSE(sheet->isVisible());
}

TEST(BrowserLive, HugeAndBlankQueriesNeitherHangNorBreakTheList) {
  BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  desk.addText("plain words", 50);
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  QElapsedTimer t;
  t.start();
  desk.model().setQuery(std::string(10000, 'q'));
  desk.draw(200);
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_TRUE(desk.model().clips().empty());
  EXPECT_EQ(desk.item("emptyTitle")->property("text").toString(), "Nothing matches");
  // Blanks only: the store trims them, so every clip shows.
  desk.model().setQuery("     ");
  desk.draw(200);
  EXPECT_EQ(desk.model().clips().size(), 1u);
  EXPECT_FALSE(desk.item("placeholder")->isVisible());
}

}  // namespace
}  // namespace vd
