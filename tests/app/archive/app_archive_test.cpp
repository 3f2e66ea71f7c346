// Export and import from the running application's model: the history and
// blob files it owns, the last-backup time, the reloaded list.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fstream>

#include "app/archive/AppArchive.h"
#include "app/model/AppModel.h"
#include "app/model/AppModelSettings.h"
#include "app/model/BlobStoreFiles.h"
#include "app/model/ClipStoreHistory.h"
#include "app/settings/Settings.h"
#include "core/archive/ArchiveError.h"
#include "core/store/BlobStore.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/ManualClock.h"
#include "support/TempDir.h"

namespace vd::test {
namespace {

struct Rig {
  TempDir dir;
  ManualClock clock;
  Settings settings{dir / "prefs"};
  AppModelSettings modelSettings{settings};
  std::unique_ptr<AppModel> model;
  ClipStore* db = nullptr;
  BlobStore* blobs = nullptr;

  Rig() {
    auto store = std::make_unique<ClipStore>((dir / "history.db").string(), Bytes(32, 3), ClipStore::Tokenizer::trigram);
    db = store.get();
    auto b = std::make_unique<BlobStore>(dir / "blobs", Bytes(32, 3));
    blobs = b.get();
    AppModel::Parts parts;
    parts.store = std::make_unique<ClipStoreHistory>(std::move(store));
    parts.blobs = std::make_unique<BlobStoreFiles>(std::move(b));
    parts.settings = &modelSettings;
    parts.clock = &clock;
    model = std::make_unique<AppModel>(std::move(parts));
  }
};

TEST(AppArchive, ExportSetsTheLastBackupAndImportFillsTheList) {
  Rig from;
  ClipRecord image;
  image.kind = ClipKind::image;
  image.text = "Image 4×3";
  image.created = 10;
  const Bytes png = FakeImageCodec::image(4, 3);
  image.blobHash = "img:" + from.blobs->save(png);
  from.db->insert(image, false);
  ClipRecord text;
  text.text = "hello";
  text.created = 20;
  from.db->insert(text, false);

  const auto file = from.dir / "Vandrel backup.vdarchive";
  EXPECT_FALSE(from.settings.values().lastBackup);
  AppArchive::exportEncrypted(*from.model, from.settings, "secret words", file);
  ASSERT_TRUE(from.settings.values().lastBackup);
  const Date first = *from.settings.values().lastBackup;

  // A failed export keeps the time of the last good one.
  EXPECT_THROW(AppArchive::exportEncrypted(*from.model, from.settings, "", from.dir / "other"), ArchiveError);
  EXPECT_THROW(AppArchive::exportPlain(*from.model, from.settings, from.dir.path()), ArchiveError);
  EXPECT_EQ(from.settings.values().lastBackup, first);

  Rig to;
  FakeImageCodec codec;
  try {
    AppArchive::importFile(*to.model, to.settings, file, std::nullopt, &codec);
    ADD_FAILURE();
  } catch (const ArchiveError& e) {
    EXPECT_EQ(e.code(), 2);
  }
  EXPECT_EQ(AppArchive::importFile(*to.model, to.settings, file, std::string("secret words"), &codec), 2);
  ASSERT_EQ(to.model->clips().size(), 2u) << "the list shows the imported clips";
  const ClipRecord& got = to.model->clips()[1];
  EXPECT_EQ(got.kind, ClipKind::image);
  ASSERT_TRUE(got.blobHash);
  EXPECT_EQ(to.blobs->load(*BlobStore::nameInReference(*got.blobHash)), png);
  EXPECT_TRUE(got.thumbnail && !got.thumbnail->empty()) << "a thumbnail made from the image";
}

}  // namespace
}  // namespace vd::test
