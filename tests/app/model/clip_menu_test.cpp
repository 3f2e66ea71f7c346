// A clip row's context menu over the model: every verb on the row's own
// clip, never the selection; a one-time code, a cleaned link, refusals of
// the store, and the new-board prompt's answers.
#include <gtest/gtest.h>

#include "ModelFakes.h"
#include "app/model/ClipMenu.h"
#include "app/model/NewBoardPrompt.h"

namespace vd {
namespace {

using test::ModelRig;

// Two clips, "older" selected; the menu opens on "newer".
struct Menu : ::testing::Test {
  ModelRig rig;
  std::int64_t older = 0, newer = 0;
  void SetUp() override {
    rig.trusted = true;
    older = rig.put(rig.text("older", 20));
    newer = rig.put(rig.text("newer", 10));
    rig.model->start();
    rig.model->setSelection(older);
  }
  ClipMenu& menu() { return rig.model->clipMenu(); }
  int positionOf(std::int64_t id) {
    const auto& clips = rig.model->clips();
    for (std::size_t i = 0; i < clips.size(); ++i)
      if (clips[i].id == id) return int(i);
    return -1;
  }
  void openOn(std::int64_t id) { menu().openAt(positionOf(id)); }
  std::string pasted() { return rig.pasteboard.string("public.utf8-plain-text").value_or(""); }
  std::string last() { return rig.toasts.empty() ? "" : rig.toasts.back(); }
};

TEST_F(Menu, EveryVerbActsOnTheRowsClipAndClosesTheMenu) {
  struct Case {
    const char* name;
    std::function<void(ClipMenu&)> verb;
    std::function<bool(Menu&)> done;
    const char* toast;  // "" for none
  };
  const Case cases[] = {
      {"paste", [](ClipMenu& m) { m.paste(); }, [](Menu& t) { return t.pasted() == "newer"; }, ""},
      {"paste as plain text", [](ClipMenu& m) { m.pastePlain(); }, [](Menu& t) { return t.pasted() == "newer"; }, ""},
      {"copy", [](ClipMenu& m) { m.copy(); }, [](Menu& t) { return t.pasted() == "newer"; }, "Copied"},
      {"pin", [](ClipMenu& m) { m.togglePin(); }, [](Menu& t) { return t.rig.history->rows[t.newer].pinned; }, ""},
      {"add to queue", [](ClipMenu& m) { m.enqueue(); },
       [](Menu& t) { return t.rig.history->queueIDs == std::vector<std::int64_t>{t.newer}; }, "Added to queue (1)"},
      {"add to a board", [](ClipMenu& m) { m.addToBoard(1); }, [](Menu& t) { return t.rig.history->onBoard(t.newer, 1); },
       "Added to board"},
      {"delete", [](ClipMenu& m) { m.remove(); }, [](Menu& t) { return !t.rig.history->rows.count(t.newer); }, "Deleted"},
  };
  rig.history->boardList = {{1, "Work", 0}};
  // Delete comes last: each case starts from the same history.
  for (const Case& c : cases) {
    rig.history->queueIDs.clear();
    rig.history->boardPairs.clear();
    rig.history->rows[newer].pinned = false;
    rig.model->reload();
    rig.toasts.clear();
    rig.pasteboard.clear();
    openOn(newer);
    ASSERT_TRUE(menu().isOpen()) << c.name;
    c.verb(menu());
    EXPECT_FALSE(menu().isOpen()) << c.name;
    EXPECT_TRUE(c.done(*this)) << c.name;
    EXPECT_EQ(last(), c.toast) << c.name;
    EXPECT_EQ(rig.model->selection(), older) << c.name;
  }
}

TEST_F(Menu, APinnedClipUnpinsWithoutAToastAndAClipQueuedTwiceCountsBoth) {
  rig.history->rows[newer].pinned = true;
  rig.model->reload();
  openOn(newer);
  EXPECT_TRUE(menu().pinned());
  menu().togglePin();
  EXPECT_FALSE(rig.history->rows[newer].pinned);
  EXPECT_TRUE(rig.toasts.empty());

  for (int i = 0; i < 2; ++i) {
    openOn(newer);
    menu().enqueue();
  }
  EXPECT_EQ(rig.history->queueIDs, (std::vector<std::int64_t>{newer, newer}));
  EXPECT_EQ(rig.toasts, (std::vector<std::string>{"Added to queue (1)", "Added to queue (2)"}));
}

TEST_F(Menu, AOneTimeCodeIsNeitherPinnedNorQueuedButPastesCopiesAndGoes) {
  rig.model->captured(rig.code("482913"), 1);
  ASSERT_EQ(rig.model->clips().front().id < 0, true);
  const std::int64_t code = rig.model->clips().front().id;
  rig.toasts.clear();
  openOn(code);
  EXPECT_FALSE(menu().stored());
  menu().togglePin();
  openOn(code);
  menu().enqueue();
  openOn(code);
  menu().addToBoard(1);
  EXPECT_TRUE(rig.toasts.empty());
  EXPECT_TRUE(rig.history->queueIDs.empty());

  openOn(code);
  menu().copy();
  EXPECT_EQ(pasted(), "482913");
  openOn(code);
  menu().remove();
  EXPECT_TRUE(rig.model->codes().empty());
  EXPECT_EQ(rig.history->rows.size(), 2u);
}

TEST_F(Menu, TheOriginalLinkPastesAsFirstCopiedAndOnlyACleanedLinkHasIt) {
  ClipRecord link = rig.text("https://shop.example/item");
  link.kind = ClipKind::url;
  link.original = "https://shop.example/item?utm_source=mail";
  const std::int64_t id = rig.put(link);
  rig.model->reload();
  openOn(newer);
  EXPECT_FALSE(menu().hasOriginal());
  menu().pasteOriginal();
  EXPECT_EQ(pasted(), "");
  openOn(id);
  EXPECT_TRUE(menu().hasOriginal());
  menu().pasteOriginal();
  EXPECT_EQ(pasted(), "https://shop.example/item?utm_source=mail");
}

TEST_F(Menu, RefusalsAreSaidAndNeverShownAsDone) {
  struct Case {
    const char* failing;
    std::function<void(ClipMenu&)> verb;
    const char* toast;
  };
  const Case cases[] = {
      {"setPinned", [](ClipMenu& m) { m.togglePin(); }, "Could not pin the clip: disk I/O error"},
      {"enqueue", [](ClipMenu& m) { m.enqueue(); }, "disk I/O error"},
      {"addToBoard", [](ClipMenu& m) { m.addToBoard(1); }, "Could not add to the board: disk I/O error"},
  };
  for (const Case& c : cases) {
    rig.history->failing = {c.failing};
    rig.toasts.clear();
    openOn(newer);
    c.verb(menu());
    EXPECT_EQ(rig.toasts, (std::vector<std::string>{c.toast})) << c.failing;
  }
}

TEST_F(Menu, AClipDeletedWhileItsMenuIsOpenStillPastesItsCopy) {
  openOn(newer);
  rig.history->rows.erase(newer);
  rig.model->reload();
  ASSERT_TRUE(menu().isOpen());
  menu().paste();
  EXPECT_EQ(pasted(), "newer");
  // Pinning what is gone changes nothing and is no error.
  openOn(older);
  rig.history->rows.erase(older);
  menu().togglePin();
  EXPECT_TRUE(rig.toasts.empty());
  EXPECT_FALSE(menu().isOpen());
}

TEST_F(Menu, PlacesPastTheListOpenNothing) {
  for (int at : {-1, 2, 99}) {
    menu().openAt(at);
    EXPECT_FALSE(menu().isOpen()) << at;
  }
}

TEST_F(Menu, TheNewBoardPromptMakesTheBoardFromWhatWasTyped) {
  struct Case {
    const char* name;
    int button;
    std::string typed;
    std::vector<std::string> boards;
  };
  const Case cases[] = {
      {"trimmed", 0, " \tWork \t", {"Work"}},
      {"blank", 0, " \t ", {}},
      {"cancelled", 1, "Work", {}},
      {"dismissed", -1, "Work", {}},
      {"a line break stays", 0, " two\nlines ", {"two\nlines"}},
      {"ten thousand characters", 0, std::string(10000, 'b'), {std::string(10000, 'b')}},
  };
  for (const Case& c : cases) {
    rig.history->boardList.clear();
    rig.history->boardPairs.clear();
    openOn(newer);
    menu().newBoard();
    EXPECT_FALSE(menu().isOpen()) << c.name;
    ASSERT_EQ(rig.alerts.asked.size(), 1u) << c.name;
    const Alert& a = rig.alerts.asked.front().alert;
    EXPECT_EQ(a.message, "New board");
    EXPECT_EQ(a.informative, "Name the board.");
    EXPECT_EQ(a.buttons, (std::vector<std::string>{"Create", "Cancel"}));
    ASSERT_TRUE(a.field);
    EXPECT_EQ(a.field->width, 240);
    EXPECT_EQ(a.field->height, 24);
    EXPECT_EQ(a.field->placeholder, "");
    rig.alerts.answer(c.button, c.typed);
    std::vector<std::string> names;
    for (const auto& b : rig.history->boardList) names.push_back(b.name);
    EXPECT_EQ(names, c.boards) << c.name;
    if (!c.boards.empty()) EXPECT_TRUE(rig.history->onBoard(newer, rig.history->boardList.front().id)) << c.name;
  }
  // The scope menu's road: a board with no clip on it; an existing name is
  // the existing board.
  rig.history->boardList = {{7, "Work", 0}};
  rig.history->boardPairs.clear();
  rig.model->askNewBoard();
  rig.alerts.answer(0, "Work");
  EXPECT_EQ(rig.history->boardList.size(), 1u);
  EXPECT_TRUE(rig.history->boardPairs.empty());
  EXPECT_EQ(rig.model->selection(), older);
}

TEST_F(Menu, TagsComeMostUsedFirstAndNoneWhenTheStoreCannotSay) {
  rig.history->rows[older].tags = {"work", "docs"};
  rig.history->rows[newer].tags = {"work"};
  EXPECT_EQ(rig.model->allTags(), (QStringList{"work", "docs"}));
  rig.history->failing = {"allTags"};
  EXPECT_TRUE(rig.model->allTags().isEmpty());
}

}  // namespace
}  // namespace vd
