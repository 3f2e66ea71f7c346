// The model folder's layout, its refusals and what counts as installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ai/LocalModel.h"
#include "core/ai/ModelState.h"
#include "core/ai/ModelStore.h"

using namespace vd;
namespace fs = std::filesystem;

namespace {

class ModelStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() / ("vd-store-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data_);
    fs::create_directories(data_);
    std::ofstream(data_ / "history.db") << "history";
    model_ = LocalModel{"tiny", "Tiny", "", "tiny.gguf", "https://models.test/tiny.gguf", 5,
                        std::string(64, 'b'), "MIT", 1, 0};
  }
  void TearDown() override {
    ::chmod(data_.c_str(), 0700);
    fs::remove_all(data_);
  }
  void put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path data_;
  LocalModel model_;
  ModelStore store() const { return ModelStore(data_ / "Models"); }
};

}  // namespace

TEST_F(ModelStoreTest, LaysOutEachModelInItsOwnFolder) {
  const auto s = store();
  EXPECT_EQ(s.directory(model_), data_ / "Models" / "tiny");
  EXPECT_EQ(s.fileURL(model_), data_ / "Models" / "tiny" / "tiny.gguf");
  EXPECT_EQ(s.partURL(model_), data_ / "Models" / "tiny" / "tiny.gguf.part");
  EXPECT_EQ(s.markerURL(model_), data_ / "Models" / "tiny" / "tiny.gguf.verified");
  EXPECT_EQ(s.backupTagURL(model_), data_ / "Models" / "tiny" / "CACHEDIR.TAG");
}

TEST_F(ModelStoreTest, AModelWithUnsafeNamesHasNoPlaceAndDeletesNothing) {
  const auto s = store();
  struct Case {
    const char* what;
    std::string id, file;
  };
  for (const auto& c : std::vector<Case>{{"id ..", "..", "tiny.gguf"},
                                         {"file ../../history.db", "tiny", "../../history.db"},
                                         {"id a/b", "a/b", "tiny.gguf"},
                                         {"empty id", "", "tiny.gguf"}}) {
    LocalModel bad = model_;
    bad.id = c.id;
    bad.file = c.file;
    EXPECT_FALSE(s.directory(bad)) << c.what;
    EXPECT_FALSE(s.fileURL(bad)) << c.what;
    EXPECT_FALSE(s.partURL(bad)) << c.what;
    EXPECT_FALSE(s.isInstalled(bad)) << c.what;
    EXPECT_EQ(s.partialBytes(bad), 0) << c.what;
    EXPECT_TRUE(s.remove(bad)) << c.what;
    EXPECT_TRUE(s.writeMarker(bad)) << c.what;
  }
  EXPECT_TRUE(fs::exists(data_ / "history.db"));
  EXPECT_TRUE(fs::exists(data_));
}

TEST_F(ModelStoreTest, InstalledOnlyWithTheRightSizeAndAMarkerForThisVeryFile) {
  const auto s = store();
  const fs::path file = *s.fileURL(model_);
  EXPECT_FALSE(s.isInstalled(model_)) << "nothing there";
  put(file, "");
  EXPECT_FALSE(s.isInstalled(model_)) << "an empty file";
  put(file, "12345");
  EXPECT_FALSE(s.isInstalled(model_)) << "the right size but never verified";
  ASSERT_FALSE(s.writeMarker(model_));
  EXPECT_TRUE(s.isInstalled(model_));
  EXPECT_EQ(s.installedBytes(model_), 5);
  EXPECT_EQ(::access(s.markerURL(model_)->c_str(), F_OK), 0);

  LocalModel newer = model_;
  newer.sha256 = std::string(64, 'c');
  EXPECT_FALSE(s.isInstalled(newer)) << "a marker for an older entry of the same name";

  // One byte changed in place, same size: its time moves on.
  struct stat before {};
  ::stat(file.c_str(), &before);
  struct timespec later[2] = {before.st_atim, before.st_mtim};
  later[1].tv_nsec = (later[1].tv_nsec + 1) % 1'000'000'000;
  later[1].tv_sec += 1;
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(2);
    f.put('X');
  }
  ::utimensat(AT_FDCWD, file.c_str(), later, 0);
  EXPECT_FALSE(s.isInstalled(model_)) << "the file changed after its check";

  ASSERT_FALSE(s.writeMarker(model_));
  EXPECT_TRUE(s.isInstalled(model_));
  put(file, "123456");
  EXPECT_FALSE(s.isInstalled(model_)) << "grown";
  fs::remove(file);
  fs::create_directories(file);
  EXPECT_FALSE(s.isInstalled(model_)) << "a folder in its place";
}

TEST_F(ModelStoreTest, SizesReadZeroWhenMissing) {
  const auto s = store();
  EXPECT_EQ(s.partialBytes(model_), 0);
  EXPECT_EQ(s.installedBytes(model_), 0);
  put(*s.partURL(model_), "abc");
  EXPECT_EQ(s.partialBytes(model_), 3);
  EXPECT_EQ(s.installedBytes(model_), 0);
}

TEST_F(ModelStoreTest, DeleteRemovesTheModelFolderOnly) {
  const auto s = store();
  LocalModel other = model_;
  other.id = "other";
  put(*s.partURL(model_), "abc");
  put(*s.fileURL(other), "12345");
  ASSERT_FALSE(s.writeBackupTag(model_));
  EXPECT_FALSE(s.remove(model_));
  EXPECT_FALSE(fs::exists(*s.directory(model_)));
  EXPECT_TRUE(fs::exists(*s.fileURL(other)));
  EXPECT_FALSE(s.remove(model_)) << "already gone is no failure";

  // A link in the folder is removed, not followed.
  fs::create_directories(*s.directory(model_));
  fs::create_directory_symlink(data_, *s.directory(model_) / "data");
  EXPECT_FALSE(s.remove(model_));
  EXPECT_TRUE(fs::exists(data_ / "history.db"));

  if (::geteuid() != 0) {
    put(*s.fileURL(model_), "12345");
    ::chmod(s.directory(model_)->c_str(), 0500);
    EXPECT_TRUE(s.remove(model_)) << "the file system's error is passed on";
    ::chmod(s.directory(model_)->c_str(), 0700);
  }
}

TEST_F(ModelStoreTest, BackupTagIsTheOneBackupToolsSkip) {
  const auto s = store();
  EXPECT_TRUE(s.writeBackupTag(model_)) << "no folder yet";
  fs::create_directories(*s.directory(model_));
  ASSERT_FALSE(s.writeBackupTag(model_));
  std::ifstream in(*s.backupTagURL(model_));
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "Signature: 8a477f597d28d172789f06886806bc55");
}

TEST_F(ModelStoreTest, FreeBytesCreatesTheRootAndReadsTheSpaceForOrdinaryUse) {
  const ModelStore s(data_ / "deep" / "Models");
  const auto free = s.freeBytes();
  EXPECT_TRUE(fs::is_directory(data_ / "deep" / "Models"));
  struct statvfs info {};
  ASSERT_EQ(::statvfs(data_.c_str(), &info), 0);
  const auto expected = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
  EXPECT_GT(free, 0);
  EXPECT_NEAR(static_cast<double>(free), static_cast<double>(expected), 64.0 * 1024 * 1024);

  put(data_ / "afile", "x");
  EXPECT_EQ(ModelStore(data_ / "afile" / "Models").freeBytes(), 0) << "a root under a file";
}

TEST(ModelState, EqualsOnlyTheSameCaseWithTheSamePayload) {
  EXPECT_EQ(ModelState::downloading(1, 2), ModelState::downloading(1, 2));
  EXPECT_NE(ModelState::downloading(1, 2), ModelState::paused(1, 2));
  EXPECT_NE(ModelState::downloading(1, 2), ModelState::downloading(1, 3));
  EXPECT_NE(ModelState::failed("a"), ModelState::failed("b"));
  EXPECT_EQ(ModelState::notInstalled(), ModelState());
  EXPECT_NE(ModelState::verifying(), ModelState::installed());
}
