#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "ModelFakes.h"
#include "platform/Permissions.h"

using namespace vd;
using namespace vd::test;

namespace {

std::vector<std::int64_t> ids(const std::vector<ClipRecord>& list) {
  std::vector<std::int64_t> out;
  for (const auto& c : list) out.push_back(c.id);
  return out;
}

}  // namespace

TEST(ModelTypes, ScopesCompareByCaseAndPayload) {
  EXPECT_EQ(Scope::board(3), Scope::board(3));
  EXPECT_NE(Scope::board(3), Scope::board(4));
  EXPECT_NE(Scope::board(3), Scope::tagged("3"));
  EXPECT_EQ(Scope::tagged("a"), Scope::tagged("a"));
  EXPECT_EQ(Scope::recent(), (Scope{Scope::Kind::recent, 9, "x"}));
  EXPECT_EQ(std::hash<Scope>()(Scope::board(3)), std::hash<Scope>()(Scope::board(3)));
  EXPECT_EQ(PermissionCard::accessibility("a"), PermissionCard::accessibility("a"));
  EXPECT_NE(PermissionCard::accessibility("a"), PermissionCard::accessibility("b"));
  EXPECT_NE(PermissionCard::pasteboard(), PermissionCard::screenRecording());
}

TEST(ModelTypes, EveryToastIsItsOwn) {
  Toast a = Toast::make("Deleted", 1), b = Toast::make("Deleted", 1);
  EXPECT_NE(a, b);
  EXPECT_NE(a.id, b.id);
  EXPECT_DOUBLE_EQ(a.lifetime(), 5.0);
  EXPECT_DOUBLE_EQ(Toast::make("Copied", std::nullopt).lifetime(), 2.2);
}

TEST(ModelStart, ListsStayEmptyUntilStartThenTimersRun) {
  ModelRig rig;
  rig.put(rig.text("stored"));
  EXPECT_TRUE(rig.model->clips().empty());
  EXPECT_EQ(rig.model->totalCount(), 0);
  EXPECT_FALSE(rig.capture.started);

  rig.model->start();
  EXPECT_TRUE(rig.capture.started);
  EXPECT_EQ(rig.model->totalCount(), 1);
  EXPECT_EQ(rig.model->clips().size(), 1u);
  EXPECT_EQ(rig.clock.pending(), 2u);  // housekeeping and retention

  rig.model->start();  // a second start adds nothing
  EXPECT_EQ(rig.clock.pending(), 2u);
}

TEST(ModelList, RecentListsTheNewest200) {
  ModelRig rig;
  for (int i = 0; i < 250; ++i) rig.put(rig.text("clip " + std::to_string(i), 250 - i));
  rig.model->start();
  ASSERT_EQ(rig.model->clips().size(), 200u);
  EXPECT_EQ(rig.model->clips().front().text, "clip 249");
  EXPECT_EQ(rig.model->totalCount(), 250);
  EXPECT_EQ(rig.model->selection(), rig.model->clips().front().id);
}

TEST(ModelList, ScopesChooseTheClips) {
  ModelRig rig;
  auto plain = rig.put(rig.text("plain", 30));
  ClipRecord pinned = rig.text("pinned", 20);
  pinned.pinned = true;
  auto pin = rig.put(pinned);
  ClipRecord tagged = rig.text("tagged", 10);
  tagged.tags = {"work"};
  auto tag = rig.put(tagged);
  rig.history->addToBoard(plain, 7);
  rig.history->queueIDs = {tag, plain, tag};
  rig.model->start();

  struct Case {
    Scope scope;
    std::vector<std::int64_t> listed;
  };
  for (const auto& c : std::vector<Case>{{Scope::recent(), {tag, pin, plain}},
                                         {Scope::pinned(), {pin}},
                                         {Scope::board(7), {plain}},
                                         {Scope::board(8), {}},
                                         {Scope::tagged("work"), {tag}},
                                         {Scope::snippets(), {}},
                                         {Scope::queue(), {tag, plain, tag}}}) {
    rig.model->setScope(c.scope);
    rig.model->reload();
    EXPECT_EQ(ids(rig.model->clips()), c.listed) << int(c.scope.kind);
  }
  EXPECT_EQ(ids(rig.model->queue()), (std::vector<std::int64_t>{tag, plain, tag}));
}

TEST(ModelList, CodesLeadOnlyTheUnfilteredRecentList) {
  ModelRig rig;
  auto stored = rig.put(rig.text("stored"));
  rig.model->start();
  rig.model->captured(rig.code("123456"), 11);
  EXPECT_EQ(ids(rig.model->clips()), (std::vector<std::int64_t>{-1, stored}));

  rig.model->setQuery("s");
  rig.model->reload();
  EXPECT_EQ(ids(rig.model->clips()), (std::vector<std::int64_t>{stored}));
  rig.model->setQuery("");
  rig.model->setFilter(ClipFilter{.pinnedOnly = false, .tag = "x"});
  rig.model->reload();
  EXPECT_TRUE(rig.model->clips().empty());
  rig.model->setFilter({});
  rig.model->setScope(Scope::pinned());
  rig.model->reload();
  EXPECT_TRUE(rig.model->clips().empty());
}

TEST(ModelList, FailedSearchShowsNothingAndIsLogged) {
  ModelRig rig;
  rig.put(rig.text("a"));
  rig.history->failing = {"search"};
  rig.model->start();
  EXPECT_TRUE(rig.model->clips().empty());
  EXPECT_TRUE(rig.logged("search failed"));
  EXPECT_EQ(rig.model->totalCount(), 1);
}

TEST(ModelList, SelectionMovesWithinTheList) {
  ModelRig rig;
  auto c = rig.put(rig.text("c", 3));
  auto b = rig.put(rig.text("b", 2));
  auto a = rig.put(rig.text("a", 1));
  rig.model->start();
  EXPECT_EQ(rig.model->selection(), a);
  rig.model->move(-1);
  EXPECT_EQ(rig.model->selection(), a);
  rig.model->move(+1);
  EXPECT_EQ(rig.model->selection(), b);
  rig.model->move(+5);
  EXPECT_EQ(rig.model->selection(), c);
  EXPECT_EQ(rig.model->selected()->text, "c");
  rig.model->setSelection(std::nullopt);
  rig.model->move(-1);
  EXPECT_EQ(rig.model->selection(), a);

  rig.model->setMulti({a, c, 99});
  rig.model->reload();
  EXPECT_EQ(rig.model->multi(), (std::set<std::int64_t>{a, c}));

  rig.model->setSelection(c);
  rig.model->deleteClips({c});
  EXPECT_EQ(rig.model->selection(), a);
  EXPECT_TRUE(rig.model->multi().empty());
  rig.model->deleteClips({a, b});
  EXPECT_EQ(rig.model->selection(), std::nullopt);
  rig.model->move(1);  // nothing listed: nothing happens
  EXPECT_EQ(rig.model->selection(), std::nullopt);
}

TEST(ModelToast, LifetimesAndNewerToastsSurviveOlderTimers) {
  ModelRig rig;
  rig.model->flash("Copied");
  rig.clock.advance(2.1);
  ASSERT_TRUE(rig.model->toast());
  rig.clock.advance(0.2);
  EXPECT_FALSE(rig.model->toast());

  rig.model->flash("Deleted", 4);
  rig.clock.advance(4.9);
  ASSERT_TRUE(rig.model->toast());
  EXPECT_EQ(rig.model->toast()->undoID, 4);
  rig.clock.advance(0.2);
  EXPECT_FALSE(rig.model->toast());

  rig.model->flash("first");
  rig.clock.advance(1.0);
  rig.model->flash("second");
  rig.clock.advance(1.5);  // the first one's timer has fired by now
  ASSERT_TRUE(rig.model->toast());
  EXPECT_EQ(rig.model->toast()->text, "second");
  rig.clock.advance(0.8);
  EXPECT_FALSE(rig.model->toast());
}

TEST(ModelDelete, UndoBringsBackEverythingTheClipHad) {
  ModelRig rig;
  auto first = rig.put(rig.text("first", 50));
  ClipRecord r = rig.text("keep me", 40);
  r.pinned = true;
  r.tags = {"work", "urgent"};
  r.note = "a note";
  auto id = rig.put(r);
  rig.history->setTitle(id, "My title", "user");
  rig.history->addToBoard(id, 3);
  rig.history->addToBoard(id, 5);
  auto last = rig.put(rig.text("last", 30));
  rig.history->queueIDs = {first, id, last};
  rig.model->start();
  const Date created = rig.history->rows[id].created;

  rig.model->deleteClips({id});
  ASSERT_TRUE(rig.model->toast());
  EXPECT_EQ(rig.model->toast()->text, "Deleted");
  ASSERT_TRUE(rig.model->toast()->undoID);
  EXPECT_FALSE(rig.history->rows.count(id));

  rig.clock.advance(3);
  rig.model->undoDelete(*rig.model->toast()->undoID);
  EXPECT_FALSE(rig.model->toast());
  ASSERT_EQ(rig.history->rows.size(), 3u);
  auto restored = rig.history->rows.rbegin()->second;
  EXPECT_NE(restored.id, id);
  EXPECT_EQ(rig.model->selection(), restored.id);
  EXPECT_EQ(restored.text, "keep me");
  EXPECT_EQ(restored.title, "My title");
  EXPECT_EQ(restored.titleSource, "user");
  EXPECT_EQ(restored.tags, (std::vector<std::string>{"work", "urgent"}));
  EXPECT_TRUE(restored.pinned);
  EXPECT_EQ(restored.note, "a note");
  EXPECT_EQ(restored.created, created);
  EXPECT_EQ(rig.history->boardIDs(restored.id), (std::vector<std::int64_t>{3, 5}));
  EXPECT_EQ(rig.history->queueIDs, (std::vector<std::int64_t>{first, restored.id, last}));

  // An undo number is used once.
  rig.model->undoDelete(1);
  EXPECT_EQ(rig.history->rows.size(), 3u);
}

TEST(ModelDelete, SeveralClipsAreUndoneAsOne) {
  ModelRig rig;
  auto a = rig.put(rig.text("a", 3));
  auto b = rig.put(rig.text("b", 2));
  auto c = rig.put(rig.text("c", 1));
  rig.model->start();
  rig.model->deleteClips({a, c});
  EXPECT_EQ(ids(rig.model->clips()), (std::vector<std::int64_t>{b}));
  ASSERT_TRUE(rig.model->toast() && rig.model->toast()->undoID);
  rig.model->undoDelete(*rig.model->toast()->undoID);
  ASSERT_EQ(rig.model->clips().size(), 3u);
  EXPECT_EQ(rig.model->clips()[0].text, "c");
  EXPECT_EQ(rig.model->clips()[1].text, "b");
  EXPECT_EQ(rig.model->clips()[2].text, "a");
}

TEST(ModelDelete, AFailedDeleteIsNotReportedAsDeleted) {
  ModelRig rig;
  auto a = rig.put(rig.text("a"));
  rig.model->start();
  rig.history->failing = {"delete"};
  rig.model->deleteClips({a});
  ASSERT_TRUE(rig.model->toast());
  EXPECT_EQ(rig.model->toast()->text, "disk I/O error");
  EXPECT_FALSE(rig.model->toast()->undoID);
  EXPECT_EQ(ids(rig.model->clips()), (std::vector<std::int64_t>{a}));

  // A failing undo keeps the copy for another try.
  rig.history->failing.clear();
  rig.model->deleteClips({a});
  int undo = *rig.model->toast()->undoID;
  rig.history->failing = {"insert"};
  rig.model->undoDelete(undo);
  ASSERT_TRUE(rig.model->toast());
  EXPECT_EQ(rig.model->toast()->text, "disk I/O error");
  ASSERT_TRUE(rig.model->toast()->undoID);
  rig.history->failing.clear();
  rig.model->undoDelete(*rig.model->toast()->undoID);
  EXPECT_EQ(rig.model->clips().size(), 1u);
  EXPECT_EQ(rig.model->clips()[0].text, "a");
}

TEST(ModelDelete, AnUndoThatLosesPartsSaysSo) {
  ModelRig rig;
  ClipRecord r = rig.text("tagged");
  r.tags = {"x"};
  auto id = rig.put(r);
  rig.model->start();
  rig.model->deleteClips({id});
  rig.history->failing = {"addTag"};
  rig.model->undoDelete(*rig.model->toast()->undoID);
  EXPECT_EQ(rig.model->clips().size(), 1u);
  ASSERT_TRUE(rig.model->toast());
  EXPECT_EQ(rig.model->toast()->text, "disk I/O error");
  EXPECT_FALSE(rig.model->toast()->undoID);
}

TEST(ModelDelete, CodesGoForGoodWithoutToast) {
  ModelRig rig;
  rig.model->start();
  rig.model->captured(rig.code("111111"), 11);
  rig.model->captured(rig.code("222222"), 12);
  EXPECT_EQ(ids(rig.model->codes()), (std::vector<std::int64_t>{-2, -1}));
  rig.model->deleteClips({-1, 0});
  EXPECT_EQ(ids(rig.model->codes()), (std::vector<std::int64_t>{-2}));
  EXPECT_EQ(ids(rig.model->clips()), (std::vector<std::int64_t>{-2}));
  EXPECT_FALSE(rig.model->toast());
  rig.model->captured(rig.code("333333"), 13);
  EXPECT_EQ(rig.model->codes().front().id, -3);  // ids are never reused
}

TEST(ModelCapture, CodesStayInMemoryAndLeaveThePasteboardAfterCodeSeconds) {
  ModelRig rig;
  rig.settings.codes = 30;
  rig.settings.wipe = false;  // the code's wipe does not depend on it
  rig.settings.popup = true;
  rig.model->start();
  rig.capture.count = 11;
  rig.model->captured(rig.code("482913"), 11);
  EXPECT_TRUE(rig.history->rows.empty());
  EXPECT_EQ(rig.model->clips().front().id, -1);
  ASSERT_EQ(rig.panel.shown.size(), 1u);
  EXPECT_TRUE(rig.ai.saved.empty());
  for (const auto& line : rig.logLines) EXPECT_EQ(line.find("482913"), std::string::npos);

  rig.clock.advance(29.9);
  EXPECT_EQ(rig.capture.clears, 0);
  rig.clock.advance(0.2);
  EXPECT_EQ(rig.capture.clears, 1);

  // Something else copied meanwhile: the pasteboard is left alone.
  rig.model->captured(rig.code("111222"), 13);
  rig.capture.count = 14;
  rig.clock.advance(31);
  EXPECT_EQ(rig.capture.clears, 1);
}

TEST(ModelCapture, SecretsAreWipedAfter60sOnlyWhenStillOnThePasteboard) {
  struct Case {
    const char* label;
    bool wipeOn;
    bool copiedSince;
    int clears;
  };
  for (const auto& c : std::vector<Case>{{"AWS access key", true, false, 1},
                                         {"AWS access key", true, true, 0},
                                         {"AWS access key", false, false, 0},
                                         {"Possible secret", true, false, 0}}) {
    ModelRig rig;
    rig.settings.wipe = c.wipeOn;
    rig.model->start();
    ClipRecord s = rig.text("AKIA...");
    s.secret = true;
    s.meta = c.label;
    s.expires = rig.clock.now() + 86400;
    rig.capture.count = 20;
    rig.model->captured(s, 20);
    EXPECT_EQ(rig.history->rows.size(), 1u);
    if (c.copiedSince) rig.capture.count = 21;
    rig.clock.advance(59.9);
    EXPECT_EQ(rig.capture.clears, 0);
    rig.clock.advance(0.2);
    EXPECT_EQ(rig.capture.clears, c.clears) << c.label << c.wipeOn << c.copiedSince;
  }
}

TEST(ModelCapture, SecretNotSavedIsLoggedWipedAndShownAsNotSaved) {
  ModelRig rig;
  rig.settings.popup = true;
  rig.model->start();
  rig.capture.count = 5;
  rig.model->secretNotSaved("GitHub token", 5);
  EXPECT_TRUE(rig.logged("secret not saved (GitHub token)"));
  EXPECT_TRUE(rig.history->rows.empty());
  ASSERT_EQ(rig.panel.shown.size(), 1u);
  EXPECT_EQ(rig.panel.shown[0].meta, "Not saved");
  EXPECT_TRUE(rig.panel.shown[0].secret);
  EXPECT_EQ(rig.panel.shown[0].id, 0);
  rig.clock.advance(60.1);
  EXPECT_EQ(rig.capture.clears, 1);
}

TEST(ModelCapture, SavesPayloadsDeduplicatesQueuesAndHandsToAI) {
  ModelRig rig;
  rig.settings.popup = true;
  rig.model->start();

  ClipRecord rich = rig.text("bold");
  rich.kind = ClipKind::richText;
  rich.blobHash = "rtf:pending";
  rig.capture.rtf = bytesOf("{\\rtf1 bold}");
  rig.model->captured(rich, 1);
  ASSERT_EQ(rig.history->rows.size(), 1u);
  const auto name = Hashing::sha256Hex(bytesOf("{\\rtf1 bold}"));
  EXPECT_EQ(rig.history->rows.begin()->second.blobHash, "rtf:" + name);
  EXPECT_TRUE(rig.blobs->files.count(name));
  EXPECT_FALSE(rig.capture.rtf);
  ASSERT_EQ(rig.ai.saved.size(), 1u);
  EXPECT_GE(rig.ai.saved[0].id, 1);

  // The same text twice: one row, the pop-up twice.
  rig.model->setQueueCaptureArmed(true);
  rig.model->captured(rig.text("twice"), 2);
  rig.clock.advance(1);
  rig.model->captured(rig.text("twice"), 3);
  EXPECT_EQ(rig.history->rows.size(), 2u);
  EXPECT_EQ(rig.panel.shown.size(), 3u);
  EXPECT_EQ(rig.history->queueIDs.size(), 1u);  // armed for one clip only
  EXPECT_TRUE(rig.logged("queued clip, queue size 1"));
  EXPECT_FALSE(rig.model->queueCaptureArmed());

  // The coordinator's callback reloads the list.
  rig.history->rows.begin()->second.title = "Bold words";
  rig.ai.lastChanged();
  EXPECT_EQ(rig.model->clips().back().title, "Bold words");
}

TEST(ModelCapture, FailuresDropTheClipWithALogLine) {
  ModelRig rig;
  rig.model->start();
  ClipRecord image = rig.text("10 x 10");
  image.kind = ClipKind::image;
  image.blobHash = "img:pending";
  rig.capture.image = bytesOf("PNG");
  rig.blobs->failSave = true;
  rig.model->captured(image, 1);
  EXPECT_TRUE(rig.history->rows.empty());
  EXPECT_TRUE(rig.logged("insert failed: No space left on device"));

  rig.history->failing = {"insert"};
  rig.model->captured(rig.text("x"), 2);
  EXPECT_TRUE(rig.history->rows.empty());
  EXPECT_TRUE(rig.logged("insert failed: disk I/O error"));
  EXPECT_FALSE(rig.model->toast());
}

// Payloads are saved off the main thread: the clips behind one wait for
// it, a sweep meanwhile spares the file no clip references yet, and a save
// that fails drops only its own clip.
TEST(ModelCapture, ClipsBehindAPayloadBeingSavedKeepTheirOrder) {
  ManualWorkQueue saves;
  ModelRig rig(true, nullptr, &saves);
  rig.model->start();
  rig.capture.found = {"seen", std::nullopt};
  auto image = [&](const std::string& png) {
    ClipRecord r = rig.text("");
    r.kind = ClipKind::image;
    r.meta = "10 × 10";
    r.blobHash = "img:" + Hashing::sha256Hex(bytesOf(png));
    rig.capture.image = bytesOf(png);
    return r;
  };
  rig.model->captured(image("PNG"), 1);
  EXPECT_FALSE(rig.capture.image);  // taken at once: the next clip parks its own
  rig.model->captured(rig.text("after the image"), 2);
  rig.model->captured(rig.code("123456"), 3);  // memory only: nothing to wait for
  EXPECT_TRUE(rig.history->rows.empty());
  EXPECT_EQ(rig.model->codes().size(), 1u);

  saves.workNext();  // the file is written, and no clip references it yet
  rig.model->sweepOrphanBlobs();
  EXPECT_EQ(rig.blobs->files.size(), 1u);
  saves.runAll();
  ASSERT_EQ(rig.history->rows.size(), 2u);
  EXPECT_EQ(rig.history->rows.begin()->second.kind, ClipKind::image);
  EXPECT_EQ(rig.history->rows.rbegin()->second.text, "after the image");
  // The bytes that went to be saved come back for the recognition.
  EXPECT_TRUE(eventually([&] { return rig.history->rows.begin()->second.ocr == "seen"; }));

  rig.blobs->failSave = true;
  rig.model->captured(image("PNG2"), 4);
  rig.model->captured(rig.text("behind a failed save"), 5);
  saves.runAll();
  EXPECT_TRUE(rig.logged("insert failed: No space left on device"));
  ASSERT_EQ(rig.history->rows.size(), 3u);
  EXPECT_EQ(rig.history->rows.rbegin()->second.text, "behind a failed save");
}

TEST(ModelCapture, ImagesGetRecognisedTextAndOneMarker) {
  ModelRig rig;
  rig.model->start();
  rig.capture.found = {"hello", "https://example.org"};
  ClipRecord image = rig.text("10 x 10");
  image.kind = ClipKind::image;
  image.blobHash = "img:pending";
  image.meta = "10 × 10";
  rig.capture.image = bytesOf("PNG");
  rig.model->captured(image, 1);
  EXPECT_FALSE(rig.capture.image);  // taken by the recognition
  ASSERT_EQ(rig.history->rows.size(), 1u);
  auto& row = rig.history->rows.begin()->second;
  ASSERT_TRUE(eventually([&] { return !row.ocr.empty(); }));
  EXPECT_EQ(row.ocr, "hello\nQR: https://example.org");
  EXPECT_EQ(row.meta, "10 × 10 · QR code");
  ASSERT_TRUE(eventually([&] { return !rig.model->clips().empty() && !rig.model->clips()[0].ocr.empty(); }));

  // The same image again: recognised again, still one marker.
  rig.capture.image = bytesOf("PNG");
  rig.capture.found = {"hello", std::nullopt};
  rig.model->captured(image, 2);
  ASSERT_TRUE(eventually([&] { return row.ocr == "hello"; }));
  EXPECT_EQ(row.meta, "10 × 10 · QR code");

  // Nothing found: nothing changes.
  rig.capture.image = bytesOf("PNG2");
  rig.capture.found = {};
  image.blobHash = "img:other";
  rig.model->captured(image, 3);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.history->rows.rbegin()->second.meta, "10 × 10");
}

TEST(ModelHousekeeping, ExpiresCodesAndSecretsAndEndsPauses) {
  ModelRig rig;
  rig.settings.codes = 20;
  ClipRecord secret = rig.text("token");
  secret.secret = true;
  secret.meta = "API key";
  secret.expires = rig.clock.now() + 12;
  secret.blobHash = "rtf:" + std::string(64, 'a');
  rig.blobs->files[std::string(64, 'a')] = bytesOf("x");
  auto sid = rig.put(secret);
  rig.settings.paused = rig.clock.now() + 7;
  rig.model->start();
  rig.model->captured(rig.code("123456"), 11);
  ClipRecord endless = rig.code("654321");
  endless.expires.reset();
  rig.model->captured(endless, 12);
  EXPECT_EQ(ids(rig.model->clips()), (std::vector<std::int64_t>{-2, -1, sid}));

  rig.clock.advance(10);  // two runs: the pause ends, the secret is still due
  EXPECT_FALSE(rig.settings.paused);
  EXPECT_EQ(rig.model->clips().size(), 3u);
  rig.clock.advance(5);  // the secret's time has passed
  EXPECT_EQ(ids(rig.model->clips()), (std::vector<std::int64_t>{-2, -1}));
  EXPECT_FALSE(rig.blobs->files.count(std::string(64, 'a')));
  rig.clock.advance(10);  // the code's time has passed
  EXPECT_EQ(ids(rig.model->clips()), (std::vector<std::int64_t>{-2}));
  EXPECT_EQ(ids(rig.model->codes()), (std::vector<std::int64_t>{-2}));
}

TEST(ModelHousekeeping, PurgeKeepsABlobAnotherClipStillUses) {
  ModelRig rig;
  const std::string shared(64, 'b');
  rig.blobs->files[shared] = bytesOf("x");
  ClipRecord secret = rig.text("s");
  secret.kind = ClipKind::richText;
  secret.secret = true;
  secret.expires = rig.clock.now() + 1;
  secret.blobHash = "rtf:" + shared;
  rig.put(secret);
  ClipRecord same = rig.text("s");
  same.kind = ClipKind::richText;
  same.blobHash = "rtf:" + shared;
  rig.put(same);
  rig.clock.advance(5);
  rig.model->housekeeping();
  EXPECT_EQ(rig.history->rows.size(), 1u);
  EXPECT_TRUE(rig.blobs->files.count(shared));
}

TEST(ModelHousekeeping, ClearsOnlyTheAccessibilityCardOnceTrusted) {
  ModelRig rig;
  rig.model->setPermissionCard(PermissionCard::accessibility("Clip"));
  rig.model->housekeeping();
  EXPECT_TRUE(rig.model->permissionCard());
  rig.trusted = true;
  rig.model->housekeeping();
  EXPECT_FALSE(rig.model->permissionCard());

  // Screen capture is allowed on X11 from the start: the screen card says a
  // read failed, and goes only when the user dismisses it.
  ASSERT_FALSE(Permissions::grantedWhileRunning(Permissions::Pane::screenRecording));
  rig.screenAllowed = true;
  for (const PermissionCard& card : {PermissionCard::screenRecording(), PermissionCard::pasteboard()}) {
    rig.model->setPermissionCard(card);
    for (int pass = 0; pass < 3; ++pass) {
      rig.clock.advance(5);
      rig.model->housekeeping();
    }
    EXPECT_EQ(rig.model->permissionCard(), card);
  }
}

TEST(ModelRetention, GroupsKeepPinnedAndBoardClips) {
  ModelRig rig;
  const double day = 86400;
  auto link = [&](double age, bool pinned = false) {
    ClipRecord r = rig.text("https://x.org/" + std::to_string(age));
    r.kind = ClipKind::url;
    r.created = rig.clock.now() - age;
    r.pinned = pinned;
    return rig.put(r);
  };
  auto oldLink = link(8 * day);
  auto newLink = link(6 * day);
  auto pinnedLink = link(30 * day, true);
  auto boardLink = link(30 * day);
  rig.history->addToBoard(boardLink, 1);
  ClipRecord oldImage = rig.text("img", 100 * day);
  oldImage.kind = ClipKind::image;
  auto image = rig.put(oldImage);
  auto oldText = rig.put(rig.text("old text", 100 * day));
  rig.settings.retention = {{"Links", 7}, {"Images", 0}, {"Text", -1}, {"Bogus", 1}};
  rig.model->applyRetention();
  EXPECT_FALSE(rig.history->rows.count(oldLink));
  for (auto id : {newLink, pinnedLink, boardLink, image, oldText}) EXPECT_TRUE(rig.history->rows.count(id)) << id;

  // Retention repeats every 600 s.
  rig.model->start();
  rig.settings.retention = {{"Text", 50}};
  rig.clock.advance(599);
  EXPECT_TRUE(rig.history->rows.count(oldText));
  rig.clock.advance(2);
  EXPECT_FALSE(rig.history->rows.count(oldText));
}

TEST(ModelRetention, SweepRemovesOnlyOrphansAndNothingWhenUnreadable) {
  ModelRig rig;
  const std::string used(64, 'a'), orphan(64, 'c'), undoable(64, 'd');
  for (const auto& n : {used, undoable}) rig.blobs->files[n] = bytesOf("x");
  ClipRecord r = rig.text("img");
  r.kind = ClipKind::image;
  r.blobHash = "img:" + used;
  rig.put(r);
  r.blobHash = "img:" + undoable;
  auto gone = rig.put(r);
  rig.model->start();
  rig.model->deleteClips({gone});  // waiting for Undo: its blob stays
  rig.blobs->files[orphan] = bytesOf("x");

  rig.history->failing = {"blobReferences"};
  rig.model->applyRetention();
  EXPECT_EQ(rig.blobs->files.size(), 3u);

  rig.history->failing.clear();
  rig.model->applyRetention();
  EXPECT_TRUE(rig.blobs->files.count(used));
  EXPECT_TRUE(rig.blobs->files.count(undoable));
  EXPECT_FALSE(rig.blobs->files.count(orphan));
}

TEST(ModelWithoutStore, EveryOperationDoesNothingAndSaysSo) {
  ModelRig rig(false);
  ASSERT_TRUE(rig.model->storeError());
  rig.model->start();
  rig.model->reload();
  rig.model->housekeeping();
  rig.model->applyRetention();
  rig.model->sweepOrphanBlobs();
  rig.model->undoDelete(1);
  EXPECT_TRUE(rig.model->clips().empty());

  rig.model->deleteClips({5});
  ASSERT_TRUE(rig.model->toast());
  EXPECT_EQ(rig.model->toast()->text, "Keychain: the keyring is locked");

  rig.model->captured(rig.text("hello"), 3);
  EXPECT_TRUE(rig.logged("insert failed: Keychain: the keyring is locked"));

  rig.model->captured(rig.code("123456"), 4);  // codes never need the store
  EXPECT_EQ(ids(rig.model->clips()), (std::vector<std::int64_t>{-1}));
}
