// The action row, the Tools menu, the multi-selection pane and the diff
// sheet's rows, over the model's fakes and a scripted AI coordinator.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "app/actions/ClipActions.h"
#include "app/actions/DiffModel.h"
#include "app/actions/SelectionActions.h"
#include "app/actions/ToolsMenu.h"
#include "app/model/ModelFakes.h"
#include "core/text/Transforms.h"

using namespace vd;
using namespace vd::test;

namespace {

// A started model with AI scripted and the clips given stored, newest
// first; the first one selected and shown by the row.
struct ActionsRig : ModelRig {
  ScriptedAI scripted;
  ClipActions row;
  std::vector<std::int64_t> ids;

  explicit ActionsRig(std::vector<ClipRecord> clips = {}) : ModelRig(true, &scripted) {
    scripted.setClock(&clock);
    trusted = true;
    double age = 1;
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
      it->created = clock.now() - 100 + age++;
      ids.insert(ids.begin(), put(*it));
    }
    model->start();
    row.setAppModel(model.get());
    if (!ids.empty()) show(ids.front());
  }
  void show(std::int64_t id) {
    model->setSelection(id);
    row.setClipID(id);
  }
  ClipRecord record(std::int64_t id) { return *history->clip(id); }
};

ClipRecord textClip(std::string text) {
  ClipRecord r;
  r.kind = ClipKind::text;
  r.text = std::move(text);
  return r;
}

std::vector<std::string> titlesOf(const std::vector<ToolsEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.kind == ToolsEntry::Kind::divider ? "---" : e.title);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- the row

TEST(ActionRow, AChoiceCountsOnlyWhileTheRowShows) {
  ActionsRig rig({textClip("hello world"), textClip("second clip")});
  EXPECT_FALSE(rig.row.rowShows());
  EXPECT_EQ(rig.row.chosen(), "As copied");

  rig.model->setShowPasteAs(true);
  ASSERT_TRUE(rig.row.rowShows());
  rig.row.choose("UPPERCASE");
  EXPECT_EQ(rig.row.chosenMode(), PasteMode::text("HELLO WORLD"));
  rig.row.choose("No such chip");
  EXPECT_EQ(rig.row.chosen(), "UPPERCASE");

  // Hidden, the row forgets: Paste pastes as copied.
  rig.model->setShowPasteAs(false);
  EXPECT_EQ(rig.row.chosenMode(), PasteMode::normal());
  rig.model->setShowPasteAs(true);
  EXPECT_EQ(rig.row.chosen(), "As copied");

  // Another clip starts from its first chip.
  rig.row.choose("lowercase");
  rig.show(rig.ids[1]);
  EXPECT_EQ(rig.row.chosen(), "As copied");

  rig.row.choose("UPPERCASE");
  rig.row.paste();
  EXPECT_EQ(clipboard(rig), "SECOND CLIP");
}

TEST(ActionRow, OptionsAreBuiltOncePerShownClip) {
  ActionsRig rig({textClip("hello world")});
  const int built = rig.row.builds();
  for (int i = 0; i < 5; ++i) {
    (void)rig.row.optionsVariant();
    (void)rig.row.chosenMode();
  }
  rig.model->reload();
  rig.model->setShowPasteAs(true);
  EXPECT_EQ(rig.row.builds(), built);

  // Its content changed under the same id: built again, the choice kept.
  rig.row.choose("UPPERCASE");
  rig.history->rows[rig.ids[0]].text = "other words";
  rig.model->reload();
  EXPECT_EQ(rig.row.builds(), built + 1);
  EXPECT_EQ(rig.row.chosenMode(), PasteMode::text("OTHER WORDS"));
}

TEST(ActionRow, ALongTextShowsItsFirstTwoChipsAtOnce) {
  std::string big(std::size_t(200) << 10, 'a');
  ActionsRig rig({textClip(big)});
  rig.model->setShowPasteAs(true);
  ASSERT_GE(rig.row.options().size(), 2u);
  EXPECT_EQ(rig.row.options()[0].title, "As copied");
  EXPECT_EQ(rig.row.options()[1].title, "Plain text");
  ASSERT_TRUE(eventually([&] { return !rig.row.working(); }));
  EXPECT_EQ(rig.row.options().size(), 10u);
  rig.row.choose("UPPERCASE");
  EXPECT_EQ(rig.row.chosenMode().string(), std::string(big.size(), 'A'));

  // A result for a clip no longer shown is dropped.
  rig.show(0);
  EXPECT_TRUE(rig.row.options().empty());
}

TEST(ActionRow, CopyWritesTheClipAsCopiedAndQueueingSaysWhatTheStoreDid) {
  ActionsRig rig({textClip("hello world")});
  rig.model->setShowPasteAs(true);
  rig.row.choose("UPPERCASE");
  rig.row.copy();
  EXPECT_EQ(clipboard(rig), "hello world");
  EXPECT_EQ(lastToast(rig), "Copied");
  EXPECT_EQ(rig.panel.closes, 0);

  rig.row.addToQueue();
  EXPECT_EQ(lastToast(rig), "Added to queue (1)");
  rig.history->failing = {"enqueue"};
  rig.toasts.clear();
  rig.row.addToQueue();
  EXPECT_EQ(rig.toasts, (std::vector<std::string>{"disk I/O error"}));
}

TEST(ActionRow, WhatEachKindOfClipCanDo) {
  ClipRecord image;
  image.kind = ClipKind::image;
  ClipRecord file;
  file.kind = ClipKind::file;
  file.text = "/tmp/a.txt";
  ClipRecord secret = textClip("hunter2-password");
  secret.secret = true;
  ActionsRig rig({textClip("words"), image, file, secret});
  struct Case {
    std::int64_t id;
    bool queue, tools;
  };
  for (const Case& c : {Case{rig.ids[0], true, true}, Case{rig.ids[1], true, false}, Case{rig.ids[2], true, false},
                        Case{rig.ids[3], true, false}}) {
    rig.show(c.id);
    EXPECT_EQ(rig.row.canQueue(), c.queue) << c.id;
    EXPECT_EQ(rig.row.hasTools(), c.tools) << c.id;
  }
  // A code held in memory is never queued and, a secret, has no Tools.
  rig.model->captured(rig.code("482913"), 5);
  const std::int64_t code = rig.model->codes().front().id;
  rig.show(code);
  ASSERT_TRUE(rig.row.clip());
  EXPECT_FALSE(rig.row.canQueue());
  EXPECT_FALSE(rig.row.hasTools());
  rig.row.addToQueue();
  EXPECT_TRUE(rig.history->queueIDs.empty());
}

// ---------------------------------------------------------------- the Tools menu

TEST(ToolsMenu, OneSubmenuPerGroupInCatalogueOrderThenAI) {
  const auto off = ToolsMenu::content(false, std::nullopt);
  ASSERT_EQ(titlesOf(off), Transforms::groups());
  std::vector<std::string> listed, catalogue;
  for (const auto& group : off)
    for (const auto& e : group.entries) {
      EXPECT_EQ(Transforms::find(e.key)->group, group.title);
      listed.push_back(e.key);
    }
  for (const auto& t : Transforms::all()) catalogue.push_back(t.id);
  EXPECT_EQ(listed, catalogue);

  struct Case {
    const char* name;
    std::optional<std::string> reason;
    std::vector<std::string> ai;
  };
  const std::vector<Case> cases = {
      {"blocked", "Links are not sent to the AI.", {"Links are not sent to the AI."}},
      {"open",
       std::nullopt,
       {"Summarize", "Fix spelling and grammar", "Rewrite", "Translate", "Custom instruction\u2026", "---",
        "Suggest title and tags"}},
  };
  for (const auto& c : cases) {
    const auto on = ToolsMenu::content(true, c.reason);
    ASSERT_EQ(on.size(), off.size() + 2) << c.name;
    EXPECT_EQ(on[off.size()].kind, ToolsEntry::Kind::divider);
    EXPECT_EQ(on.back().title, "AI actions");
    EXPECT_EQ(titlesOf(on.back().entries), c.ai) << c.name;
  }
  const auto open = ToolsMenu::content(true, std::nullopt).back().entries;
  EXPECT_EQ(titlesOf(open[2].entries), (std::vector<std::string>{"Shorter", "Friendlier", "Formal", "Simpler"}));
  EXPECT_EQ(titlesOf(open[3].entries), ToolsMenu::languages());
  EXPECT_EQ(ToolsMenu::content(true, "x").back().entries[0].kind, ToolsEntry::Kind::reason);
}

TEST(ToolsMenu, TheMenuFollowsTheSettingAndTheCoordinator) {
  ActionsRig rig({textClip("some words to work on")});
  EXPECT_EQ(rig.row.toolsContent().size(), Transforms::groups().size());

  rig.settings.ai = true;
  EXPECT_EQ(rig.row.toolsContent().back().entries.size(), 7u);
  rig.scripted.blocked = "Too little text for AI.";
  EXPECT_EQ(titlesOf(rig.row.toolsContent().back().entries), (std::vector<std::string>{"Too little text for AI."}));
  rig.scripted.blocked.reset();
  rig.scripted.refusal = AIError::notConfigured(AICoordinator::kNoEngine);
  EXPECT_EQ(titlesOf(rig.row.toolsContent().back().entries), (std::vector<std::string>{AICoordinator::kNoEngine}));

  // AI off in the coordinator too.
  AIOff off;
  ClipRecord any;
  EXPECT_EQ(off.blockReason(any), "Turn on AI in Settings > AI.");
  EXPECT_EQ(std::get<AIError>(off.service()).sentence(), "AI is off. Turn it on in Settings > AI.");
}

TEST(ToolsMenu, EachAIEntryPassesItsArguments) {
  struct Case {
    const char* key;
    AIAction action;
    RewriteStyle style;
    const char* language;
  };
  const std::vector<Case> cases = {
      {"summarise", AIAction::summarise, RewriteStyle::shorter, "English"},
      {"fix", AIAction::fix, RewriteStyle::shorter, "English"},
      {"rewrite:formal", AIAction::rewrite, RewriteStyle::formal, "English"},
      {"rewrite:friendlier", AIAction::rewrite, RewriteStyle::friendlier, "English"},
      {"translate:German", AIAction::translate, RewriteStyle::shorter, "German"},
      {"translate:Italian", AIAction::translate, RewriteStyle::shorter, "Italian"},
  };
  for (const auto& c : cases) {
    ActionsRig rig({textClip("some words to work on")});
    rig.settings.ai = true;
    rig.row.runTool(c.key);
    // Said at once, before any result.
    EXPECT_EQ(lastToast(rig), "Working on it\u2026") << c.key;
    auto& s = *rig.scripted.engineService;
    ASSERT_EQ(s.actions.size(), 1u) << c.key;
    EXPECT_EQ(s.actions[0], c.action) << c.key;
    EXPECT_EQ(s.styles[0], c.style) << c.key;
    EXPECT_EQ(s.languages[0], c.language) << c.key;
    EXPECT_EQ(s.instructions[0], "") << c.key;
    rig.clock.advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(lastToast(rig), "Done. Saved as a new clip, badged Made by Vandrel.") << c.key;
    EXPECT_EQ(rig.model->selected()->text, "result") << c.key;
  }
}

TEST(ToolsMenu, CustomInstructionAsksFirstAndACancelDoesNothing) {
  ActionsRig rig({textClip("some words to work on")});
  rig.settings.ai = true;
  rig.row.runTool("custom");
  ASSERT_EQ(rig.alerts.asked.size(), 1u);
  EXPECT_EQ(rig.alerts.asked[0].alert.message, "What should the AI do with this clip?");
  EXPECT_TRUE(rig.toasts.empty());
  rig.alerts.answer(1, "make it a list");
  rig.clock.advance(1);
  EXPECT_TRUE(rig.toasts.empty());
  EXPECT_TRUE(rig.scripted.engineService->actions.empty());

  rig.row.runTool("custom");
  rig.alerts.answer(0, "make it a list");
  EXPECT_EQ(rig.toasts.front(), "Working on it\u2026");
  ASSERT_EQ(rig.scripted.engineService->instructions.size(), 1u);
  EXPECT_EQ(rig.scripted.engineService->instructions[0], "make it a list");
}

TEST(ToolsMenu, ARefusalArrivingAfterTheMenuWasDrawnIsHeldAtTheRun) {
  ActionsRig rig({textClip("some words to work on")});
  rig.settings.ai = true;
  ASSERT_EQ(rig.row.toolsContent().back().entries.size(), 7u);  // drawn open
  struct Case {
    const char* name;
    std::function<void(ScriptedAI&)> change;
    std::string toast;
  };
  const std::vector<Case> cases = {
      {"gate", [](ScriptedAI& ai) { ai.blocked = "Too little text for AI."; }, "Too little text for AI."},
      {"engine stopped",
       [](ScriptedAI& ai) { ai.refusal = AIError::unavailable("The local model is not installed."); },
       "The local model is not installed."},
  };
  for (const auto& c : cases) {
    rig.scripted.blocked.reset();
    rig.scripted.refusal.reset();
    c.change(rig.scripted);
    rig.row.runTool("rewrite:simpler");
    EXPECT_EQ(lastToast(rig), c.toast) << c.name;
    EXPECT_TRUE(rig.scripted.engineService->actions.empty()) << c.name;
  }
  rig.row.runTool("no-such-entry");
  EXPECT_TRUE(rig.scripted.engineService->actions.empty());
}

TEST(ToolsMenu, ATransformSavesOrSaysWhyNot) {
  ActionsRig rig({textClip("plain words here")});
  const int before = rig.model->totalCount();
  rig.row.runTool("b64d");
  ASSERT_TRUE(eventually([&] { return !rig.toasts.empty(); }));
  EXPECT_EQ(lastToast(rig), "Base64 decode: this clip is not valid input");
  EXPECT_EQ(rig.model->totalCount(), before);
}

// ---------------------------------------------------------------- the selection

TEST(SelectionPane, OnlyListedClipsCountAndDiffTakesExactlyTwo) {
  ActionsRig rig({textClip("top"), textClip("middle"), textClip("bottom")});
  SelectionActions pane;
  pane.setAppModel(rig.model.get());
  EXPECT_EQ(pane.diffTitle(), "Diff (Ctrl+D)");

  // Selected bottom first: the pair still reads top to bottom.
  rig.model->setMulti({rig.ids[2], rig.ids[0]});
  EXPECT_EQ(pane.countLine(), "2 clips selected");
  ASSERT_TRUE(pane.canDiff());
  pane.diff();
  ASSERT_TRUE(rig.model->diffPair());
  EXPECT_EQ(rig.model->diffPair()->first.text, "top");
  EXPECT_EQ(rig.model->diffPair()->second.text, "bottom");
  rig.model->clearDiffPair();

  // An id the list no longer shows is no second clip.
  rig.model->setMulti({rig.ids[0], 9999});
  EXPECT_EQ(pane.count(), 1);
  EXPECT_FALSE(pane.canDiff());
  pane.diff();
  EXPECT_FALSE(rig.model->diffPair());

  rig.model->setMulti({rig.ids[0], rig.ids[1], rig.ids[2]});
  EXPECT_EQ(pane.countLine(), "3 clips selected");
  EXPECT_FALSE(pane.canDiff());
}

TEST(SelectionPane, MergeJoinsInListOrderAndLeavesSecretsOut) {
  ClipRecord secret = textClip("hunter2-password");
  secret.secret = true;
  secret.meta = "Password";
  ClipRecord image;
  image.kind = ClipKind::image;
  ActionsRig rig({textClip("first"), secret, textClip("second"), image});
  SelectionActions pane;
  pane.setAppModel(rig.model.get());
  struct Case {
    std::vector<int> picked;  // positions, in the order picked
    std::string toast;
    std::optional<std::string> merged;
  };
  const std::vector<Case> cases = {
      {{3, 2, 0}, "Merged 2 clips", "first\nsecond"},
      {{2, 1, 0}, "Merged 2 clips, left out 1 secret", "first\nsecond"},
      {{1, 3}, "Nothing to merge: 1 secret left out", std::nullopt},
  };
  for (const auto& c : cases) {
    std::set<std::int64_t> ids;
    for (int p : c.picked) ids.insert(rig.model->clips()[std::size_t(p)].id);
    const auto listed = rig.model->clips();
    const int before = rig.model->totalCount();
    rig.toasts.clear();
    rig.model->setMulti(ids);
    pane.merge();
    EXPECT_EQ(lastToast(rig), c.toast);
    if (c.merged) {
      EXPECT_EQ(rig.model->selected()->text, *c.merged);
      EXPECT_FALSE(rig.model->selected()->secret);
      EXPECT_EQ(rig.model->totalCount(), before + 1);
      rig.history->rows.erase(*rig.model->selection());
      rig.model->reload();
    } else {
      EXPECT_EQ(rig.model->totalCount(), before);
    }
  }

  // A refused save says the store's sentence, never "Merged".
  rig.model->setMulti({rig.model->clips()[0].id, rig.model->clips()[2].id});
  rig.history->failing = {"insert"};
  rig.toasts.clear();
  pane.merge();
  EXPECT_EQ(rig.toasts, (std::vector<std::string>{"disk I/O error"}));
}

TEST(SelectionPane, QueueAllStopsAtTheFirstRefusal) {
  ActionsRig rig({textClip("a"), textClip("b"), textClip("c")});
  rig.model->captured(rig.code("482913"), 5);
  SelectionActions pane;
  pane.setAppModel(rig.model.get());
  std::set<std::int64_t> all;
  for (const auto& c : rig.model->clips()) all.insert(c.id);
  rig.model->setMulti(all);
  pane.queueAll();
  EXPECT_EQ(rig.history->queueIDs.size(), 3u);  // the code is not queued
  EXPECT_EQ(lastToast(rig), "Added to queue (3)");

  rig.history->failing = {"enqueue"};
  rig.toasts.clear();
  pane.queueAll();
  EXPECT_EQ(rig.toasts, (std::vector<std::string>{"disk I/O error"}));

  pane.remove();
  EXPECT_EQ(pane.count(), 0);
  EXPECT_EQ(lastToast(rig), "Deleted");
}

// ---------------------------------------------------------------- the diff rows

TEST(DiffRows, LinesAreMarkedAndSecretsAreNotCompared) {
  ActionsRig rig;
  DiffModel rows;
  rows.setAppModel(rig.model.get());
  auto show = [&](ClipRecord a, ClipRecord b) { rig.model->setDiffPair(std::make_pair(a, b)); };
  auto lines = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < rows.rowCount(); ++i) {
      const QModelIndex at = rows.index(i);
      out.push_back(rows.data(at, DiffModel::KindRole).toString().toStdString() + "|" +
                    rows.data(at, DiffModel::LineRole).toString().toStdString());
    }
    return out;
  };
  ClipRecord a = textClip("one\ntwo"), b = textClip("one\ntwo");
  a.id = 7;
  b.id = 12;
  show(a, b);
  EXPECT_EQ(rows.itemID(), "7-12");
  EXPECT_EQ(lines(), (std::vector<std::string>{"same|  one", "same|  two"}));

  b.text = "one\n\ntwo";
  a.id = -3;
  b.id = 5;
  show(a, b);
  EXPECT_EQ(rows.itemID(), "-3-5");
  EXPECT_EQ(lines(), (std::vector<std::string>{"same|  one", "added|+ ", "same|  two"}));

  std::string many;
  for (int i = 0; i < 2001; ++i) many += "line\n";
  b.text = many;
  show(a, b);
  EXPECT_EQ(lines(), (std::vector<std::string>{"removed|- (too long to compare: more than 2000 lines)"}));

  b = textClip("hunter2-password");
  b.secret = true;
  show(a, b);
  EXPECT_EQ(rows.rowCount(), 0);
  EXPECT_EQ(rows.notice(), "Secrets are not compared.");

  rig.model->clearDiffPair();
  EXPECT_EQ(rows.itemID(), "");
  EXPECT_EQ(rows.rowCount(), 0);
}

TEST(DiffRows, TwoThousandLongLinesAreComparedWhole) {
  ActionsRig rig;
  DiffModel rows;
  rows.setAppModel(rig.model.get());
  std::string left, right;
  for (int i = 0; i < 2000; ++i) {
    const std::string line(400, char('a' + i % 26));
    left += line + std::to_string(i) + "\n";
    right += line + std::to_string(i % 3 == 0 ? i + 1 : i) + "\n";
  }
  left.pop_back();
  right.pop_back();
  rig.model->setDiffPair(std::make_pair(textClip(left), textClip(right)));
  int same = 0, changed = 0;
  for (const auto& op : rows.ops()) (op.kind == LineDiff::Op::Kind::same ? same : changed)++;
  EXPECT_EQ(same, 2000 - 667);
  EXPECT_EQ(changed, 2 * 667);
}
