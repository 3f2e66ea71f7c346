// What lies over the open panel and takes every key while it is up: the
// prompt, a clip's menu and the diff sheet; and the prompt as the panel's
// own alerts.
#include <gtest/gtest.h>

#include "PanelRig.h"
#include "app/model/ClipMenu.h"
#include "app/model/NewBoardPrompt.h"
#include "core/shortcuts/ShortcutText.h"

namespace vd {
namespace {

using test::PanelRig;

using namespace test::panelkeys;

// Two clips, "two" selected; the panel open.
struct Layers : ::testing::Test {
  PanelRig rig;
  std::int64_t one = 0, two = 0;
  void SetUp() override {
    one = rig.put(rig.text("one", 20));
    two = rig.put(rig.text("two", 10));
    rig.model->start();
    rig.panel->open(std::nullopt);
    rig.settle();
    rig.model->setSelection(two);
  }
  PanelPrompt& prompt() { return rig.panel->prompt(); }
  bool press(const KeyPress& k) { return rig.panel->handle(k); }
  std::string pasted() { return rig.pasteboard.string("public.utf8-plain-text").value_or(""); }
  // The prompt's field has the keyboard, as its card gives it.
  void typeIntoPrompt(const std::string& text) {
    rig.window->text = test::FakeText{};
    rig.model->setSearchFocused(false);
    prompt().setText(QString::fromStdString(text));
  }
  std::vector<std::string> boardNames() {
    std::vector<std::string> out;
    for (const auto& b : rig.history->boardList) out.push_back(b.name);
    return out;
  }
};

TEST_F(Layers, NothingBehindALayerHearsTheKeys) {
  struct Layer {
    const char* name;
    std::function<void(Layers&)> up;
  };
  const Layer layers[] = {
      {"the prompt", [](Layers& t) { t.rig.model->askNewBoard(); }},
      {"a clip's menu", [](Layers& t) { t.rig.model->clipMenu().openAt(1); }},
      {"the diff sheet",
       [](Layers& t) { t.rig.model->setDiffPair(std::pair{*t.rig.history->clip(t.one), *t.rig.history->clip(t.two)}); }},
  };
  const KeyPress keys[] = {key(kDown),     key(kBackSpace), key(kDelete, C), letter('1', C), letter('p', C),
                           letter('e', C), letter('c', C),  letter('d', C),  letter('q')};
  for (const Layer& l : layers) {
    l.up(*this);
    for (const KeyPress& k : keys) EXPECT_TRUE(press(k)) << l.name << " " << k.keysym;
    // Return confirms the prompt alone; a menu or the sheet only takes it.
    if (!prompt().shown()) EXPECT_TRUE(press(key(kReturn))) << l.name;
    EXPECT_EQ(rig.model->selection(), two) << l.name;
    EXPECT_EQ(rig.history->rows.size(), 2u) << l.name;
    EXPECT_FALSE(rig.history->rows[two].pinned) << l.name;
    EXPECT_TRUE(rig.history->queueIDs.empty()) << l.name;
    EXPECT_EQ(pasted(), "") << l.name;
    EXPECT_TRUE(rig.ai.questions.empty()) << l.name;
    // Esc closes the layer and nothing else.
    EXPECT_TRUE(press(key(kEsc))) << l.name;
    EXPECT_FALSE(prompt().shown() || rig.model->clipMenu().isOpen() || rig.model->diffPair()) << l.name;
    EXPECT_EQ(rig.mode(), PanelMode::open) << l.name;
    EXPECT_TRUE(boardNames().empty()) << l.name;
  }
}

TEST_F(Layers, ThePromptsFieldKeepsItsKeysAndReturnCreates) {
  for (std::uint32_t confirm : {kReturn, kEnter}) {
    rig.history->boardList.clear();
    rig.model->clipMenu().openAt(0);
    rig.model->clipMenu().newBoard();
    ASSERT_TRUE(prompt().shown());
    typeIntoPrompt(" Work ");
    // Typing, arrows and deleting stay in the field.
    for (const KeyPress& k : {letter('w'), key(kBackSpace), key(kDown), letter('a', C), letter('v', C)})
      EXPECT_FALSE(press(k)) << k.keysym;
    EXPECT_TRUE(press(key(confirm)));
    EXPECT_FALSE(prompt().shown());
    EXPECT_EQ(boardNames(), (std::vector<std::string>{"Work"}));
    EXPECT_TRUE(rig.history->onBoard(rig.model->clips()[0].id, rig.history->boardList[0].id));
    EXPECT_EQ(rig.model->selection(), two);
    rig.model->setSearchFocused(true);
  }
}

TEST_F(Layers, EscClosesTheTopmostFirst) {
  rig.model->setDiffPair(std::pair{*rig.history->clip(one), *rig.history->clip(two)});
  rig.model->askNewBoard();
  typeIntoPrompt("Work");
  EXPECT_TRUE(press(key(kEsc)));
  EXPECT_FALSE(prompt().shown());
  EXPECT_TRUE(rig.model->diffPair());
  EXPECT_TRUE(boardNames().empty());
  EXPECT_TRUE(press(key(kEsc)));
  EXPECT_FALSE(rig.model->diffPair());
  EXPECT_EQ(rig.mode(), PanelMode::open);
  EXPECT_TRUE(press(key(kEsc)));
  rig.settle();
  EXPECT_EQ(rig.mode(), PanelMode::closed);
}

TEST_F(Layers, ClosingThePanelDismissesThePromptAndTheMenu) {
  rig.model->clipMenu().openAt(0);
  EXPECT_TRUE(rig.model->clipMenu().isOpen());
  rig.panel->close(false);
  EXPECT_FALSE(rig.model->clipMenu().isOpen());

  rig.panel->open(std::nullopt);
  rig.settle();
  std::vector<int> answers;
  for (int i = 0; i < 2; ++i) prompt().ask(NewBoardPrompt::alert(), [&](AlertAnswer a) { answers.push_back(a.button); });
  rig.panel->close(true);
  EXPECT_EQ(answers, (std::vector<int>{-1, -1}));
  EXPECT_FALSE(prompt().shown());
}

TEST_F(Layers, AClickOutsideLeavesThePanelOpenWhileThePromptAsks) {
  rig.model->askNewBoard();
  rig.monitors.clickElsewhere({5, 900});
  rig.settle();
  EXPECT_EQ(rig.mode(), PanelMode::open);
  EXPECT_TRUE(prompt().shown());
  prompt().answer(1);
  rig.monitors.clickElsewhere({5, 900});
  rig.settle();
  EXPECT_EQ(rig.mode(), PanelMode::closed);
}

TEST(PanelPrompt, OneCardAtATimeEachAnsweredOnceWithItsOwnText) {
  bool open = true;
  test::RecordingAlerts elsewhere;
  PanelPrompt prompt([&] { return open; }, &elsewhere);
  std::vector<AlertAnswer> got;
  auto keep = [&](AlertAnswer a) { got.push_back(a); };

  Alert named = NewBoardPrompt::alert();
  Alert question{"Run it?", "", {"Run anyway", "Cancel"}, std::nullopt};
  prompt.ask(named, keep);
  prompt.ask(question, keep);
  EXPECT_EQ(prompt.message(), "New board");
  EXPECT_EQ(prompt.fieldWidth(), 240);
  prompt.setText("Work");
  prompt.confirm();
  // The second shows now, with an empty field of its own.
  EXPECT_EQ(prompt.message(), "Run it?");
  EXPECT_FALSE(prompt.hasField());
  EXPECT_EQ(prompt.text(), "");
  prompt.answer(1);
  EXPECT_FALSE(prompt.shown());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].button, 0);
  EXPECT_EQ(got[0].text, "Work");
  EXPECT_EQ(got[1].button, 1);
  EXPECT_EQ(got[1].text, "");
  prompt.answer(0);  // nothing on show: nothing happens
  EXPECT_EQ(got.size(), 2u);

  // An answer that asks again shows the new card.
  prompt.ask(question, [&](AlertAnswer) { prompt.ask(named, keep); });
  prompt.dismiss();
  EXPECT_EQ(prompt.message(), "New board");
  prompt.dismissAll();

  // With the panel closed the alert goes elsewhere.
  open = false;
  prompt.ask(question, keep);
  EXPECT_FALSE(prompt.shown());
  ASSERT_EQ(elsewhere.asked.size(), 1u);
  EXPECT_EQ(elsewhere.asked[0].alert.message, "Run it?");
  PanelPrompt alone([] { return false; }, nullptr);
  alone.ask(question, keep);
  EXPECT_EQ(got.back().button, -1);
}

}  // namespace
}  // namespace vd
