// The open panel's key map over fakes: the focused text's commands, the
// list and paste keys, the ask card and the Ctrl shortcuts.
#include <gtest/gtest.h>

#include "PanelRig.h"
#include "app/ai/AskState.h"
#include "core/shortcuts/ShortcutText.h"

namespace vd {
namespace {

using test::PanelRig;

using namespace test::panelkeys;

// Three clips, newest first: "three", "two", "one"; the panel open.
struct Keys : ::testing::Test {
  PanelRig rig;
  std::int64_t one = 0, two = 0, three = 0;
  void SetUp() override {
    one = rig.put(rig.text("one", 30));
    two = rig.put(rig.text("two", 20));
    three = rig.put(rig.text("three", 10));
    rig.model->start();
    rig.panel->open(std::nullopt);
    rig.settle();
  }
  bool press(const KeyPress& k) { return rig.panel->handle(k); }
  std::string pasted() { return rig.pasteboard.string("public.utf8-plain-text").value_or(""); }
  void select(std::int64_t id) { rig.model->setSelection(id); }
};

TEST_F(Keys, TheFocusedTextTakesItsEditingCommands) {
  struct Case {
    const char* name;
    KeyPress k;
    bool editable, selection;
    const char* call;  // "" for none
    bool consumed;
  };
  const Case cases[] = {
      {"select all", letter('a', C), true, false, "selectAll", true},
      {"cut", letter('x', C), true, false, "cut", true},
      {"paste", letter('v', C), true, false, "paste", true},
      {"undo", letter('z', C), true, false, "undo", true},
      {"redo", key('Z', C | S, "Z"), true, false, "redo", true},
      {"redo, lower case", key('z', C | S, "z"), true, false, "redo", true},
      {"copy of a selection", letter('c', C), true, true, "copy", true},
      // Read-only text (the first-run card's sentence) copies too.
      {"copy from read-only text", letter('c', C), false, true, "copy", true},
      {"no select all in read-only text", letter('a', C), false, false, "", false},
      {"Alt leaves the field alone", letter('a', C | A), true, false, "", false},
      {"Super leaves the field alone", letter('a', C | Su), true, false, "", false},
      {"other letters are not the field's", letter('q', C), true, false, "", false},
  };
  for (const Case& c : cases) {
    rig.window->text = test::FakeText{c.editable, c.selection, {}};
    EXPECT_EQ(press(c.k), c.consumed) << c.name;
    const std::vector<std::string> want = *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
    EXPECT_EQ(rig.window->text->calls, want) << c.name;
  }
}

TEST_F(Keys, CtrlCWithoutAFieldSelectionCopiesTheSelectedClip) {
  rig.window->text = test::FakeText{true, false, {}};
  select(two);
  EXPECT_TRUE(press(letter('c', C)));
  EXPECT_TRUE(rig.window->text->calls.empty());
  EXPECT_EQ(pasted(), "two");
  EXPECT_EQ(rig.toasts.back(), "Copied");
  EXPECT_EQ(rig.mode(), PanelMode::open);
  // With a query the field has it; no clip is copied.
  rig.model->setQuery("t");
  rig.pasteboard.copyText("");
  EXPECT_FALSE(press(letter('c', C)));
  EXPECT_EQ(pasted(), "");
}

TEST_F(Keys, AnotherFieldOfThePanelKeepsEveryKeyButEsc) {
  rig.window->text = test::FakeText{true, false, {}};
  rig.model->setSearchFocused(false);
  select(three);
  for (const KeyPress& k : {key(kDown), key(kUp), key(kReturn), key(kBackSpace), letter('p', C), letter('1', C)})
    EXPECT_FALSE(press(k)) << k.keysym;
  EXPECT_EQ(rig.model->selected()->id, three);
  EXPECT_EQ(pasted(), "");
  EXPECT_TRUE(press(key(kEsc)));
  EXPECT_EQ(rig.mode(), PanelMode::closed);
}

TEST_F(Keys, ArrowsStepAndStopAtTheEnds) {
  // Held down, each repeat is one step; the ends hold.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(press(key(kDown)));
  EXPECT_EQ(rig.model->selected()->id, one);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(press(key(kUp, S)));
  EXPECT_EQ(rig.model->selected()->id, three);
}

TEST_F(Keys, DeleteAndBackSpace) {
  struct Case {
    const char* name;
    KeyPress k;
    const char* query;
    bool consumed, deletes;
  };
  const Case cases[] = {
      {"BackSpace, empty field", key(kBackSpace), "", true, true},
      {"Delete, empty field", key(kDelete), "", true, true},
      {"BackSpace types into a query", key(kBackSpace), "t", false, false},
      {"Delete types into a query", key(kDelete), "t", false, false},
      {"Ctrl+BackSpace with a query deletes the clip", key(kBackSpace, C), "t", true, true},
      {"Super+BackSpace is the field's", key(kBackSpace, Su), "", false, false},
  };
  for (const Case& c : cases) {
    rig.history->rows.clear();
    rig.put(rig.text("two", 20));
    const auto id = rig.put(rig.text("three", 10));
    rig.model->setQuery(c.query);
    rig.model->reload();
    select(id);
    EXPECT_EQ(press(c.k), c.consumed) << c.name;
    EXPECT_EQ(rig.history->rows.count(id) == 0, c.deletes) << c.name;
  }
}

TEST_F(Keys, DeleteTakesTheMultiSelectionAndNothingWithoutASelection) {
  select(three);
  rig.model->setMulti({one, two});
  EXPECT_TRUE(press(key(kBackSpace)));
  EXPECT_EQ(rig.history->rows.size(), 1u);
  EXPECT_TRUE(rig.history->rows.count(three));
  rig.model->setMulti({});
  rig.model->setSelection(std::nullopt);
  rig.history->rows.clear();
  rig.model->reload();
  // Held down over an empty list: nothing to do, nothing breaks.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(press(key(kDelete)));
}

TEST_F(Keys, EscUndoesOneThingAtATimeThenCloses) {
  rig.model->setQuery("t");
  rig.model->setShowPasteAs(true);
  rig.ai.setAskState(AskState::working("where"));
  rig.model->setPanelMenu(PanelMenu::scope);
  rig.model->setPermissionCard(PermissionCard::pasteboard());

  EXPECT_TRUE(press(key(kEsc)));
  EXPECT_FALSE(rig.model->permissionCard());
  EXPECT_TRUE(rig.model->panelMenu());
  EXPECT_TRUE(press(key(kEsc)));
  EXPECT_FALSE(rig.model->panelMenu());
  EXPECT_TRUE(rig.ai.askState());
  EXPECT_TRUE(press(key(kEsc)));
  EXPECT_FALSE(rig.ai.askState());
  EXPECT_TRUE(rig.model->showPasteAs());
  EXPECT_TRUE(press(key(kEsc)));
  EXPECT_FALSE(rig.model->showPasteAs());
  EXPECT_EQ(rig.model->query(), "t");
  EXPECT_TRUE(press(key(kEsc)));
  EXPECT_EQ(rig.model->query(), "");
  EXPECT_EQ(rig.mode(), PanelMode::open);
  EXPECT_TRUE(press(key(kEsc)));
  EXPECT_EQ(rig.mode(), PanelMode::closed);
}

TEST_F(Keys, ReturnAndKeypadEnter) {
  struct Case {
    const char* name;
    KeyPress k;
    const char* query;
    bool card;
    bool consumed;
    const char* pasted;
    bool pasteAs;
  };
  const Case cases[] = {
      {"Return pastes", key(kReturn), "", false, true, "two", false},
      {"keypad Enter pastes", key(kEnter), "", false, true, "two", false},
      {"Alt+Return pastes", key(kReturn, A), "", false, true, "two", false},
      {"a permission card keeps Return", key(kReturn), "", true, false, "", false},
      {"a permission card keeps Enter", key(kEnter), "", true, false, "", false},
      {"Shift+Return shows the paste-as choices", key(kReturn, S), "", false, true, "", true},
      // Listed by a clip that holds the blanks.
      {"Ctrl+Return over blanks pastes", key(kReturn, C), " \t ", false, true, "a \t b", false},
  };
  const auto blanks = rig.put(rig.text("a \t b", 40));
  for (const Case& c : cases) {
    rig.panel->open(std::nullopt);
    rig.pasteboard.copyText("");
    rig.model->setQuery(c.query);
    rig.model->reload();
    select(*c.query ? blanks : two);
    if (c.card) rig.model->setPermissionCard(PermissionCard::pasteboard());
    EXPECT_EQ(press(c.k), c.consumed) << c.name;
    EXPECT_EQ(pasted(), c.pasted) << c.name;
    EXPECT_EQ(rig.model->showPasteAs(), c.pasteAs) << c.name;
    EXPECT_TRUE(rig.ai.questions.empty()) << c.name;
    rig.model->setShowPasteAs(false);
    rig.model->setPermissionCard(std::nullopt);
    rig.settle();
  }
}

TEST_F(Keys, CtrlReturnAsksTheQueryAsTyped) {
  select(two);
  for (const char* q : {"ab", " where is the invoice? "}) {
    rig.model->setQuery(q);
    EXPECT_TRUE(press(key(kReturn, C))) << q;
  }
  EXPECT_EQ(rig.ai.questions, (std::vector<std::string>{"ab", " where is the invoice? "}));
  EXPECT_EQ(pasted(), "");
}

TEST_F(Keys, ReturnOverTheAskCard) {
  select(two);
  // Still working: nothing.
  rig.ai.setAskState(AskState::working("invoice"));
  EXPECT_TRUE(press(key(kReturn)));
  EXPECT_TRUE(rig.ai.askState());
  EXPECT_EQ(pasted(), "");
  // Failed, or answered without an answer: the card goes, nothing is pasted.
  AskState unanswered{AskState::Kind::done, "invoice", std::nullopt, rig.model->selected(), {}, {}, {}, {}};
  for (const AskState& s : {AskState::failed("no engine"), unanswered}) {
    rig.ai.setAskState(s);
    EXPECT_TRUE(press(key(kReturn)));
    EXPECT_FALSE(rig.ai.askState());
    EXPECT_EQ(pasted(), "");
  }
  // Answered: the answer is pasted as text.
  AskState answered = unanswered;
  answered.answer = "INV-2291";
  rig.ai.setAskState(answered);
  EXPECT_TRUE(press(key(kReturn)));
  EXPECT_FALSE(rig.ai.askState());
  EXPECT_EQ(pasted(), "INV-2291");
}

TEST_F(Keys, CtrlDigitsPasteTheListedClipOrInsertTheSnippet) {
  struct Case {
    const char* name;
    KeyPress k;
    const char* pasted;
  };
  const Case cases[] = {
      {"Ctrl+1", letter('1', C), "three"},
      {"Ctrl+3", letter('3', C), "one"},
      {"Alt+Ctrl+3", letter('3', C | A), "one"},
      {"Ctrl+7 beyond the list", letter('7', C), ""},
      {"Ctrl+Shift+3 is no digit", key('#', C | S, "#"), ""},
  };
  for (const Case& c : cases) {
    rig.panel->open(std::nullopt);
    rig.pasteboard.copyText("");
    press(c.k);
    EXPECT_EQ(pasted(), c.pasted) << c.name;
    rig.settle();
  }
  rig.history->snippetList = {{1, "sig", "Signature", "Regards"}, {2, "addr", "Address", "1 Main St"}};
  rig.panel->open(std::nullopt);
  rig.model->setScope(Scope::snippets());
  rig.model->reload();
  rig.pasteboard.copyText("");
  EXPECT_TRUE(press(letter('3', C)));
  EXPECT_EQ(pasted(), "");
  EXPECT_TRUE(press(letter('2', C)));
  EXPECT_EQ(pasted(), "1 Main St");
}

TEST_F(Keys, ReturnInTheSnippetsScopeInsertsTheSnippet) {
  rig.history->snippetList = {{1, "sig", "Signature", "Regards"}};
  rig.model->setScope(Scope::snippets());
  rig.model->reload();
  EXPECT_TRUE(press(key(kReturn)));
  EXPECT_EQ(pasted(), "Regards");
}

TEST_F(Keys, CtrlShortcuts) {
  select(two);
  EXPECT_TRUE(press(letter('p', C)));
  EXPECT_TRUE(rig.history->rows[two].pinned);
  EXPECT_TRUE(press(letter('p', C)));
  EXPECT_FALSE(rig.history->rows[two].pinned);
  EXPECT_TRUE(press(letter('e', C)));
  EXPECT_EQ(rig.history->queueIDs, (std::vector<std::int64_t>{two}));
  EXPECT_EQ(rig.toasts.back(), "Added to queue (1)");
  rig.model->setMulti({one, three});
  EXPECT_TRUE(press(letter('d', C)));
  ASSERT_TRUE(rig.model->diffPair());
  // The open sheet would take every key.
  rig.model->setDiffPair(std::nullopt);
  // Shift or Alt, and letters without a row, are not ours; nor are plain letters.
  for (const KeyPress& k : {letter('p', C | S), letter('p', C | A), letter('q', C), letter('p')})
    EXPECT_FALSE(press(k));
  EXPECT_FALSE(rig.history->rows[two].pinned);
}

TEST_F(Keys, CtrlPAndCtrlEWithoutAStoredClipDoNothing) {
  rig.history->rows.clear();
  rig.model->reload();
  EXPECT_TRUE(press(letter('p', C)));
  EXPECT_TRUE(press(letter('e', C)));
  EXPECT_TRUE(rig.history->queueIDs.empty());
  EXPECT_TRUE(rig.toasts.empty());
}

TEST_F(Keys, APinTheStoreRefusesSaysSo) {
  select(two);
  rig.history->failing = {"setPinned"};
  EXPECT_TRUE(press(letter('p', C)));
  ASSERT_FALSE(rig.toasts.empty());
  EXPECT_EQ(rig.toasts.back().rfind("Could not pin the clip: ", 0), 0u) << rig.toasts.back();
  EXPECT_FALSE(rig.history->rows[two].pinned);
}

}  // namespace
}  // namespace vd
