// The queue pane's and the snippet editor's verbs over a history that fails
// on demand.
#include <gtest/gtest.h>

#include <QVariant>

#include "ModelFakes.h"

using namespace vd;
using namespace vd::test;

namespace {

ClipRecord picture(ModelRig& rig) {
  ClipRecord r = rig.text("");
  r.kind = ClipKind::image;
  r.meta = "48 × 48";
  return r;
}

}  // namespace

// ---------------------------------------------------------------- queue pane

TEST(QueuePaneVerbs, MovesChangeOnlyTheInnerOrder) {
  struct Case {
    const char* clip;
    int by;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"a", -1, {"a", "b", "c"}},  // the first up
      {"c", +1, {"a", "b", "c"}},  // the last down
      {"b", -1, {"b", "a", "c"}},
      {"b", +1, {"a", "c", "b"}},
      {"x", +1, {"a", "b", "c"}},  // not queued
  };
  for (const Case& c : cases) {
    QueueRig rig;
    const std::int64_t x = rig.put(rig.text("x"));
    for (auto id : {rig.a, rig.b, rig.c}) rig.history->enqueue(id);
    rig.model->reload();
    const std::map<std::string, std::int64_t> ids{{"a", rig.a}, {"b", rig.b}, {"c", rig.c}, {"x", x}};
    rig.model->moveQueued(ids.at(c.clip), c.by);
    EXPECT_EQ(rig.queued(), c.after) << c.clip << " by " << c.by;
    EXPECT_EQ(texts(rig.model->queue()), c.after) << c.clip << " by " << c.by;
  }
}

TEST(QueuePaneVerbs, RemoveTakesEveryEntryOfTheClipAndClearTakesAll) {
  QueueRig rig;
  for (auto id : {rig.a, rig.b, rig.a, rig.c}) rig.history->enqueue(id);
  rig.model->setScope(Scope::queue());
  rig.model->reload();
  rig.model->dequeue(rig.a);
  EXPECT_EQ(rig.queued(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(texts(rig.model->clips()), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(rig.model->queueCount(), 2);

  // A refusal changes nothing and shows no success; the pane keeps showing
  // what the store holds.
  rig.history->failing = {"dequeue", "clearQueue"};
  rig.toasts.clear();
  rig.model->dequeue(rig.b);
  rig.model->clearQueue();
  EXPECT_EQ(rig.queued(), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(rig.toasts.empty());
  EXPECT_TRUE(rig.logged("queue: clear failed: disk I/O error"));

  rig.history->failing.clear();
  rig.model->clearQueue();
  EXPECT_TRUE(rig.history->queueIDs.empty());
  EXPECT_TRUE(rig.model->clips().empty());
  EXPECT_EQ(rig.model->queueCount(), 0);
  EXPECT_FALSE(rig.model->selection());
}

TEST(QueuePaneVerbs, MergeClearsOnlyWhatASavedClipHolds) {
  struct Case {
    const char* name;
    bool reversed;
    bool images;  // an image queued besides the texts
    bool textsToo;
    std::set<std::string> failing;
    std::string savedText;  // empty: no new clip
    std::string toast;      // empty: none
    std::size_t left;       // entries still queued
  };
  const Case cases[] = {
      {"texts, reversed", true, false, true, {}, "a\nb\nc", "Merged 3 clips", 0},
      {"with an image", false, true, true, {}, "a\nb\nc", "Merged 3 clips", 0},
      {"images only", false, true, false, {}, "", "", 2},
      {"the save fails", false, false, true, {"insert"}, "", "disk I/O error", 3},
      {"the clearing fails", false, false, true, {"clearQueue"}, "a\nb\nc", "Merged 3 clips", 3},
  };
  for (const Case& c : cases) {
    QueueRig rig;
    if (c.textsToo)
      for (auto id : {rig.a, rig.b, rig.c}) rig.history->enqueue(id);
    if (c.images)
      for (int i = 0; i < (c.textsToo ? 1 : 2); ++i) rig.history->enqueue(rig.put(picture(rig)));
    rig.model->setQueueReversed(c.reversed);
    rig.model->reload();
    const int before = rig.model->totalCount();
    rig.history->failing = c.failing;
    rig.toasts.clear();
    rig.model->mergeQueue();
    rig.history->failing.clear();
    rig.model->reload();
    EXPECT_EQ(rig.model->totalCount(), before + (c.savedText.empty() ? 0 : 1)) << c.name;
    if (!c.savedText.empty()) {
      ASSERT_TRUE(rig.model->selected()) << c.name;
      EXPECT_EQ(rig.model->selected()->text, c.savedText) << c.name;
    }
    EXPECT_EQ(c.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast}, rig.toasts)
        << c.name;
    EXPECT_EQ(rig.history->queueIDs.size(), c.left) << c.name;
    EXPECT_EQ(rig.model->queue().size(), c.left) << c.name;
  }
}

TEST(QueuePaneVerbs, AQueuePastTheListedEntriesMergesThoseAndKeepsTheRest) {
  QueueRig rig;
  rig.model->setScope(Scope::queue());
  for (int i = 0; i < 500; ++i) rig.history->enqueue(i % 2 ? rig.a : rig.b);
  for (int i = 0; i < 20; ++i) rig.history->enqueue(rig.c);
  rig.model->reload();
  EXPECT_EQ(rig.model->queue().size(), 500u);
  EXPECT_EQ(rig.model->queueCount(), 520);

  rig.model->mergeQueue();
  EXPECT_EQ(lastToast(rig), "Merged 500 clips");
  EXPECT_EQ(rig.queued(), std::vector<std::string>(20, "c"));
  EXPECT_EQ(rig.model->queueCount(), 20);
  EXPECT_EQ(texts(rig.model->clips()), std::vector<std::string>(20, "c"));
  EXPECT_EQ(rig.history->rows.rbegin()->second.text.substr(0, 6), "b\na\nb\n");
}

TEST(QueuePaneVerbs, AQueuedClipDeletedWhileSelectedLeavesTheRest) {
  QueueRig rig;
  for (auto id : {rig.a, rig.b}) rig.history->enqueue(id);
  rig.model->setScope(Scope::queue());
  rig.model->reload();
  rig.model->setSelection(rig.a);
  rig.model->deleteClips({rig.a});
  EXPECT_EQ(texts(rig.model->clips()), (std::vector<std::string>{"b"}));
  EXPECT_EQ(rig.model->selection(), rig.b);
  rig.model->moveQueued(rig.a, 1);
  rig.model->dequeue(rig.a);
  EXPECT_EQ(rig.queued(), (std::vector<std::string>{"b"}));
}

// ---------------------------------------------------------------- snippet editor

TEST(SnippetEditorVerbs, ANewSnippetSavedIsSelectedAndAnEditKeepsItsID) {
  ModelRig rig;
  rig.model->start();
  rig.history->snippetList = {{7, ";sig", "Signature", "Cheers"}};
  rig.model->reload();
  EXPECT_EQ(rig.model->newSnippet(), ";");
  EXPECT_FALSE(rig.model->selectedSnippetID());
  rig.settings.prefix = "//";
  EXPECT_EQ(rig.model->newSnippet(), "//");

  EXPECT_TRUE(rig.model->saveSnippetFields(QVariant(), ";addr", "Address", "1 Main St"));
  ASSERT_TRUE(rig.model->selectedSnippetID());
  const std::int64_t id = *rig.model->selectedSnippetID();
  EXPECT_NE(id, 7);
  EXPECT_EQ(rig.model->snippets(),
            (std::vector<Snippet>{{id, ";addr", "Address", "1 Main St"}, {7, ";sig", "Signature", "Cheers"}}));
  EXPECT_EQ(lastToast(rig), "Snippet saved");

  // Blanks are text in a title; a body may be empty.
  EXPECT_TRUE(rig.model->saveSnippetFields(QVariant(qint64(id)), ";addr", " ", ""));
  EXPECT_EQ(rig.model->selectedSnippetID(), id);
  EXPECT_EQ(rig.model->snippets().size(), 2u);
}

TEST(SnippetEditorVerbs, EachRefusalSaysItsOwnReasonAndChangesNothing) {
  struct Case {
    const char* name;
    std::string trigger;
    std::set<std::string> failing;
    std::string toast;
  };
  const Case cases[] = {
      {"a trigger another has", ";sig", {}, "That trigger is already used"},
      {"the disk refuses", ";new", {"saveSnippet"}, "disk I/O error"},
      {"blanks", "   ", {}, AppModel::kTriggerOneWord},
      {"a line break", ";a\nb", {}, AppModel::kTriggerOneWord},
      {"a no-break space", ";a\u00a0b", {}, AppModel::kTriggerOneWord},
  };
  for (const Case& c : cases) {
    ModelRig rig;
    rig.model->start();
    rig.history->snippetList = {{7, ";sig", "Signature", "Cheers"}, {8, ";hi", "Hello", "Hi"}};
    rig.model->reload();
    rig.model->setSelectedSnippetID(8);
    const auto before = rig.model->snippets();
    rig.history->failing = c.failing;
    EXPECT_FALSE(rig.model->saveSnippetFields(QVariant(qint64(8)), QString::fromStdString(c.trigger), "Hello",
                                              "Hi"))
        << c.name;
    EXPECT_EQ(rig.toasts, std::vector<std::string>{c.toast}) << c.name;
    EXPECT_EQ(rig.model->selectedSnippetID(), 8) << c.name;
    rig.history->failing.clear();
    rig.model->reload();
    EXPECT_EQ(rig.model->snippets(), before) << c.name;
  }
}

TEST(SnippetEditorVerbs, DeleteClearsTheSelectionEvenWhenTheStoreRefuses) {
  for (bool fails : {false, true}) {
    ModelRig rig;
    rig.model->start();
    rig.history->snippetList = {{7, ";sig", "Signature", "Cheers"}};
    rig.model->reload();
    rig.model->setSelectedSnippetID(7);
    if (fails) rig.history->failing = {"deleteSnippet"};
    rig.model->deleteSnippet(QVariant(qint64(7)));
    EXPECT_FALSE(rig.model->selectedSnippetID()) << fails;
    EXPECT_EQ(rig.model->snippets().size(), fails ? 1u : 0u);
    EXPECT_TRUE(rig.toasts.empty()) << fails;
  }
}

TEST(SnippetEditorVerbs, InsertPastesTheRenderedStoredBodyAndStoresNothing) {
  ModelRig rig;
  rig.trusted = true;
  rig.model->start();
  const std::string big(1 << 20, 'x');
  rig.history->snippetList = {{7, ";date", "Dated", "on {date}!"}, {8, ";big", "Big", big}};
  rig.model->reload();
  const int clipsBefore = int(rig.history->rows.size());

  rig.model->insertSnippet(QVariant(qint64(7)));
  const std::string pasted = clipboard(rig);
  EXPECT_EQ(pasted, rig.model->render("on {date}!").text);
  EXPECT_NE(pasted.find('!'), std::string::npos);
  EXPECT_EQ(pasted.find("{date}"), std::string::npos);
  EXPECT_EQ(rig.panel.closes, 1);
  rig.clock.advance(1);
  EXPECT_EQ(rig.keys.posted, (std::vector<std::string>{"ctrl+v"}));

  rig.model->insertSnippet(QVariant(qint64(8)));
  EXPECT_EQ(clipboard(rig), big);
  rig.model->insertSnippet(QVariant(qint64(99)));  // gone meanwhile
  rig.model->insertSnippet(QVariant());
  EXPECT_EQ(clipboard(rig), big);
  EXPECT_EQ(int(rig.history->rows.size()), clipsBefore);
}
