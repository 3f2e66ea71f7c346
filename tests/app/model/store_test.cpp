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

#include "ModelFakes.h"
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

Bytes keyOf(unsigned char fill) { return Bytes(32, fill); }

struct TempFolder {
  fs::path path;
  TempFolder() {
    char tmpl[] = "/tmp/vd-model-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path operator/(const std::string& name) const { return path / name; }
};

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
  std::vector<std::string> logLines;

  OpenedHistory open() {
    HistoryOpening o;
    o.dataFolder = dir.path;
    keyring.put(KeyVault::service, KeyVault::account, key);
    o.fetchKey = [this] { return KeyVault::key(keyring); };
    o.log = [this](const std::string& l) { logLines.push_back(l); };
    o.unixSeconds = [] { return std::int64_t(1'800'000'123); };
    return o.open();
  }
  bool logged(const std::string& l) const {
    return std::find(logLines.begin(), logLines.end(), l) != logLines.end();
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

  sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close_v2(holder);
  auto again = o.open();
  ASSERT_TRUE(again.store);
  EXPECT_EQ(again.store->count(), 1);
}

TEST(ModelOpening, SecondInstanceOpensNothing) {
  Opening o;
  auto first = o.open();
  ASSERT_TRUE(first.store);
  auto second = o.open();
  EXPECT_FALSE(second.store);
  ASSERT_TRUE(second.storeError);
  EXPECT_TRUE(second.storeError->starts_with("Could not open the history database: "));
  first.store.reset();  // the lock goes with the first store
  auto third = o.open();
  EXPECT_TRUE(third.store);
}

// A rig whose model works on the real database and blob files.
struct StoreRig : ModelRig {
  TempFolder dir;
  ClipStore* db = nullptr;
  BlobStore* blobStore = nullptr;

  StoreRig() : ModelRig(false) {
    auto store = std::make_unique<ClipStore>((dir / "history.db").string(), keyOf(3), ClipStore::Tokenizer::trigram);
    db = store.get();
    auto bs = std::make_unique<BlobStore>(dir / "blobs", keyOf(3));
    blobStore = bs.get();
    AppModel::Parts parts;
    parts.store = std::make_unique<ClipStoreHistory>(std::move(store));
    parts.blobs = std::make_unique<BlobStoreFiles>(std::move(bs));
    parts.settings = &settings;
    parts.capture = &capture;
    parts.clock = &clock;
    parts.panel = &panel;
    parts.ai = &ai;
    parts.log = [this](const std::string& l) { logLines.push_back(l); };
    model = std::make_unique<AppModel>(std::move(parts));
  }
};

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
  QDeadlineTimer deadline(10000);
  while (rig.db->clip(id)->ocr.empty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
