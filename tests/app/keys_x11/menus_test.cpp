// The panel's menus and prompt by the pointer under real X input: a clip
// row's context menu against the encrypted history, the scope and filter
// menus with their check marks, and the new-board prompt. Screenshots of
// each card go into the build folder.
#include <gtest/gtest.h>

#include <QImage>

#include "KeyDesk.h"
#include "app/browser/ClipListModel.h"

namespace vd {
namespace {

using test::KeyDesk;
using test::spinFor;

// The item of that name in the window's item tree: rows a Repeater made
// are no QObject children of the card.
QQuickItem* find(QQuickItem* from, const QString& name) {
  if (!from) return nullptr;
  if (from->objectName() == name) return from;
  for (QQuickItem* c : from->childItems())
    if (QQuickItem* i = find(c, name)) return i;
  return nullptr;
}
void collect(QQuickItem* from, const QString& prefix, std::vector<QQuickItem*>& out) {
  if (!from) return;
  if (from->objectName().startsWith(prefix)) out.push_back(from);
  for (QQuickItem* c : from->childItems()) collect(c, prefix, out);
}

struct Pointer {
  KeyDesk& d;

  QQuickItem* item(const QString& name) { return find(d.desk.window()->contentItem(), name); }
  QVariant read(const QString& name, const char* property) {
    QQuickItem* i = item(name);
    return i ? i->property(property) : QVariant();
  }
  QRect rect(const QString& name) {
    QQuickItem* i = item(name);
    return i && i->isVisible() ? d.desk.onScreen(i) : QRect();
  }
  bool visible(const QString& name) { return !rect(name).isNull(); }
  bool moveTo(QPoint p) { return test::run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())}).has_value(); }
  bool click(QPoint p, int button = 1) {
    return test::run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "click",
                                 QString::number(button)})
        .has_value();
  }
  // Clicks the middle of a named item once it shows.
  bool click(const QString& name) {
    if (!spinFor([&] { return visible(name); }, 3000)) return false;
    const bool ok = click(rect(name).center());
    d.desk.draw(250);
    return ok;
  }
  bool hover(const QString& name) {
    if (!spinFor([&] { return visible(name); }, 3000)) return false;
    const bool ok = moveTo(rect(name).center()) && moveTo(rect(name).center() + QPoint(3, 0));
    d.desk.draw(250);
    return ok;
  }
  // The row of the list that shows the clip with that id.
  QRect rowOf(std::int64_t id) {
    QQuickItem* column = d.desk.item("clipColumn");
    QQuickItem* list = d.desk.item("clipList");
    auto* rows = qobject_cast<ClipListModel*>(column->property("rows").value<QObject*>());
    for (int k = 0; k < rows->count(); ++k) {
      if (rows->rows()[std::size_t(k)].id != id || rows->rows()[std::size_t(k)].header) continue;
      QQuickItem* item = nullptr;
      QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, k));
      return item ? d.desk.onScreen(item) : QRect();
    }
    return {};
  }
  bool menuOn(std::int64_t id) {
    const QRect r = rowOf(id);
    if (r.isNull() || !click(r.center(), 3)) return false;
    return spinFor([&] { return d.model().clipMenu().isOpen() && visible("clipMenuCard"); }, 3000) &&
           d.model().clipMenu().clip()->id == id;
  }
  // Turns the wheel over a card until the named row lies inside it.
  bool wheelTo(const QString& name, const QString& card) {
    for (int i = 0; i < 20 && !rect(card).contains(rect(name)); ++i) {
      if (!test::run("xdotool", {"mousemove", QString::number(rect(card).center().x()),
                                 QString::number(rect(card).center().y()), "click", "5"}))
        return false;
      d.desk.draw(120);
    }
    return rect(card).contains(rect(name));
  }
  bool checked(const QString& name) { return read(name, "checked").toBool(); }
  int shown(const QString& prefix) {
    std::vector<QQuickItem*> all;
    collect(d.desk.window()->contentItem(), prefix, all);
    return int(std::count_if(all.begin(), all.end(), [](QQuickItem* i) { return i->isVisible(); }));
  }
};

// A colour close to another, as the screen shows it.
bool near(QColor a, QColor b, int by = 24) {
  return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by && std::abs(a.blue() - b.blue()) <= by;
}

// The fill of a menu card's rounded surface.
QColor surface(KeyDesk& d, const char* card) {
  QQuickItem* i = d.desk.item(card);
  return i && !i->childItems().isEmpty() ? i->childItems()[0]->property("color").value<QColor>() : QColor();
}

// Where an item is inside a panel screenshot.
QRect inShot(KeyDesk& d, const QRect& screen) { return screen.translated(-d.desk.onScreen(d.desk.item("mainView")).topLeft()); }

TEST(PanelMenus, AClipsMenuActsOnItsRowAgainstTheHistory) {
  KeyDesk d;
  ASSERT_TRUE(d.ready());
  Pointer p{d};
  ClipRecord link;
  link.kind = ClipKind::url;
  link.text = "https://shop.example/item";
  link.original = "https://shop.example/item?utm_source=mail&utm_medium=news";
  link.meta = "Removed 2 trackers";
  link.created = KeyDesk::now() - 50;
  const std::int64_t linkID = d.store().insert(link, false);
  const std::int64_t board = d.store().createBoard("Alpha board");
  d.model().reload();
  d.model().setSelection(d.ids[0]);
  d.desk.draw(300);
  const std::int64_t beta = d.ids[1];

  // On a row other than the selected one.
  ASSERT_TRUE(p.menuOn(beta));
  EXPECT_FALSE(p.visible("menuOriginal"));
  EXPECT_EQ(p.read("menuPin", "title").toString(), "Pin");
  const QImage shot = d.desk.panelShot("clip-menu");
  const QRect card = p.rect("clipMenuCard");
  EXPECT_TRUE(d.desk.onScreen(d.desk.item("mainView")).contains(card));
  EXPECT_EQ(card.width(), 230);
  // The card's own colour in its padding, and "Delete" in red.
  const QRect cc = inShot(d, card);
  EXPECT_TRUE(near(shot.pixelColor(cc.left() + 4, cc.center().y()), surface(d, "clipMenuCard")))
      << shot.pixelColor(cc.left() + 4, cc.center().y()).name().toStdString();
  const QRect del = inShot(d, p.rect("menuDelete"));
  int red = 0;
  for (int x = del.left() + 20; x < del.left() + 90; ++x)
    for (int y = del.top() + 6; y < del.bottom() - 6; ++y) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > c.green() + 60 && c.red() > c.blue() + 40) ++red;
    }
  EXPECT_GT(red, 10);

  ASSERT_TRUE(p.click("menuPin"));
  EXPECT_FALSE(d.model().clipMenu().isOpen());
  EXPECT_TRUE(d.store().clip(beta)->pinned);
  EXPECT_FALSE(d.model().toast());
  ASSERT_TRUE(p.menuOn(beta));
  EXPECT_EQ(p.read("menuPin", "title").toString(), "Unpin");
  ASSERT_TRUE(p.click("menuPin"));
  EXPECT_FALSE(d.store().clip(beta)->pinned);

  const int queued = d.store().queueCount();
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(p.menuOn(beta));
    ASSERT_TRUE(p.click("menuQueue"));
    EXPECT_EQ(d.toast(), "Added to queue (" + std::to_string(queued + i) + ")");
  }
  EXPECT_EQ(d.store().queueCount(), queued + 2);

  ASSERT_TRUE(p.menuOn(beta));
  ASSERT_TRUE(p.hover("menuBoards"));
  ASSERT_TRUE(spinFor([&] { return p.visible("clipMenuBoards"); }, 3000));
  d.desk.panelShot("clip-menu-boards");
  ASSERT_TRUE(p.click("menuBoard:Alpha board"));
  EXPECT_EQ(d.toast(), "Added to board");
  auto onBoard = [&](std::int64_t clip, std::int64_t b) {
    const auto ids = d.store().boardIDs(clip);
    return std::find(ids.begin(), ids.end(), b) != ids.end();
  };
  EXPECT_TRUE(onBoard(beta, board));

  // "New Board…": a blank name makes nothing, " Work " makes "Work".
  for (const char* typed : {"", " Work "}) {
    ASSERT_TRUE(p.menuOn(beta));
    ASSERT_TRUE(p.hover("menuBoards"));
    ASSERT_TRUE(p.click("menuNewBoard"));
    ASSERT_TRUE(spinFor([&] { return d.desk.panel().prompt().shown() && p.visible("promptCard"); }, 3000));
    if (*typed) {
      ASSERT_TRUE(d.type(typed));
      ASSERT_TRUE(spinFor([&] { return d.desk.panel().prompt().text() == typed; }, 3000));
      d.desk.panelShot("new-board-prompt");
      const QRect field = p.rect("promptFieldBox");
      EXPECT_EQ(field.size(), QSize(240, 24));
    }
    ASSERT_TRUE(p.click("promptButton:Create"));
    EXPECT_FALSE(d.desk.panel().prompt().shown());
    EXPECT_TRUE(d.open());
  }
  std::vector<std::string> names;
  std::int64_t work = 0;
  for (const Board& b : d.store().boards()) {
    names.push_back(b.name);
    if (b.name == "Work") work = b.id;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha board", "Work"}));
  EXPECT_TRUE(onBoard(beta, work));
  EXPECT_EQ(d.model().selection(), d.ids[0]);

  // A one-time code: pinning and queueing are dimmed and do nothing.
  ClipRecord code;
  code.kind = ClipKind::text;
  code.text = "482913";
  code.secret = true;
  code.meta = "One-time code";
  code.created = KeyDesk::now();
  code.expires = KeyDesk::now() + 60;
  d.model().captured(code, 0);
  d.desk.draw(300);
  ASSERT_TRUE(d.model().clips().front().id < 0);
  const std::int64_t codeID = d.model().clips().front().id;
  d.model().setSelection(d.ids[0]);
  const int queueBefore = d.store().queueCount();
  ASSERT_TRUE(p.menuOn(codeID));
  d.desk.panelShot("clip-menu-one-time-code");
  ASSERT_TRUE(p.click("menuPin"));
  ASSERT_TRUE(p.click("menuQueue"));
  EXPECT_TRUE(d.model().clipMenu().isOpen());
  EXPECT_EQ(d.store().queueCount(), queueBefore);
  EXPECT_FALSE(d.model().codes().front().pinned);
  ASSERT_TRUE(d.key("Escape"));
  EXPECT_TRUE(spinFor([&] { return !d.model().clipMenu().isOpen(); }, 3000));

  // The original link only on a cleaned link, pasted as first copied.
  ASSERT_TRUE(p.menuOn(linkID));
  ASSERT_TRUE(p.click("menuOriginal"));
  EXPECT_TRUE(d.pastedIs(*link.original));
  EXPECT_FALSE(d.open());
}

TEST(PanelMenus, TheScopeAndFilterMenusByClicks) {
  KeyDesk d;
  ASSERT_TRUE(d.ready());
  Pointer p{d};
  d.store().addTag(d.ids[0], "work");
  d.store().addTag(d.ids[1], "work");
  d.store().addTag(d.ids[1], "docs");
  const std::int64_t board = d.store().createBoard("Projects");
  d.store().addToBoard(d.ids[2], board);
  // Seven source applications, the first with the most clips.
  for (int a = 0; a < 7; ++a)
    for (int n = 0; n < 7 - a; ++n) {
      ClipRecord r;
      r.kind = a == 1 ? ClipKind::image : ClipKind::text;
      r.text = "from app " + std::to_string(a) + " #" + std::to_string(n);
      r.sourceApp = "org.example.app" + std::to_string(a);
      r.sourceName = "App " + std::to_string(a);
      r.created = KeyDesk::now() - 500 - a * 10 - n;
      d.store().insert(r, false);
    }
  d.model().reload();
  d.desk.draw(300);
  const QRect view = d.desk.onScreen(d.desk.item("mainView"));

  // The scope menu: no tags shown until "Tags" opens them, the menu open.
  ASSERT_TRUE(p.click("scopeButton"));
  ASSERT_TRUE(p.visible("scopeCard"));
  EXPECT_EQ(p.rect("scopeCard").topLeft() - view.topLeft(), QPoint(22, 62));
  EXPECT_EQ(p.rect("scopeCard").width(), 270);
  EXPECT_TRUE(p.checked("scopeRecent"));
  EXPECT_TRUE(p.visible("scopeBoardsHeader"));
  EXPECT_EQ(p.read("scopeBoard:Projects", "trailing").toString(), "1");
  EXPECT_EQ(p.read("scopeTags", "chevron").toString(), "chevron.right");
  EXPECT_EQ(p.shown("scopeTag:"), 0);
  ASSERT_TRUE(p.click("scopeTags"));
  EXPECT_TRUE(d.model().tagsOpen());
  EXPECT_EQ(d.model().panelMenu(), PanelMenu::scope);
  EXPECT_EQ(p.shown("scopeTag:"), 2);
  EXPECT_LT(p.rect("scopeTag:work").y(), p.rect("scopeTag:docs").y());
  const QImage scopeShot = d.desk.panelShot("scope-menu-tags-open");
  // The card's surface just inside its rounded corner.
  const QRect sc = inShot(d, p.rect("scopeCard"));
  EXPECT_TRUE(near(scopeShot.pixelColor(sc.left() + 4, sc.center().y()), surface(d, "scopeCard")))
      << scopeShot.pixelColor(sc.left() + 4, sc.center().y()).name().toStdString();
  ASSERT_TRUE(p.click("scopeTag:docs"));
  EXPECT_EQ(d.model().scope(), Scope::tagged("docs"));
  EXPECT_FALSE(d.model().panelMenu());

  // Open again: the tags stay open and "#docs" is checked; the backdrop
  // closes without a change, the header's buttons included.
  ASSERT_TRUE(p.click("scopeButton"));
  EXPECT_TRUE(p.checked("scopeTag:docs"));
  EXPECT_FALSE(p.checked("scopeRecent"));
  ASSERT_TRUE(p.click(view.topLeft() + QPoint(600, 400)));
  EXPECT_FALSE(d.model().panelMenu());
  EXPECT_EQ(d.model().scope(), Scope::tagged("docs"));
  ASSERT_TRUE(p.click("scopeButton"));
  ASSERT_TRUE(p.click("queueButton"));
  EXPECT_FALSE(d.model().panelMenu());
  EXPECT_EQ(d.model().scope(), Scope::tagged("docs"));
  ASSERT_TRUE(p.click("scopeButton"));
  ASSERT_TRUE(p.click("scopeBoard:Projects"));
  EXPECT_EQ(d.model().scope(), Scope::board(board));
  ASSERT_TRUE(p.click("scopeButton"));
  ASSERT_TRUE(p.click("scopePinned"));
  EXPECT_EQ(d.model().scope(), Scope::pinned());
  d.model().setScope(Scope::recent());

  // The filter menu: kinds add up, five of the seven apps, a filter on.
  ASSERT_TRUE(p.click("filterButton"));
  ASSERT_TRUE(p.visible("filterCard"));
  EXPECT_EQ(view.right() + 1 - p.rect("filterCard").right() - 1, 164);
  EXPECT_EQ(p.rect("filterCard").width(), 250);
  EXPECT_TRUE(p.checked("filterAllKinds"));
  EXPECT_TRUE(p.checked("filterAnyApp"));
  EXPECT_EQ(p.shown("filterApp:"), 5);
  EXPECT_FALSE(p.visible("filterClear"));
  ASSERT_TRUE(p.click("filterKind:Text"));
  ASSERT_TRUE(p.click("filterKind:Image"));
  EXPECT_EQ(d.model().filter().kinds, (std::set<ClipKind>{ClipKind::text, ClipKind::image}));
  EXPECT_TRUE(p.checked("filterKind:Text"));
  EXPECT_TRUE(p.checked("filterKind:Image"));
  EXPECT_FALSE(p.checked("filterAllKinds"));
  ASSERT_TRUE(p.click("filterApp:org.example.app1"));
  EXPECT_EQ(d.model().filter().app, "org.example.app1");
  EXPECT_FALSE(p.checked("filterAnyApp"));
  EXPECT_EQ(d.model().panelMenu(), PanelMenu::filter);
  EXPECT_TRUE(p.visible("filterClear"));
  // Only app 1's six pictures are left.
  EXPECT_EQ(d.model().clips().size(), 6u);
  const QImage filterShot = d.desk.panelShot("filter-menu-on");
  const QRect fc = inShot(d, p.rect("filterCard"));
  EXPECT_TRUE(near(filterShot.pixelColor(fc.left() + 4, fc.center().y()), surface(d, "filterCard")));
  ASSERT_TRUE(p.click("filterAllKinds"));
  EXPECT_TRUE(d.model().filter().kinds.empty());
  EXPECT_EQ(d.model().filter().app, "org.example.app1");
  ASSERT_TRUE(p.click("filterApp:org.example.app1"));
  EXPECT_FALSE(d.model().filter().app);
  EXPECT_TRUE(p.checked("filterAnyApp"));
  ASSERT_TRUE(p.click("filterKind:Code"));
  // Five apps and "Clear filter" are more than the panel is high: the card
  // stays on the surface and its rows scroll.
  const QRect filterCard = p.rect("filterCard");
  EXPECT_LE(filterCard.bottom(), view.bottom() - 8 + 1);
  EXPECT_FALSE(filterCard.contains(p.rect("filterClear")));
  ASSERT_TRUE(p.wheelTo("filterClear", "filterCard"));
  d.desk.panelShot("filter-menu-scrolled");
  ASSERT_TRUE(p.click("filterClear"));
  EXPECT_EQ(d.model().filter(), ClipFilter{});
  EXPECT_FALSE(d.model().panelMenu());

  // "New board…" closes the menu before the prompt comes.
  ASSERT_TRUE(p.click("scopeButton"));
  ASSERT_TRUE(p.click("scopeNewBoard"));
  EXPECT_FALSE(d.model().panelMenu());
  ASSERT_TRUE(spinFor([&] { return p.visible("promptCard"); }, 3000));
  ASSERT_TRUE(d.type("Later"));
  ASSERT_TRUE(p.click("promptButton:Cancel"));
  EXPECT_FALSE(d.desk.panel().prompt().shown());
  for (const Board& b : d.store().boards()) EXPECT_NE(b.name, "Later");
}

}  // namespace
}  // namespace vd
