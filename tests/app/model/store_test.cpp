// The application model over the real encrypted database and blob files:
// opening (key failures, unreadable and locked files, a second instance),
// and the rules whose outcome lives in the store.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "ModelFakes.h"
#include "StoreRig.h"
#include "app/model/AppModelSettings.h"
#include "app/model/BlobStoreFiles.h"
#include "app/model/ClipStoreHistory.h"
#include "app/model/HistoryOpening.h"
#include "app/model/InstanceLock.h"
#include "core/crypto/Hashing.h"
#include "core/store/CipherVfs.h"
#include "core/store/ClipStore.h"
#include "platform/KeyVault.h"
#include "platform/fake/FakeSecretStore.h"

using namespace vd;
using namespace vd::test;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& p, const std::string& data) {
  std::ofstream(p, std::ios::binary) << data;
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

struct Opening {
  TempFolder dir;
  Bytes key = keyOf(7);
  FakeSecretStore keyring;
  bool keyInKeyring = true;
  // Written by openings tried again on the model's worker too.
  mutable std::mutex logMutex;
  std::vector<std::string> logLines;

  OpenedHistory open() {
    HistoryOpening o;
    o.dataFolder = dir.path;
    if (keyInKeyring) keyring.put(KeyVault::service, KeyVault::account, key);
    o.fetchKey = [this](bool historyExists) { return KeyVault::key(keyring, {}, historyExists); };
    o.log = [this](const std::string& l) {
      std::lock_guard guard(logMutex);
      logLines.push_back(l);
    };
    o.unixSeconds = [] { return std::int64_t(1'800'000'123); };
    return o.open();
  }
  bool logged(const std::string& l) const { return times(l) > 0; }
  std::size_t times(const std::string& l) const {
    std::lock_guard guard(logMutex);
    return std::size_t(std::count(logLines.begin(), logLines.end(), l));
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace

TEST(ModelOpening, KeyringFailureOpensNothing) {
  Opening o;
  o.keyring.failFind(SecretStore::Status::locked);
  auto h = o.open();
  EXPECT_FALSE(h.store);
  EXPECT_FALSE(h.blobs);
  ASSERT_TRUE(h.storeError);
  EXPECT_TRUE(h.storeError->starts_with("Keychain: The keyring is locked.")) << *h.storeError;
  EXPECT_TRUE(o.logged(*h.storeError));
  EXPECT_FALSE(h.reopen);
  EXPECT_EQ(o.keyring.addCalls(), 0);
  EXPECT_FALSE(fs::exists(o.dir / "history.db"));  // no database under any other key

  // The model built from it does nothing and says so.
  AppModel::Parts parts;
  parts.store = std::move(h.store);
  parts.blobs = std::move(h.blobs);
  parts.storeError = h.storeError;
  AppModel model(std::move(parts));
  model.start();
  model.deleteClips({1});
  ASSERT_TRUE(model.toast());
  EXPECT_EQ(model.toast()->text, *h.storeError);
  EXPECT_EQ(model.storeError(), h.storeError);
}

TEST(ModelOpening, FreshHistoryIsEncryptedWithNarrowModes) {
  Opening o;
  fs::remove_all(o.dir.path);  // a data folder that is not there yet is made
  auto h = o.open();
  ASSERT_TRUE(h.store);
  h.store.reset();
  fs::permissions(o.dir.path, fs::perms::all);
  h = o.open();
  ASSERT_TRUE(h.store) << h.storeError.value_or("");
  EXPECT_FALSE(h.storeError);
  h.store->insert(ClipRecord{.kind = ClipKind::text, .created = 1, .text = "secret words"}, true);
  EXPECT_EQ(modeOf(o.dir.path), 0700u);
  EXPECT_EQ(modeOf(o.dir / "history.db"), 0600u);
  EXPECT_TRUE(fs::is_directory(o.dir / "blobs"));
  h.store.reset();
  EXPECT_EQ(readAll(o.dir / "history.db").find("secret words"), std::string::npos);
  EXPECT_NE(readAll(o.dir / "history.db").substr(0, 15), "SQLite format 3");
}

TEST(ModelOpening, UnreadableFilesAreMovedAsideWhole) {
  struct Case {
    const char* name;
    std::function<void(Opening&)> prepare;
  };
  std::vector<Case> cases = {
      {"not a database",
       [](Opening& o) {
         writeAll(o.dir / "history.db", std::string(8192, 'x'));
         writeAll(o.dir / "history.db-wal", "wal");
         writeAll(o.dir / "history.db-shm", "shm");
       }},
      {"another key",
       [](Opening& o) {
         // A history under another key whose last change is still only in
         // its log, as a crash leaves it.
         const auto live = o.dir / "live.db";
         ClipStore other(live.string(), keyOf(9), ClipStore::Tokenizer::trigram);
         other.exec("PRAGMA wal_autocheckpoint=0;");
         other.insert(ClipRecord{.kind = ClipKind::text, .created = 1, .text = "old"}, true);
         fs::copy_file(live, o.dir / "history.db");
         fs::copy_file(o.dir / "live.db-wal", o.dir / "history.db-wal");
       }},
  };
  for (auto& c : cases) {
    Opening o;
    c.prepare(o);
    const bool hadWal = fs::exists(o.dir / "history.db-wal");
    const std::string before = readAll(o.dir / "history.db");
    const std::string wal = readAll(o.dir / "history.db-wal");
    auto h = o.open();
    ASSERT_TRUE(h.store) << c.name;
    ASSERT_TRUE(h.storeError) << c.name;
    EXPECT_TRUE(h.storeError->starts_with("Could not open the history database: ")) << *h.storeError;
    EXPECT_TRUE(o.logged("store open failed"));
    const fs::path aside = o.dir / "history.db.unreadable-1800000123";
    ASSERT_TRUE(fs::exists(aside)) << c.name;
    EXPECT_EQ(readAll(aside), before) << c.name;
    if (hadWal) EXPECT_EQ(readAll(o.dir / "history.db.unreadable-1800000123-wal"), wal) << c.name;
    if (std::string(c.name) == "not a database")
      EXPECT_EQ(readAll(o.dir / "history.db.unreadable-1800000123-shm"), "shm");
    EXPECT_EQ(h.store->count(), 0) << c.name;
    h.store->insert(ClipRecord{.kind = ClipKind::text, .created = 2, .text = "new"}, true);
    EXPECT_EQ(h.store->count(), 1);
    h.store.reset();
    if (std::string(c.name) == "another key") {
      ClipStore old(aside.string(), keyOf(9), ClipStore::Tokenizer::trigram);
      EXPECT_EQ(old.count(), 1);  // the old history is whole under its own key
    }
  }
}

TEST(ModelOpening, LockedFileIsLeftAlone) {
  Opening o;
  {
    ClipStore first((o.dir / "history.db").string(), o.key, ClipStore::Tokenizer::trigram);
    first.insert(ClipRecord{.kind = ClipKind::text, .created = 1, .text = "kept"}, true);
  }
  // Another program holds the database exclusively.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2((o.dir / "history.db").c_str(), &holder, SQLITE_OPEN_READWRITE, CipherVfs::name()),
            SQLITE_OK);
  const std::string keySql = "PRAGMA key = \"x'" + Hashing::hex(o.key.data(), o.key.size()) + "'\";";
  ASSERT_EQ(sqlite3_exec(holder, keySql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                 "UPDATE clips SET note = 'x';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(holder);

  auto h = o.open();
  EXPECT_FALSE(h.store);
  ASSERT_TRUE(h.storeError);
  EXPECT_TRUE(h.storeError->starts_with("Could not open the history database: "));
  EXPECT_TRUE(fs::exists(o.dir / "history.db"));
  for (const auto& f : o.files()) EXPECT_EQ(f.find("unreadable"), std::string::npos) << f;

  // A busy file is no wrong key, and may be tried again.
  EXPECT_EQ(h.storeError->find("wrong key"), std::string::npos) << *h.storeError;
  ASSERT_TRUE(h.reopen);

  sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close_v2(holder);
  auto again = h.reopen();
  ASSERT_TRUE(again.store) << again.storeError.value_or("");
  EXPECT_FALSE(again.storeError);
  EXPECT_EQ(again.store->count(), 1);
}

TEST(ModelOpening, SecondInstanceOpensNothing) {
  Opening o;
  auto first = o.open();
  ASSERT_TRUE(first.store);
  auto second = o.open();
  EXPECT_FALSE(second.store);
  EXPECT_FALSE(second.reopen);  // the other instance is no passing trouble
  ASSERT_TRUE(second.storeError);
  EXPECT_TRUE(second.storeError->starts_with("Could not open the history database: "));
  first.store.reset();  // the lock goes with the first store
  auto third = o.open();
  EXPECT_TRUE(third.store);
}

// The frames of a WAL file: the page number each one carries.
std::vector<std::uint32_t> walPages(const fs::path& wal) {
  const std::string bytes = readAll(wal);
  std::vector<std::uint32_t> pages;
  for (std::size_t at = 32; at + 24 + 4096 <= bytes.size(); at += 24 + 4096) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    pages.push_back(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]);
  }
  return pages;
}

// A first page torn by a crash while the log still holds the history's
// last commits: when the log has a whole copy of page 1, SQLite reads that
// one and the history is whole; without one the file is unreadable and
// goes aside with its log.
TEST(ModelOpening, ATornFirstPageIsJudgedWithItsLog) {
  for (const bool walHasPage1 : {true, false}) {
    Opening o;
    const auto live = o.dir / "live.db";
    {
      ClipStore first(live.string(), o.key, ClipStore::Tokenizer::trigram);
      for (int i = 0; i < 3; ++i)
        first.insert(ClipRecord{.kind = ClipKind::text, .created = double(i), .text = "kept " + std::to_string(i)},
                     true);
    }
    std::unique_ptr<ClipStore> writer =
        std::make_unique<ClipStore>(live.string(), o.key, ClipStore::Tokenizer::trigram);
    writer->exec("PRAGMA wal_autocheckpoint=0; PRAGMA wal_checkpoint(TRUNCATE);");
    if (walHasPage1) {
      // Enough new rows to grow the file, which rewrites its first page.
      for (int i = 0; i < 40; ++i)
        writer->insert(ClipRecord{.kind = ClipKind::text, .created = 10.0 + i, .text = std::string(300, 'a' + i % 26)},
                       false);
    } else {
      writer->exec("UPDATE clips SET note = 'changed';");
    }
    // The files as a crash leaves them, the writer still open.
    fs::copy_file(live, o.dir / "history.db");
    fs::copy_file(o.dir / "live.db-wal", o.dir / "history.db-wal");
    const auto pages = walPages(o.dir / "history.db-wal");
    ASSERT_FALSE(pages.empty());
    ASSERT_EQ(std::count(pages.begin(), pages.end(), 1u) > 0, walHasPage1);
    writer.reset();

    // The second half of page 1 never reached the disk.
    {
      std::fstream f(o.dir / "history.db", std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(2048);
      const std::string junk(2048, '\x5a');
      f.write(junk.data(), std::streamsize(junk.size()));
    }
    const std::string torn = readAll(o.dir / "history.db");
    const std::string wal = readAll(o.dir / "history.db-wal");

    // The judgement itself changes nothing: no checkpoint, no wal-index file.
    EXPECT_EQ(HistoryOpening::unreadable(o.dir / "history.db", o.key), !walHasPage1);
    EXPECT_EQ(readAll(o.dir / "history.db"), torn);
    EXPECT_EQ(readAll(o.dir / "history.db-wal"), wal);
    EXPECT_FALSE(fs::exists(o.dir / "history.db-shm"));

    auto h = o.open();
    ASSERT_TRUE(h.store) << walHasPage1;
    const fs::path aside = o.dir / "history.db.unreadable-1800000123";
    if (walHasPage1) {
      EXPECT_FALSE(h.storeError) << h.storeError.value_or("");
      EXPECT_EQ(h.store->count(), 43);
      EXPECT_FALSE(fs::exists(aside));
      h.store.reset();
      auto again = o.open();
      ASSERT_TRUE(again.store);
      EXPECT_EQ(again.store->count(), 43) << "healed on disk";
    } else {
      EXPECT_TRUE(h.storeError);
      EXPECT_EQ(h.store->count(), 0);
      EXPECT_EQ(readAll(aside), torn);
      EXPECT_EQ(readAll(o.dir / "history.db.unreadable-1800000123-wal"), wal) << "the log goes aside untouched";
    }
  }
}

// A model over what an opening gave, with fakes for everything else.
struct OpenedRig : ModelRig {
  explicit OpenedRig(OpenedHistory h) : ModelRig(false) {
    AppModel::Parts parts;
    parts.store = std::move(h.store);
    parts.blobs = std::move(h.blobs);
    parts.storeError = std::move(h.storeError);
    parts.reopen = std::move(h.reopen);
    parts.settings = &settings;
    parts.capture = &capture;
    parts.clock = &clock;
    parts.panel = &panel;
    parts.ai = &ai;
    parts.log = [this](const std::string& l) { logLines.push_back(l); };
    model = std::make_unique<AppModel>(std::move(parts));
  }
};

// Another program's connection that holds the database exclusively.
struct Holder {
  sqlite3* db = nullptr;
  Holder(const fs::path& path, const Bytes& key) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, CipherVfs::name()), SQLITE_OK);
    const std::string keySql = "PRAGMA key = \"x'" + Hashing::hex(key.data(), key.size()) + "'\";";
    EXPECT_EQ(sqlite3_exec(db, keySql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE clips SET note = 'x';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
  }
  void release() {
    if (!db) return;
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
  }
  ~Holder() { release(); }
};

// A history held by another program at start comes back by itself: tried
// again in the background, first on a schedule of its own, then at every
// housekeeping pass. Meanwhile copies are logged as not saved and one-time
// codes still work.
TEST(ModelOpening, ABusyHistoryComesBackByItself) {
  for (const bool heldLong : {false, true}) {
    Opening o;
    {
      ClipStore first((o.dir / "history.db").string(), o.key, ClipStore::Tokenizer::trigram);
      first.insert(ClipRecord{.kind = ClipKind::text, .created = 1, .text = "kept"}, true);
    }
    Holder holder(o.dir / "history.db", o.key);
    auto h = o.open();
    ASSERT_FALSE(h.store);
    ASSERT_TRUE(h.reopen);

    const auto error = h.storeError;
    OpenedRig rig(std::move(h));
    AppModel& model = *rig.model;
    int errorChanges = 0;
    QObject::connect(&model, &AppModel::storeErrorChanged, [&] { ++errorChanges; });
    model.start();
    ASSERT_EQ(model.storeError(), error);
    EXPECT_TRUE(model.clips().empty());

    model.captured(ClipRecord{.kind = ClipKind::text, .created = 2, .text = "copied meanwhile"}, 1);
    EXPECT_EQ(rig.logLines.back(), "insert failed: " + *error);
    model.captured(ClipRecord{.kind = ClipKind::text, .created = 3, .text = "424242", .secret = true,
                              .expires = rig.clock.now() + 600, .meta = "One-time code"},
                   2);
    ASSERT_EQ(model.codes().size(), 1u);

    // Nothing is tried before the first delay is up.
    rig.clock.advance(AppModel::kReopenDelays[0] - 0.5);
    EXPECT_FALSE(model.reopening());
    rig.clock.advance(0.5);
    if (heldLong) {
      // Every scheduled try and a housekeeping pass find it held still.
      auto tried = [&](const char* what) {
        EXPECT_TRUE(model.reopening()) << what;
        ASSERT_TRUE(eventually([&] { return !model.reopening(); }, 20000)) << what;
        EXPECT_FALSE(model.hasStore()) << what;
      };
      tried("first");
      for (std::size_t k = 1; k < std::size(AppModel::kReopenDelays); ++k) {
        rig.clock.advance(AppModel::kReopenDelays[k]);
        tried("scheduled");
      }
      rig.clock.advance(5);
      tried("housekeeping");
      EXPECT_EQ(o.times("store open failed"), 1u);  // said once, not at every try
      EXPECT_EQ(model.storeError(), error);
      EXPECT_FALSE(model.hasStore());
      EXPECT_EQ(errorChanges, 0);
    }

    holder.release();
    if (heldLong) rig.clock.advance(5);
    ASSERT_TRUE(eventually([&] { return model.hasStore(); }, 20000));
    EXPECT_FALSE(model.storeError());
    EXPECT_EQ(errorChanges, 1);
    // The list loads: the code held in memory first, then the history.
    ASSERT_EQ(model.clips().size(), 2u);
    EXPECT_EQ(model.clips()[0].text, "424242");
    EXPECT_EQ(model.clips()[1].text, "kept");
    EXPECT_EQ(model.totalCount(), 1);
    model.captured(ClipRecord{.kind = ClipKind::text, .created = 4, .text = "saved now"}, 3);
    EXPECT_EQ(model.totalCount(), 2);
    for (const auto& f : o.files()) EXPECT_EQ(f.find("unreadable"), std::string::npos) << f;
  }
}

// A history moved aside keeps everything it needs to be read again: its
// journal goes with it, and so does its blob folder, which the fresh
// history's orphan sweep would otherwise empty, at this start or the next.
TEST(ModelOpening, AMovedAsideHistoryTakesItsJournalAndBlobs) {
  Opening o;
  const Bytes oldKey = keyOf(9);
  std::string name;
  {
    ClipStore old((o.dir / "history.db").string(), oldKey, ClipStore::Tokenizer::trigram);
    BlobStore blobs(o.dir / "blobs", oldKey);
    name = blobs.save(bytesOf("png bytes of the old history"));
    ClipRecord image{.kind = ClipKind::image, .created = 1, .text = "1 x 1"};
    image.blobHash = "img:" + name;
    old.insert(image, false);
  }
  writeAll(o.dir / "history.db-journal", "a journal of the old history");

  const fs::path aside = o.dir / "history.db.unreadable-1800000123";
  for (int start = 0; start < 2; ++start) {
    auto h = o.open();
    ASSERT_TRUE(h.store) << h.storeError.value_or("");
    EXPECT_EQ(h.storeError.has_value(), start == 0);
    OpenedRig rig(std::move(h));
    rig.model->start();  // retention, then the orphan sweep
  }
  EXPECT_EQ(readAll(aside.string() + "-journal"), "a journal of the old history");
  EXPECT_FALSE(fs::exists(o.dir / "history.db-journal"));
  EXPECT_TRUE(fs::is_empty(o.dir / "blobs"));

  ClipStore old(aside.string(), oldKey, ClipStore::Tokenizer::trigram);
  auto clips = old.search("", ClipFilter{}, 10);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].blobHash, "img:" + name);
  BlobStore oldBlobs(aside.string() + "-blobs", oldKey);
  EXPECT_EQ(oldBlobs.load(name), bytesOf("png bytes of the old history"));
}

// Moving aside a second time in the same second replaces nothing.
TEST(ModelOpening, MovingAsideTwiceInOneSecondKeepsBoth) {
  Opening o;
  for (const char* text : {"first unreadable", "second unreadable"}) {
    writeAll(o.dir / "history.db", std::string(8192, text[0]) + text);
    auto h = o.open();
    ASSERT_TRUE(h.store);
  }
  EXPECT_EQ(readAll(o.dir / "history.db.unreadable-1800000123"), std::string(8192, 'f') + "first unreadable");
  EXPECT_EQ(readAll(o.dir / "history.db.unreadable-1800000123-1"), std::string(8192, 's') + "second unreadable");
}

// The keyring is asked only by the instance that holds the data folder's
// lock, and never makes a key for a history that is already on disk.
TEST(ModelOpening, TheKeyIsFetchedUnderTheLockAndNeverRemadeForAHistory) {
  {
    Opening o;
    auto first = o.open();
    ASSERT_TRUE(first.store);
    const int asked = o.keyring.findCalls();
    auto second = o.open();
    EXPECT_FALSE(second.store);
    EXPECT_EQ(o.keyring.findCalls(), asked) << "a second instance never reaches the keyring";
  }

  struct Case {
    const char* name;
    std::function<void(Opening&)> prepare;
  } cases[] = {
      {"a database",
       [](Opening& o) {
         ClipStore db((o.dir / "history.db").string(), o.key, ClipStore::Tokenizer::trigram);
         db.insert(ClipRecord{.kind = ClipKind::text, .created = 1, .text = "kept"}, true);
       }},
      {"blob files only", [](Opening& o) { BlobStore(o.dir / "blobs", o.key).save(bytesOf("payload")); }},
      {"a log only", [](Opening& o) { writeAll(o.dir / "history.db-wal", std::string(4128, '\1')); }},
  };
  const std::string missing =
      "Keychain: The keyring holds no history key for the existing history; no new key was made.";
  for (const auto& c : cases) {
    Opening o;
    c.prepare(o);
    std::map<std::string, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(o.dir.path))
      if (e.is_regular_file()) before[e.path().string()] = readAll(e.path());
    o.keyInKeyring = false;
    auto h = o.open();
    EXPECT_FALSE(h.store) << c.name;
    EXPECT_EQ(h.storeError, missing) << c.name;
    EXPECT_TRUE(o.logged(missing)) << c.name;
    EXPECT_EQ(o.keyring.addCalls(), 0) << c.name;
    for (const auto& [path, bytes] : before) EXPECT_EQ(readAll(path), bytes) << c.name << ": " << path;
  }

  // What is not a history: an empty blob folder, an empty database file.
  Opening fresh;
  fs::create_directory(fresh.dir / "blobs");
  writeAll(fresh.dir / "history.db", "");
  fresh.keyInKeyring = false;
  auto h = fresh.open();
  ASSERT_TRUE(h.store) << h.storeError.value_or("");
  EXPECT_EQ(fresh.keyring.addCalls(), 1);
}

TEST(ModelOnStore, UndoRestoresTheWholeClip) {
  StoreRig rig;
  auto before = rig.db->insert(rig.text("before", 30), false);
  ClipRecord r = rig.text("the clip", 20);
  r.tags = {"b", "a"};
  r.note = "note";
  auto id = rig.db->insert(r, false);
  rig.db->setPinned(id, true);
  rig.db->setTitle(id, "Named", "user");
  auto board = rig.db->createBoard("Work");
  rig.db->add(id, board);
  auto after = rig.db->insert(rig.text("after", 10), false);
  rig.db->enqueue(before);
  rig.db->enqueue(id);
  rig.db->enqueue(after);
  rig.model->start();
  const auto original = *rig.db->clip(id);

  rig.model->deleteClips({id, after});
  EXPECT_FALSE(rig.db->clip(id));
  ASSERT_TRUE(rig.model->toast() && rig.model->toast()->undoID);
  EXPECT_EQ(rig.model->toast()->text, "Deleted");
  rig.model->undoDelete(*rig.model->toast()->undoID);

  auto listed = rig.model->clips();
  ASSERT_EQ(listed.size(), 3u);
  const auto restored = *rig.db->clip(listed[1].id);
  EXPECT_EQ(restored.text, "the clip");
  EXPECT_EQ(restored.created, original.created);
  EXPECT_EQ(restored.title, "Named");
  EXPECT_EQ(restored.titleSource, "user");
  EXPECT_TRUE(restored.pinned);
  EXPECT_EQ(restored.note, "note");
  EXPECT_EQ(std::set<std::string>(restored.tags.begin(), restored.tags.end()), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(rig.db->boardIDs(restored.id), (std::vector<std::int64_t>{board}));
  std::vector<std::string> queued;
  for (const auto& q : rig.db->queue()) queued.push_back(q.text);
  EXPECT_EQ(queued, (std::vector<std::string>{"before", "the clip", "after"}));
}

TEST(ModelOnStore, RetentionKeepsPinnedAndBoardClipsAndSweepKeepsReferencedBlobs) {
  StoreRig rig;
  const double day = 86400;
  auto old = [&](ClipKind k, const std::string& t) {
    ClipRecord r = rig.text(t, 40 * day);
    r.kind = k;
    return rig.db->insert(r, false);
  };
  auto link = old(ClipKind::url, "https://a.example");
  auto pinned = old(ClipKind::url, "https://b.example");
  rig.db->setPinned(pinned, true);
  auto onBoard = old(ClipKind::url, "https://c.example");
  rig.db->add(onBoard, rig.db->createBoard("Keep"));
  auto text = old(ClipKind::text, "old words");
  auto name = rig.blobStore->save(bytesOf("png bytes"));
  auto orphan = rig.blobStore->save(bytesOf("nobody's"));
  ClipRecord image = rig.text("1 x 1", 40 * day);
  image.kind = ClipKind::image;
  image.blobHash = "img:" + name;
  auto img = rig.db->insert(image, false);

  rig.settings.retention = {{"Links", 30}, {"Images", 0}};
  rig.model->start();
  EXPECT_FALSE(rig.db->clip(link));
  for (auto id : {pinned, onBoard, text, img}) EXPECT_TRUE(rig.db->clip(id)) << id;
  EXPECT_TRUE(rig.blobStore->allHashes().count(name));
  EXPECT_FALSE(rig.blobStore->allHashes().count(orphan));
  EXPECT_EQ(rig.model->totalCount(), 4);
}

TEST(ModelOnStore, ExpiredSecretsLeaveTheListAndImagesGetOneMarker) {
  StoreRig rig;
  ClipRecord secret = rig.text("hunter2");
  secret.secret = true;
  secret.meta = "Password";
  secret.expires = rig.clock.now() + 7;
  rig.model->start();
  rig.model->captured(secret, 1);
  ASSERT_EQ(rig.model->clips().size(), 1u);
  rig.clock.advance(10);
  EXPECT_TRUE(rig.model->clips().empty());
  EXPECT_EQ(rig.db->count(), 0);

  rig.capture.found = {"words", "payload"};
  rig.capture.image = bytesOf("png");
  ClipRecord image = rig.text("1 x 1");
  image.kind = ClipKind::image;
  image.meta = "1 × 1";
  image.blobHash = "img:pending";
  rig.model->captured(image, 2);
  ASSERT_EQ(rig.model->clips().size(), 1u);
  const auto id = rig.model->clips()[0].id;
  EXPECT_EQ(*rig.model->clips()[0].blobHash, "img:" + Hashing::sha256Hex(bytesOf("png")));
  eventually([&] { return !rig.db->clip(id)->ocr.empty(); });
  EXPECT_EQ(rig.db->clip(id)->ocr, "words\nQR: payload");
  EXPECT_EQ(rig.db->clip(id)->meta, "1 × 1 · QR code");
  rig.model->setQuery("payload");
  rig.model->reload();
  ASSERT_EQ(rig.model->clips().size(), 1u);  // found by its recognised text
  EXPECT_EQ(rig.model->clips()[0].id, id);
}

TEST(ModelOnStore, TimedPauseEndsByItselfInTheSettingsFile) {
  StoreRig rig;
  TempFolder config;
  Settings settings(config.path, [&rig] { return rig.clock.now(); });
  AppModelSettings prefs(settings);
  settings.setPausedUntil(std::optional<Date>(rig.clock.now() + 300));
  settings.setRetentionDays(std::map<std::string, int>{{"Links", 7}});
  EXPECT_EQ(prefs.retentionDays(), (std::map<std::string, int>{{"Links", 7}}));

  AppModel::Parts parts;
  parts.store = std::make_unique<ClipStoreHistory>(
      std::make_unique<ClipStore>((rig.dir / "other.db").string(), keyOf(3), ClipStore::Tokenizer::trigram));
  parts.settings = &prefs;
  parts.clock = &rig.clock;
  AppModel model(std::move(parts));
  model.start();
  rig.clock.advance(300);
  EXPECT_TRUE(settings.values().pausedUntil);  // not past its end yet
  rig.clock.advance(5);
  EXPECT_FALSE(settings.values().pausedUntil);
  Settings reread(config.path, [&rig] { return rig.clock.now(); });
  EXPECT_FALSE(reread.values().pausedUntil);
}

TEST(ModelOnStore, ReloadRereadsTotalsOnlyAfterAChange) {
  StoreRig rig;
  const auto v0 = rig.db->dataVersion();
  rig.db->search("", {}, 10);
  EXPECT_EQ(rig.db->dataVersion(), v0);
  auto a = rig.db->insert(rig.text("a"), false);
  EXPECT_NE(rig.db->dataVersion(), v0);

  rig.model->start();
  EXPECT_EQ(rig.model->totalCount(), 1);
  // Writes that bypass the model still show at the next reload.
  rig.db->insert(rig.text("b"), false);
  rig.db->add(a, rig.db->createBoard("Board"));
  rig.db->enqueue(a);
  rig.model->setQuery("zzz");
  rig.model->reload();
  EXPECT_TRUE(rig.model->clips().empty());
  EXPECT_EQ(rig.model->totalCount(), 2);
  ASSERT_EQ(rig.model->boards().size(), 1u);
  EXPECT_EQ(rig.model->boards()[0].count, 1);
  EXPECT_EQ(rig.model->queue().size(), 1u);
}
