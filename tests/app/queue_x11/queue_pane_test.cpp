// The queue pane over the real model and encrypted store, drawn by the real
// panel: its texts in the item tree, read back from root screenshots, and
// its buttons clicked by real X input.
#include <gtest/gtest.h>

#include "PaneDesk.h"
#include "app/preview/PreviewTexts.h"
#include "support/PasteProbe.h"

namespace vd {
namespace {

using test::BrowserDesk;
using test::click;
using test::shows;
using test::spinFor;
using test::textOf;

std::vector<std::int64_t> queuedIDs(BrowserDesk& d) {
  std::vector<std::int64_t> out;
  for (const auto& c : d.store().queue()) out.push_back(c.id);
  return out;
}

// A desk open in the queue scope over one stored clip.
struct QueueDesk : test::PaneDesk {
  bool start() {
    if (ready()) store().insert(test::textClip("somewhere else", test::now() - 100), false);
    return PaneDesk::start(Scope::queue(), "queuePane");
  }
};

TEST(QueuePaneView, AnEmptyQueueNamesTheCurrentShortcuts) {
  QueueDesk desk;
  ASSERT_TRUE(desk.start());
  const QString defaults = "Copy with Super+Ctrl+C or press Ctrl+E on a clip. Super+Ctrl+V pastes the next one.";
  EXPECT_EQ(textOf(desk, "queueEmptyText"), defaults);
  for (const char* hidden : {"orderLine", "selectedBox", "mergeButton", "clearButton", "pasteNextButton"})
    EXPECT_FALSE(shows(desk, hidden)) << hidden;
  std::string read = desk.readItem("empty-defaults", "queuePane");
  for (const char* want : {"Paste queue", "First in, first out", "Last in, first out", "Copy with Super+Ctrl+C",
                           "pastes the next one."})
    EXPECT_TRUE(test::readHas(read, want)) << want << " read:\n" << read;

  desk.settings().setHotkeys(HotkeyTable{{"queueCopy", "opt+cmd+C"}});
  desk.model().setHotkeyErrors({});
  desk.draw(200);
  EXPECT_EQ(textOf(desk, "queueEmptyText"),
            "Copy with Alt+Ctrl+C or press Ctrl+E on a clip. Super+Ctrl+V pastes the next one.");
  read = desk.readItem("empty-rebound", "queuePane");
  EXPECT_TRUE(test::readHas(read, "Copy with Alt+Ctrl+C")) << read;
}

TEST(QueuePaneView, TheOrderTheSelectedClipAndThePasteCount) {
  QueueDesk desk;
  ASSERT_TRUE(desk.start());
  const Date t = test::now();
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 10; ++i)
    ids.push_back(desk.store().insert(test::textClip("queued line " + std::to_string(i + 1), t - 50 + i), false));
  for (int i = 0; i < 3; ++i) desk.store().enqueue(ids[std::size_t(i)]);
  desk.model().reload();
  desk.model().setSelection(ids[0]);
  desk.draw(300);
  EXPECT_EQ(textOf(desk, "orderLine"), "Order: 1 → 2 → 3");
  EXPECT_EQ(textOf(desk, "pasteNextButton"), "Paste 1 of 3");
  EXPECT_EQ(textOf(desk, "selectedBoxText"), "queued line 1");
  for (const char* shown : {"moveUpButton", "moveDownButton", "removeButton", "mergeButton", "clearButton"})
    EXPECT_TRUE(shows(desk, shown)) << shown;
  // The paste button sits in the pane's bottom right corner.
  const QRect pane = desk.onScreen(desk.item("queuePane"));
  const QRect paste = desk.onScreen(desk.item("pasteNextButton"));
  EXPECT_NEAR(paste.right(), pane.right() - 16, 2);
  EXPECT_NEAR(paste.bottom(), pane.bottom() - 16, 2);
  std::string read = desk.readItem("three", "queuePane");
  for (const char* want : {"Order", "Paste 1 of 3", "queued line 1", "Remove", "Merge into one", "Clear"})
    EXPECT_TRUE(test::readHas(read, want)) << want << " read:\n" << read;

  for (int i = 3; i < 10; ++i) desk.store().enqueue(ids[std::size_t(i)]);
  desk.model().setQueueReversed(true);
  desk.model().reload();
  desk.draw(300);
  EXPECT_EQ(textOf(desk, "orderLine"), "Order: 1 → 2 → 3 → 4 → 5 → 6  (reversed)");
  EXPECT_EQ(textOf(desk, "pasteNextButton"), "Paste 1 of 10");
  read = desk.readItem("ten-reversed", "queuePane");
  for (const char* want : {"(reversed)", "Paste 1 of 10"}) EXPECT_TRUE(test::readHas(read, want)) << want << read;

  // Nothing selected: no box, no moves, no Remove.
  desk.model().setSelection(std::nullopt);
  desk.draw(200);
  for (const char* hidden : {"selectedBox", "moveUpButton", "moveDownButton", "removeButton"})
    EXPECT_FALSE(shows(desk, hidden)) << hidden;
  for (const char* shown : {"mergeButton", "clearButton", "pasteNextButton"}) EXPECT_TRUE(shows(desk, shown)) << shown;
}

TEST(QueuePaneView, TheBoxShowsImagesByNameSecretsMaskedAndEightLinesAtMost) {
  QueueDesk desk;
  ASSERT_TRUE(desk.start());
  const Date t = test::now();
  const std::string value = "sk_live_4eC39HqLyjWDarjtT1zdp7dc";
  ClipRecord secret = test::textClip(value, t - 3);
  secret.secret = true;
  secret.meta = "Possible secret";
  secret.expires = t + 3600;
  ClipRecord image = test::textClip("", t - 2);
  image.kind = ClipKind::image;
  image.meta = "48 × 48";
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += "line " + std::to_string(i) + "\n";
  const auto s = desk.store().insert(secret, false);
  const auto i = desk.store().insert(image, false);
  const auto l = desk.store().insert(test::textClip(lines, t - 1), false);
  for (auto id : {s, i, l}) desk.store().enqueue(id);
  desk.model().reload();

  desk.model().setSelection(s);
  desk.draw(300);
  EXPECT_EQ(textOf(desk, "selectedBoxText").toStdString(), PreviewTexts::kMask);
  const std::string tree = test::joinedTexts(desk.item("queuePane"));
  EXPECT_EQ(tree.find(value), std::string::npos) << tree;
  const std::string read =
      desk.readItem("secret", "selectedBox", 3);
  EXPECT_FALSE(test::readHas(read, "sk_live")) << read;

  desk.model().setSelection(i);
  desk.draw(200);
  EXPECT_EQ(textOf(desk, "selectedBoxText"), "Image");

  desk.model().setSelection(l);
  desk.draw(200);
  QQuickItem* box = desk.item("selectedBoxText");
  EXPECT_EQ(box->property("lineCount").toInt(), 8);
  EXPECT_TRUE(box->property("text").toString().startsWith("line 1\nline 2\n"));
  EXPECT_FALSE(box->property("text").toString().contains("line 9"));
  desk.shot("eight-lines");
}

TEST(QueuePaneView, EachButtonCallsTheModel) {
  QueueDesk desk;
  ASSERT_TRUE(desk.start());
  const Date t = test::now();
  const auto a = desk.store().insert(test::textClip("alpha", t - 3), false);
  const auto b = desk.store().insert(test::textClip("beta", t - 2), false);
  const auto c = desk.store().insert(test::textClip("gamma", t - 1), false);
  for (auto id : {a, b, a, c}) desk.store().enqueue(id);
  desk.model().reload();
  desk.model().setSelection(b);
  desk.draw(300);

  // The picker's right half, then its left.
  const QRect picker = desk.onScreen(desk.item("orderPicker"));
  auto clickAt = [](QPoint p) {
    return test::run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"}).has_value();
  };
  ASSERT_TRUE(clickAt({picker.left() + picker.width() * 3 / 4, picker.center().y()}));
  ASSERT_TRUE(spinFor([&] { return desk.model().queueReversed(); }, 3000));
  ASSERT_TRUE(clickAt({picker.left() + picker.width() / 4, picker.center().y()}));
  ASSERT_TRUE(spinFor([&] { return !desk.model().queueReversed(); }, 3000));

  ASSERT_TRUE(click(desk, "moveUpButton"));
  ASSERT_TRUE(spinFor([&] { return queuedIDs(desk) == std::vector<std::int64_t>{b, a, a, c}; }, 3000));
  ASSERT_TRUE(click(desk, "moveUpButton"));  // at the front already
  desk.draw(200);
  EXPECT_EQ(queuedIDs(desk), (std::vector<std::int64_t>{b, a, a, c}));
  ASSERT_TRUE(click(desk, "moveDownButton"));
  ASSERT_TRUE(spinFor([&] { return queuedIDs(desk) == std::vector<std::int64_t>{a, b, a, c}; }, 3000));

  // Queued twice, removed entirely.
  desk.model().setSelection(a);
  desk.draw(100);
  ASSERT_TRUE(click(desk, "removeButton"));
  ASSERT_TRUE(spinFor([&] { return queuedIDs(desk) == std::vector<std::int64_t>{b, c}; }, 3000));
  EXPECT_EQ(textOf(desk, "pasteNextButton"), "Paste 1 of 2");

  const int before = desk.store().count();
  ASSERT_TRUE(click(desk, "mergeButton"));
  ASSERT_TRUE(spinFor([&] { return desk.store().queueCount() == 0; }, 3000));
  EXPECT_EQ(desk.store().count(), before + 1);
  EXPECT_EQ(desk.store().search("", {}, 1).front().text, "beta\ngamma");
  ASSERT_TRUE(spinFor([&] { return desk.model().toast() && desk.model().toast()->text == "Merged 2 clips"; }, 3000));
  EXPECT_TRUE(shows(desk, "queueEmptyText"));

  desk.store().enqueue(a);
  desk.store().enqueue(c);
  desk.model().reload();
  desk.draw(200);
  ASSERT_TRUE(click(desk, "clearButton"));
  ASSERT_TRUE(spinFor([&] { return desk.store().queueCount() == 0; }, 3000));
}

// The paste button pastes into the application in front while the panel,
// which holds the keyboard, stays open.
TEST(QueuePaneView, ThePasteButtonPastesTheNextClipAndLeavesThePanelOpen) {
  test::PasteProbe probe;
  ASSERT_TRUE(test::probeBelow(probe));
  QueueDesk desk;
  ASSERT_TRUE(desk.start());
  const Date t = test::now();
  std::vector<std::int64_t> ids;
  for (const char* s : {"first queued", "second queued", "third queued"})
    ids.push_back(desk.store().insert(test::textClip(s, t - 10 + double(ids.size())), false));
  for (auto id : ids) desk.store().enqueue(id);
  desk.model().reload();
  desk.draw(300);
  ASSERT_EQ(textOf(desk, "pasteNextButton"), "Paste 1 of 3");

  ASSERT_TRUE(click(desk, "pasteNextButton"));
  EXPECT_EQ(probe.waitText("first queued", 10000), "first queued");
  ASSERT_TRUE(spinFor([&] { return textOf(desk, "pasteNextButton") == "Paste 1 of 2"; }, 5000));
  desk.draw(500);  // past the focus-loss check
  EXPECT_EQ(desk.panel().state().mode(), PanelMode::open);
  EXPECT_TRUE(desk.panel().window()->isKey());
  // The panel has the keyboard again: typing goes to its search field.
  ASSERT_TRUE(test::run("xdotool", {"type", "--delay", "40", "zq"}).has_value());
  EXPECT_TRUE(spinFor([&] { return desk.model().query() == "zq"; }, 5000)) << desk.model().query();
  EXPECT_EQ(probe.currentText().value_or(""), "first queued");
  desk.shot("pasted-one");
}

}  // namespace
}  // namespace vd
