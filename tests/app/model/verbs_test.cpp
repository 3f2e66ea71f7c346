// The model's clip verbs and AI runners over fakes and the manual clock.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>

#include "ModelFakes.h"
#include "app/paste/PasteService.h"
#include "support/TestImages.h"

using namespace vd;
using namespace vd::test;

namespace {

Transform upper() {
  return {"upper", "UPPERCASE", "Case", [](std::string_view s) -> std::optional<std::string> {
            std::string out(s);
            for (auto& ch : out) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            return out;
          }};
}

}  // namespace

// ---------------------------------------------------------------- queue

TEST(ModelQueue, EnqueueCountsEveryEntryAndIgnoresUnsavedClips) {
  QueueRig rig;
  rig.model->enqueue(rig.record(rig.a));
  rig.model->enqueue(rig.record(rig.a));
  EXPECT_EQ(rig.toasts, (std::vector<std::string>{"Added to queue (1)", "Added to queue (2)"}));
  EXPECT_EQ(texts(rig.model->queue()), (std::vector<std::string>{"a", "a"}));

  ClipRecord unsaved = rig.text("new");
  rig.model->enqueue(unsaved);
  rig.model->captured(rig.code("123456"), 1);
  rig.model->enqueue(rig.model->codes().front());
  EXPECT_EQ(rig.history->queueIDs.size(), 2u);
  EXPECT_EQ(lastToast(rig), "Added to queue (2)");
}

TEST(ModelQueue, ARefusedEntryIsNotReportedAsAdded) {
  QueueRig rig;
  rig.history->failing = {"enqueue"};
  rig.model->enqueue(rig.record(rig.a));
  EXPECT_EQ(rig.toasts, (std::vector<std::string>{"disk I/O error"}));
  EXPECT_TRUE(rig.model->queue().empty());
}

TEST(ModelQueue, PastesInOrderAndTakesOnlyThePastedEntry) {
  struct Case {
    bool reversed;
    std::vector<std::string> firstPasted;  // what two pastes put on the clipboard
    std::vector<std::string> left;
  };
  // a, b, a queued: a clip queued twice keeps its other entry.
  for (const Case& c : {Case{false, {"a", "b"}, {"a"}}, Case{true, {"a", "b"}, {"a"}}}) {
    QueueRig rig;
    for (auto id : {rig.a, rig.b, rig.a}) rig.history->enqueue(id);
    rig.model->setQueueReversed(c.reversed);
    rig.model->reload();
    std::vector<std::string> pasted;
    for (int i = 0; i < 2; ++i) {
      rig.model->pasteNext();
      pasted.push_back(clipboard(rig));
      rig.clock.advance(1);
    }
    EXPECT_EQ(pasted, c.firstPasted) << c.reversed;
    EXPECT_EQ(rig.queued(), c.left) << c.reversed;
    EXPECT_EQ(rig.keys.posted, (std::vector<std::string>{"ctrl+v", "ctrl+v"}));
    EXPECT_EQ(texts(rig.model->queue()), c.left);
  }
}

TEST(ModelQueue, ReversedTakesTheRealLastEntryOfALongQueue) {
  QueueRig rig;
  for (int i = 0; i < 600; ++i) rig.history->enqueue(rig.a);
  rig.history->enqueue(rig.c);
  rig.model->setQueueReversed(true);
  rig.model->pasteNext();
  EXPECT_EQ(clipboard(rig), "c");
  EXPECT_EQ(rig.history->queueIDs.size(), 600u);
  EXPECT_EQ(rig.history->queueIDs.back(), rig.a);
}

TEST(ModelQueue, EmptyQueueDeletedClipsAndNoPaste) {
  QueueRig rig;
  rig.model->pasteNext();
  EXPECT_EQ(lastToast(rig), "Queue is empty");
  rig.clock.advance(1);
  EXPECT_TRUE(rig.keys.posted.empty());

  // A queued clip deleted before its turn is simply gone from the queue.
  rig.history->enqueue(rig.a);
  rig.history->enqueue(rig.b);
  rig.model->deleteClips({rig.a});
  rig.model->pasteNext();
  EXPECT_EQ(clipboard(rig), "b");
  EXPECT_TRUE(rig.history->queueIDs.empty());

  // Without keystrokes the clip is only copied and stays queued.
  rig.history->enqueue(rig.c);
  rig.trust.trusted = false;
  rig.model->pasteNext();
  EXPECT_EQ(clipboard(rig), "c");
  EXPECT_EQ(rig.queued(), (std::vector<std::string>{"c"}));
  ASSERT_TRUE(rig.model->permissionCard());
  EXPECT_EQ(*rig.model->permissionCard(), PermissionCard::accessibility("c"));

  // A terminal without a paste key: copied, left queued, and said so.
  rig.trust.trusted = true;
  rig.keys.front = {"xterm", "XTerm"};
  rig.model->pasteNext();
  EXPECT_EQ(lastToast(rig), PasteService::kNoPasteKey);
  EXPECT_EQ(rig.queued(), (std::vector<std::string>{"c"}));
}

TEST(ModelQueue, AnOpenPanelStaysOpen) {
  for (PanelMode mode : {PanelMode::open, PanelMode::popup, PanelMode::closed}) {
    QueueRig rig;
    rig.panel.shows = mode;
    rig.history->enqueue(rig.a);
    rig.model->pasteNext();
    EXPECT_EQ(rig.panel.closes, mode == PanelMode::open ? 0 : 1) << int(mode);
  }
}

TEST(ModelQueue, AFailedRemovalIsShown) {
  QueueRig rig;
  rig.history->enqueue(rig.a);
  rig.history->failing = {"dequeue"};
  rig.model->pasteNext();
  EXPECT_EQ(lastToast(rig), "disk I/O error");
}

TEST(ModelQueue, MoveShiftsTheFirstEntryOfTheClip) {
  QueueRig rig;
  for (auto id : {rig.a, rig.b, rig.c}) rig.history->enqueue(id);
  rig.model->moveQueue(rig.record(rig.c), -1);
  EXPECT_EQ(rig.queued(), (std::vector<std::string>{"a", "c", "b"}));
  rig.model->moveQueue(rig.record(rig.a), -1);  // clamped
  EXPECT_EQ(rig.queued(), (std::vector<std::string>{"a", "c", "b"}));
  rig.model->moveQueue(rig.record(rig.a), +5);
  EXPECT_EQ(rig.queued(), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(ModelQueueCopy, WithoutTrustTheCardAsksForTheSelection) {
  QueueRig rig;
  rig.trusted = false;
  rig.model->copyIntoQueue();
  EXPECT_FALSE(rig.model->queueCaptureArmed());
  ASSERT_EQ(rig.panel.opened.size(), 1u);
  EXPECT_EQ(rig.panel.opened[0], PermissionCard::accessibility("the selection"));
  rig.clock.advance(1);
  EXPECT_TRUE(rig.keys.posted.empty());
}

TEST(ModelQueueCopy, PostsTheFrontApplicationsCopyKeyOnceModifiersAreUp) {
  struct Case {
    std::vector<std::string> front;
    std::vector<std::string> posted;
    const char* line;
  };
  for (const Case& c : {Case{{}, {"ctrl+c"}, "queue copy: posting Ctrl+C, flags=0"},
                        Case{{"org.kde.konsole", "konsole"}, {"ctrl+shift+c"}, "queue copy: posting Ctrl+Shift+C, flags=0"},
                        Case{{"", "urxvt", "URxvt"}, {"ctrl+alt+c"}, "queue copy: posting Ctrl+Alt+C, flags=0"}}) {
    QueueRig rig;
    rig.keys.front = c.front;
    rig.keys.held = KeySynth::Shift;
    rig.model->copyIntoQueue();
    EXPECT_TRUE(rig.model->queueCaptureArmed());
    EXPECT_TRUE(rig.logged("queue copy armed"));
    rig.clock.advance(0.1);
    EXPECT_TRUE(rig.keys.posted.empty()) << "Shift is still down";
    rig.keys.held = 0;
    rig.clock.advance(0.02);
    EXPECT_TRUE(rig.keys.posted.empty()) << "the copy waits a moment after the keys came up";
    rig.clock.advance(0.06);
    EXPECT_EQ(rig.keys.posted, c.posted);
    EXPECT_TRUE(rig.logged(c.line)) << c.line;

    // The next saved clip is queued once and disarms.
    rig.model->captured(rig.text("selected"), 5);
    rig.model->captured(rig.text("later"), 6);
    EXPECT_EQ(rig.queued(), (std::vector<std::string>{"selected"}));
  }
}

TEST(ModelQueueCopy, DisarmsAfterTheWaitAndWithoutACopyKey) {
  QueueRig rig;
  rig.model->copyIntoQueue();
  rig.clock.advance(2.0);
  rig.model->copyIntoQueue();  // a second arming gets its own full wait
  rig.clock.advance(1.0);
  EXPECT_TRUE(rig.model->queueCaptureArmed());
  rig.clock.advance(1.6);
  EXPECT_FALSE(rig.model->queueCaptureArmed());
  rig.model->captured(rig.text("too late"), 5);
  EXPECT_TRUE(rig.queued().empty());

  rig.keys.front = {"debian-xterm", "xterm", "XTerm"};
  rig.keys.posted.clear();
  rig.model->copyIntoQueue();
  rig.clock.advance(0.1);
  EXPECT_TRUE(rig.keys.posted.empty());
  EXPECT_FALSE(rig.model->queueCaptureArmed());
}

// ---------------------------------------------------------------- tags and boards

TEST(ModelTags, TrimsHashesBlanksAndLineFeedsOnly) {
  struct Case {
    const char* typed;
    std::vector<std::string> tags;
  };
  for (const Case& c : {Case{" #Work \n", {"work"}}, Case{"#", {}}, Case{"##ÉTÉ", {"été"}},
                        Case{"\tTab", {"\ttab"}}, Case{"two words", {"two words"}}}) {
    QueueRig rig;
    rig.model->addTag(rig.record(rig.a), c.typed);
    EXPECT_EQ(rig.record(rig.a).tags, c.tags) << c.typed;
  }
  QueueRig rig;
  rig.model->addTag(rig.text("unsaved"), "work");
  rig.history->failing = {"addTag"};
  rig.model->addTag(rig.record(rig.a), "work");
  EXPECT_EQ(lastToast(rig), "disk I/O error");
}

TEST(ModelBoards, MakesOrFindsTheBoardAndAddsTheClip) {
  QueueRig rig;
  rig.model->newBoard("Trips", rig.record(rig.a));
  rig.model->newBoard("Trips", rig.record(rig.b));
  rig.model->newBoard("Empty", std::nullopt);
  ASSERT_EQ(rig.model->boards().size(), 2u);
  EXPECT_EQ(rig.model->boards()[0].name, "Trips");
  EXPECT_EQ(rig.model->boards()[0].count, 2);
  EXPECT_EQ(rig.model->boards()[1].count, 0);
  EXPECT_TRUE(rig.toasts.empty());
}

// ---------------------------------------------------------------- derived clips

TEST(ModelDerived, MergesTextsCountingWhatWasMerged) {
  QueueRig rig;
  ClipRecord image;
  image.id = 40;
  image.kind = ClipKind::image;
  rig.model->mergeToClip({image, rig.record(rig.a), rig.record(rig.b)}, "\n");
  EXPECT_EQ(rig.model->selected()->text, "a\nb");
  EXPECT_EQ(rig.model->selected()->sourceApp, "com.vandrel.app");
  EXPECT_EQ(rig.model->selected()->sourceName, "Vandrel");
  EXPECT_EQ(lastToast(rig), "Merged 2 clips");

  const int before = rig.model->totalCount();
  rig.toasts.clear();
  rig.model->mergeToClip({image, image}, "\n");
  EXPECT_EQ(rig.model->totalCount(), before);
  EXPECT_TRUE(rig.toasts.empty());

  std::vector<ClipRecord> many;
  for (int i = 0; i < 1000; ++i) many.push_back(rig.text("line " + std::to_string(i)));
  rig.model->mergeToClip(many, "\n");
  EXPECT_EQ(lastToast(rig), "Merged 1000 clips");
  EXPECT_EQ(rig.model->totalCount(), before + 1);
}

TEST(ModelDerived, CodesStayInMemoryAndSecretsFollowTheSetting) {
  QueueRig rig;
  const int before = rig.model->totalCount();
  EXPECT_TRUE(rig.model->saveDerived("482913", std::nullopt));
  EXPECT_EQ(rig.model->totalCount(), before);
  ASSERT_EQ(rig.model->codes().size(), 1u);
  EXPECT_EQ(rig.model->codes()[0].id, -1);
  EXPECT_EQ(rig.model->codes()[0].expires, rig.clock.now() + rig.settings.codes);
  EXPECT_EQ(rig.model->selection(), -1);

  const std::string token = "ghp_" + std::string("aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3zA5");
  rig.settings.dontSave = true;
  EXPECT_FALSE(rig.model->saveDerived(token, std::nullopt));
  EXPECT_EQ(lastToast(rig), AppModel::kSecretNotSaved);
  EXPECT_EQ(rig.model->totalCount(), before);

  rig.settings.dontSave = false;
  EXPECT_TRUE(rig.model->saveDerived(token, std::nullopt));
  EXPECT_TRUE(rig.model->selected()->secret);
}

TEST(ModelDerived, ATextMadeFromASecretOrACodeIsAsPrivate) {
  QueueRig rig;
  ClipRecord secret = rig.text("hunter2-password");
  secret.secret = true;
  secret.meta = "Password";
  secret.expires = rig.clock.now() + 100;
  secret.id = rig.put(secret);
  rig.model->applyTransform(upper(), secret);
  ASSERT_TRUE(eventually([&] { return rig.model->selected() && rig.model->selected()->text == "HUNTER2-PASSWORD"; }));
  EXPECT_TRUE(rig.model->selected()->secret);
  EXPECT_EQ(rig.model->selected()->meta, "Password");
  EXPECT_EQ(rig.model->selected()->expires, secret.expires);

  rig.model->captured(rig.code("123456"), 3);
  const ClipRecord code = rig.model->codes().front();
  const int before = rig.model->totalCount();
  rig.model->applyTransform(upper(), code);
  ASSERT_TRUE(eventually([&] { return rig.model->codes().size() == 2; }));
  EXPECT_EQ(rig.model->totalCount(), before);
  EXPECT_EQ(rig.model->codes().front().expires, code.expires);
}

TEST(ModelDerived, TransformsSaveOrSayWhyNot) {
  QueueRig rig;
  rig.model->applyTransform(upper(), rig.record(rig.a));
  ASSERT_TRUE(eventually([&] { return lastToast(rig) == "UPPERCASE saved as a new clip"; }));
  EXPECT_EQ(rig.model->selected()->text, "A");
  EXPECT_EQ(rig.model->selected()->sourceApp, "com.vandrel.app");

  const int count = rig.model->totalCount();
  Transform rejecting{"json", "Pretty JSON", "JSON", [](std::string_view) { return std::optional<std::string>(); }};
  rig.model->applyTransform(rejecting, rig.record(rig.b));
  ASSERT_TRUE(eventually([&] { return lastToast(rig) == "Pretty JSON: this clip is not valid input"; }));
  EXPECT_EQ(rig.model->totalCount(), count);

  rig.history->failing = {"insert"};
  rig.toasts.clear();
  rig.model->applyTransform(upper(), rig.record(rig.b));
  ASSERT_TRUE(eventually([&] { return !rig.toasts.empty(); }));
  EXPECT_EQ(rig.toasts, (std::vector<std::string>{"disk I/O error"}));
  EXPECT_FALSE(rig.model->saveDerived("plain words", std::nullopt));

  // Ten megabytes: worked off the main thread, and refused, not stored.
  rig.history->failing.clear();
  ClipRecord big = rig.record(rig.a);
  big.text.assign(10 << 20, 'x');
  rig.model->applyTransform(upper(), big);
  ASSERT_TRUE(eventually([&] { return lastToast(rig) == AppModel::kTooLarge; }));
  EXPECT_EQ(rig.model->totalCount(), count);
}

// ---------------------------------------------------------------- snippets

TEST(ModelSnippets, TheClipboardIsReadOnlyForItsPlaceholder) {
  QueueRig rig;
  rig.capture.clipboard = "Ann";
  EXPECT_EQ(rig.model->render("Hello there").text, "Hello there");
  EXPECT_EQ(rig.capture.clipboardReads, 0);
  EXPECT_EQ(rig.model->render("Hi {clipboard}").text, "Hi Ann");
  EXPECT_EQ(rig.model->render("Hi {{clipboard}}").text, "Hi Ann");
  EXPECT_EQ(rig.capture.clipboardReads, 2);
  rig.capture.clipboard.reset();
  EXPECT_EQ(rig.model->render("Hi {clipboard}").text, "Hi ");
}

TEST(ModelSnippets, InsertsTheSelectedOrTheFirstSnippet) {
  QueueRig rig;
  rig.model->insertSelectedSnippet();  // none: nothing happens
  rig.clock.advance(1);
  EXPECT_TRUE(rig.keys.posted.empty());

  rig.capture.clipboard = "Ann";
  rig.history->snippetList = {{1, ";hi", "Greeting", "Hi {clipboard}"}, {2, ";bye", "Farewell", "Bye"}};
  rig.model->reload();
  rig.model->insertSelectedSnippet();
  EXPECT_EQ(clipboard(rig), "Hi Ann");
  EXPECT_EQ(rig.panel.closes, 1);
  rig.clock.advance(0.1);
  EXPECT_EQ(rig.keys.posted, (std::vector<std::string>{"ctrl+v"}));
  rig.clock.advance(1);
  rig.model->setSelectedSnippetID(2);
  rig.model->insertSelectedSnippet();
  EXPECT_EQ(clipboard(rig), "Bye");
  EXPECT_EQ(rig.model->totalCount(), 3) << "a snippet's text is never stored";
}

// ---------------------------------------------------------------- diff, images, pause

TEST(ModelDiff, NeedsExactlyTwoClips) {
  for (std::size_t n : {1u, 2u, 3u}) {
    QueueRig rig;
    std::set<std::int64_t> chosen;
    for (auto id : {rig.c, rig.a, rig.b})
      if (chosen.size() < n) chosen.insert(id);
    rig.model->setMulti(chosen);
    rig.model->diffSelected();
    if (n == 2) {
      ASSERT_TRUE(rig.model->diffPair());
      EXPECT_EQ(rig.model->diffPair()->first.text, "c") << "list order: newest first";
      EXPECT_EQ(rig.model->diffPair()->second.text, "a");
    } else {
      EXPECT_FALSE(rig.model->diffPair());
      EXPECT_EQ(lastToast(rig), "Select two clips (Ctrl-click) to compare");
    }
  }
}

TEST(ModelImages, FromTheBlobThenTheThumbnailElseNone) {
  QueueRig rig;
  const std::string name = rig.blobs->save(solidPngBytes(Qt::red, 40, 30));
  ClipRecord fromBlob;
  fromBlob.id = 50;
  fromBlob.kind = ClipKind::image;
  fromBlob.blobHash = "img:" + name;
  fromBlob.thumbnail = solidPngBytes(Qt::red, 4, 3);

  EXPECT_FALSE(rig.model->image(rig.record(rig.a)));
  auto img = rig.model->image(fromBlob);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 40);
  const int loads = rig.blobs->loads;
  EXPECT_EQ(rig.model->image(fromBlob)->width(), 40);
  EXPECT_EQ(rig.blobs->loads, loads) << "cached";

  ClipRecord gone = fromBlob;
  gone.id = 51;
  gone.blobHash = "img:" + std::string(64, 'a');
  EXPECT_EQ(rig.model->image(gone)->width(), 4);

  ClipRecord broken = gone;
  broken.id = 52;
  rig.blobs->files[std::string(64, 'b')] = Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'};
  broken.blobHash = "img:" + std::string(64, 'b');
  broken.thumbnail = Bytes{'j', 'u', 'n', 'k'};
  EXPECT_FALSE(rig.model->image(broken));
}

TEST(ModelPause, TimedPausesEndInHousekeeping) {
  QueueRig rig;
  rig.model->pause(5);
  EXPECT_EQ(lastToast(rig), "Paused");
  ASSERT_TRUE(rig.settings.paused);
  EXPECT_DOUBLE_EQ(*rig.settings.paused, rig.clock.now() + 300);
  rig.clock.advance(299);
  EXPECT_TRUE(rig.settings.paused);
  rig.clock.advance(6);
  EXPECT_FALSE(rig.settings.paused);

  rig.model->pause(std::nullopt);
  rig.clock.advance(86400);
  EXPECT_TRUE(rig.settings.paused);
}

// ---------------------------------------------------------------- AI

// A rig whose model talks to the scripted engine, both on the rig's clock.
struct AITest : ::testing::Test {
  std::unique_ptr<ScriptedAI> ai = std::make_unique<ScriptedAI>();
  std::unique_ptr<ModelRig> rig;
  ClipRecord clip;
  void SetUp() override {
    rig = std::make_unique<ModelRig>(true, ai.get());
    ai->setClock(&rig->clock);
    clip = *rig->history->clip(rig->put(rig->text("the clip")));
    rig->model->start();
  }
  void TearDown() override { rig.reset(); }
  void advance(double s) { rig->clock.advance(s); }
};

TEST_F(AITest, AIOffSaysSoAtOnce) {
  ai->refusal = AIError::blocked(AICoordinator::kAIOff);
  rig->model->runAI(AIAction::summarise, RewriteStyle::shorter, "English", "", clip);
  EXPECT_EQ(rig->toasts, (std::vector<std::string>{"Working on it…", "AI is off. Turn it on in Settings > AI."}));
  EXPECT_FALSE(ai->running());
}

TEST_F(AITest, AResultIsSavedAsANewClip) {
  ai->engineService->script = {ScriptedAIService::answer("a short summary", 1.0)};
  rig->model->runAI(AIAction::summarise, RewriteStyle::shorter, "English", "", clip);
  EXPECT_TRUE(ai->running());
  advance(1.0);
  EXPECT_FALSE(ai->running());
  EXPECT_EQ(rig->model->selected()->text, "a short summary");
  EXPECT_EQ(rig->model->selected()->sourceApp, "com.vandrel.app");
  EXPECT_EQ(rig->toasts, (std::vector<std::string>{"Working on it…", "Done. Saved as a new clip, badged Made by Vandrel."}));
  EXPECT_EQ(rig->history->rows.begin()->second.text, "the clip") << "the source is left as it is";
}

TEST_F(AITest, FailuresEndInTheirSentenceAndNoSuccess) {
  ai->engineService->script = {ScriptedAIService::failure("The engine is overloaded.", 0.5)};
  rig->model->runAI(AIAction::fix, RewriteStyle::shorter, "English", "", clip);
  advance(0.5);
  EXPECT_EQ(rig->toasts.back(), "The engine is overloaded.");

  const int count = rig->model->totalCount();
  rig->history->failing = {"insert"};
  rig->model->runAI(AIAction::fix, RewriteStyle::shorter, "English", "", clip);
  advance(0.1);
  EXPECT_EQ(rig->toasts.back(), "disk I/O error");
  EXPECT_EQ(rig->model->totalCount(), count);
  EXPECT_FALSE(ai->running());
}

TEST_F(AITest, TheStartingNoticeComesOnlyWhileTheModelStarts) {
  for (bool starting : {true, false}) {
    rig->toasts.clear();
    ai->starting = starting;
    ai->engineService->script = {ScriptedAIService::answer("done text " + std::to_string(starting), 2.0)};
    rig->model->runAI(AIAction::summarise, RewriteStyle::shorter, "English", "", clip);
    advance(0.39);
    EXPECT_EQ(rig->toasts, (std::vector<std::string>{"Working on it…"}));
    advance(0.02);
    ai->starting = false;
    advance(2.0);
    std::vector<std::string> expected{"Working on it…"};
    if (starting) expected.push_back("Starting the model…");
    expected.push_back("Done. Saved as a new clip, badged Made by Vandrel.");
    EXPECT_EQ(rig->toasts, expected) << starting;
  }
}

TEST_F(AITest, OverlappingTasksKeepRunningUntilTheLastEnds) {
  ai->engineService->script = {ScriptedAIService::answer("first", 1.0), ScriptedAIService::answer("second", 3.0)};
  rig->model->runAI(AIAction::summarise, RewriteStyle::shorter, "English", "", clip);
  rig->model->runAI(AIAction::translate, RewriteStyle::shorter, "French", "", clip);
  advance(2.0);
  EXPECT_TRUE(ai->running()) << "the second task still runs";
  advance(1.0);
  EXPECT_FALSE(ai->running());
}

TEST_F(AITest, AnEngineThatNeverAnswersLeavesTheModelFree) {
  ScriptedAIService::Step never;
  never.never = true;
  ai->engineService->script = {never, ScriptedAIService::answer("beside it", 0.2)};
  rig->model->runAI(AIAction::summarise, RewriteStyle::shorter, "English", "", clip);
  rig->model->runAI(AIAction::summarise, RewriteStyle::shorter, "English", "", clip);
  advance(0.2);
  EXPECT_EQ(rig->model->selected()->text, "beside it");
  EXPECT_TRUE(ai->running());
  rig->model->enqueue(clip);  // the model goes on working meanwhile
  EXPECT_EQ(rig->toasts.back(), "Added to queue (1)");
}

TEST_F(AITest, InjectedInstructionsAreLeftOutOrConfirmed) {
  ScriptedAIService::Step injected = ScriptedAIService::answer("summary", 0.1);
  injected.asksConfirmation = true;

  // Summarising leaves them out without asking.
  ai->engineService->script = {injected};
  rig->model->runAI(AIAction::summarise, RewriteStyle::shorter, "English", "", clip);
  advance(0.1);
  EXPECT_TRUE(rig->alerts.asked.empty());
  EXPECT_EQ(rig->toasts.back(), "Done. A sentence that tried to instruct the AI was left out.");

  struct Case {
    std::string engine;
    std::string destination;
  };
  for (const Case& c : {Case{"cloud", "llm.example.org"}, Case{"local", "the model on this computer"},
                        Case{"apple", "the model on this computer"}}) {
    ai->engineID = c.engine;
    for (int button : {1, 0}) {
      ai->engineService->script = {injected};
      rig->model->runAI(AIAction::translate, RewriteStyle::shorter, "German", "", clip);
      ASSERT_EQ(rig->alerts.asked.size(), 1u);
      const Alert& alert = rig->alerts.asked[0].alert;
      EXPECT_EQ(alert.message, "This clip contains text that tries to instruct an AI");
      EXPECT_EQ(alert.informative,
                "Vandrel passes the clip to " + c.destination + " unchanged for this action. Run it anyway?");
      EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Run anyway", "Cancel"}));
      EXPECT_FALSE(alert.field);
      rig->alerts.answer(button);
      advance(0.1);
      EXPECT_EQ(rig->toasts.back(), button == 0
                                        ? "Done. Saved as a new clip, badged Made by Vandrel."
                                        : "Cancelled. This clip contains text that tries to instruct an AI.")
          << c.engine << button;
    }
  }
  EXPECT_FALSE(ai->running());
}

TEST_F(AITest, ACustomInstructionIsAskedFirst) {
  rig->model->runCustomAI(clip);
  ASSERT_EQ(rig->alerts.asked.size(), 1u);
  const Alert& alert = rig->alerts.asked[0].alert;
  EXPECT_EQ(alert.message, "What should the AI do with this clip?");
  EXPECT_EQ(alert.informative,
            "For example: turn it into a bullet list. The clip stays as it is; the result becomes a new clip.");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Run", "Cancel"}));
  ASSERT_TRUE(alert.field);
  EXPECT_EQ(alert.field->placeholder, "Type an instruction");
  EXPECT_EQ(alert.field->width, 360);
  EXPECT_EQ(alert.field->height, 24);

  rig->alerts.answer(1, "make it a list");
  advance(1);
  EXPECT_TRUE(rig->toasts.empty());
  EXPECT_TRUE(ai->engineService->actions.empty());

  rig->model->runCustomAI(clip);
  rig->alerts.answer(0, "");
  advance(0.1);
  EXPECT_EQ(rig->toasts.back(), "Type what the AI should do with this clip.");

  rig->model->runCustomAI(clip);
  rig->alerts.answer(0, "make it a list");
  advance(0.1);
  EXPECT_EQ(ai->engineService->instructions.back(), "make it a list");
  EXPECT_EQ(ai->engineService->actions.back(), AIAction::custom);
  EXPECT_EQ(rig->toasts.back(), "Done. Saved as a new clip, badged Made by Vandrel.");
}

TEST_F(AITest, SuggestedLabels) {
  rig->model->suggestLabel(clip);
  advance(0.1);
  EXPECT_EQ(rig->toasts, (std::vector<std::string>{"Working on it…", "Nothing to add for this clip."}));

  ai->label = AILabel{"Trip plan", {"travel"}};
  rig->model->suggestLabel(clip);
  EXPECT_TRUE(ai->running());
  advance(0.1);
  EXPECT_FALSE(ai->running());
  EXPECT_EQ(rig->toasts.back(), "Titled \u201CTrip plan\u201D");

  ai->refusal = AIError::notConfigured(AICoordinator::kNoEngine);
  rig->model->suggestLabel(clip);
  EXPECT_EQ(rig->toasts.back(), "Choose an engine in Settings > AI.");
}
