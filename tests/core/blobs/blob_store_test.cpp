#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/crypto/Hashing.h"
#include "core/store/BlobStore.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

using namespace vd;
using Step = test::FaultyFileSystem::Step;

namespace {

Bytes readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return bytesOf(s.str());
}

void writeAll(const std::filesystem::path& p, const Bytes& data) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
}

mode_t modeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

std::set<std::string> entries(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

const Bytes key(32, 0x42);
const Bytes png = bytesOf("\x89PNG\r\n\x1a\n pretend image bytes");

}  // namespace

TEST(BlobStore, SavesASealedPrivateFileNamedByThePlaintextDigest) {
  test::TempDir tmp;
  const auto dir = tmp / "Vandrel/blobs";
  BlobStore store(dir, key);
  EXPECT_EQ(modeOf(dir), 0700u);

  const std::string name = store.save(png);
  EXPECT_EQ(name, Hashing::sha256Hex(png));
  const auto file = dir / name;
  EXPECT_EQ(modeOf(file), 0600u);
  const Bytes sealed = readAll(file);
  EXPECT_EQ(sealed.size(), png.size() + 28);
  EXPECT_EQ(BlobVault(key).open(sealed), png);
  EXPECT_EQ(store.load(name), png);
  EXPECT_EQ(entries(dir), std::set<std::string>{name}) << "no temporary file is left";
}

TEST(BlobStore, AnExistingFolderKeepsItsMode) {
  test::TempDir tmp;
  const auto dir = tmp / "blobs";
  std::filesystem::create_directory(dir);
  ::chmod(dir.c_str(), 0750);
  BlobStore store(dir, key);
  EXPECT_EQ(modeOf(dir), 0750u);
}

TEST(BlobStore, SavingTheSamePayloadTwiceWritesItOnce) {
  test::TempDir tmp;
  auto fs = std::make_shared<test::FaultyFileSystem>();
  BlobStore store(tmp.path(), key, fs);
  const std::string name = store.save(png);
  const Bytes first = readAll(tmp / name);
  EXPECT_EQ(store.save(png), name);
  EXPECT_EQ(fs->calls(Step::createTemp), 1);
  // A rewrite would draw a new nonce and change the bytes.
  EXPECT_EQ(readAll(tmp / name), first);
}

TEST(BlobStore, AChangedFileIsNotRewrittenButNoLongerOpens) {
  test::TempDir tmp;
  BlobStore store(tmp.path(), key);
  const std::string name = store.save(png);
  Bytes bytes = readAll(tmp / name);
  bytes[20] ^= 0xff;
  writeAll(tmp / name, bytes);
  EXPECT_EQ(store.save(png), name);
  EXPECT_EQ(readAll(tmp / name), bytes);
  EXPECT_EQ(store.load(name), std::nullopt);
  EXPECT_EQ(BlobStore(tmp.path(), Bytes(32, 1)).load(store.save(bytesOf("other"))), std::nullopt)
      << "another key does not open it";
}

TEST(BlobStore, AFailedWriteLeavesNoFileAtAnyStep) {
  for (Step step : {Step::createTemp, Step::write, Step::sync, Step::close, Step::rename}) {
    test::TempDir tmp;
    auto fs = std::make_shared<test::FaultyFileSystem>();
    fs->failAt(step, ENOSPC);
    BlobStore store(tmp.path(), key, fs);
    try {
      store.save(png);
      ADD_FAILURE() << "save succeeded at step " << static_cast<int>(step);
    } catch (const BlobStoreError& e) {
      EXPECT_EQ(e.code(), std::errc::no_space_on_device);
      EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(entries(tmp.path()).empty()) << "step " << static_cast<int>(step);
    // Once the disk recovers, the same payload saves normally.
    BlobStore healthy(tmp.path(), key);
    EXPECT_EQ(healthy.load(healthy.save(png)), png);
  }
}

// A real full disk and a real read-only folder, on a private tmpfs in a
// child process with its own mount namespace (needs root; skipped without).
TEST(BlobStore, RealFullAndReadOnlyFileSystemsLeaveNoFile) {
  test::TempDir tmp;
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto mount = [&](unsigned long flags, const char* opts) {
      return ::mount("tmpfs", tmp.path().c_str(), "tmpfs", flags, opts) == 0;
    };
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        !mount(0, "size=64k,mode=0700"))
      ::_exit(77);
    {
      BlobStore store(tmp / "blobs", key);
      Bytes big(256 * 1024, 0x11);
      bool threw = false;
      try {
        store.save(big);
      } catch (const BlobStoreError& e) {
        threw = e.code() == std::errc::no_space_on_device;
      }
      if (!threw || !entries(tmp / "blobs").empty()) ::_exit(1);
      std::string small = store.save(png);  // what fits still saves
      if (store.load(small) != png) ::_exit(2);
    }
    if (!mount(MS_REMOUNT | MS_RDONLY, "size=64k")) ::_exit(3);
    {
      BlobStore store(tmp / "blobs", key);
      bool threw = false;
      try {
        store.save(bytesOf("read-only"));
      } catch (const BlobStoreError& e) {
        threw = e.code() == std::errc::read_only_file_system;
      }
      if (!threw || entries(tmp / "blobs").size() != 1) ::_exit(4);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a private tmpfs here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(BlobStore, OpeningClearsTemporaryFilesOfInterruptedSaves) {
  test::TempDir tmp;
  const std::string name = Hashing::sha256Hex(png);
  writeAll(tmp / ("." + name + ".tmp-Ab12Cd"), bytesOf("half"));
  writeAll(tmp / ".hidden", bytesOf("not ours"));
  writeAll(tmp / ("." + name.substr(1) + ".tmp-Ab12Cd"), bytesOf("not ours either"));
  BlobStore store(tmp.path(), key);
  EXPECT_EQ(store.allHashes(), (std::set<std::string>{".hidden", "." + name.substr(1) + ".tmp-Ab12Cd"}));
}

TEST(BlobStore, NamesFromReferencesMustBeExactBlobNames) {
  test::TempDir tmp;
  const auto dir = tmp / "blobs";
  BlobStore store(dir, key);
  const std::string name = store.save(png);
  writeAll(tmp / "outside", bytesOf("keep me"));

  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  const std::string bad[] = {"", "../outside", "..", name.substr(1), name + "0", upper,
                             "/etc/passwd", std::string(63, 'a') + "/", std::string(64, 'g'),
                             name.substr(0, 32) + std::string("\0", 1) + name.substr(33)};
  for (const auto& b : bad) {
    EXPECT_FALSE(BlobStore::isBlobName(b)) << b;
    EXPECT_EQ(store.pathOf(b), std::nullopt) << b;
    EXPECT_EQ(store.load(b), std::nullopt) << b;
    store.remove(b);
  }
  EXPECT_TRUE(std::filesystem::exists(tmp / "outside"));
  EXPECT_TRUE(std::filesystem::exists(dir / name));
  EXPECT_EQ(store.pathOf(name), dir / name);

  EXPECT_EQ(BlobStore::nameInReference("img:" + name), name);
  EXPECT_EQ(BlobStore::nameInReference("rtf:a:b"), "a:b");
  EXPECT_EQ(BlobStore::nameInReference(name), std::nullopt);
}

TEST(BlobStore, RemoveListAndCount) {
  test::TempDir tmp;
  const auto dir = tmp / "blobs";
  BlobStore store(dir, key);
  EXPECT_TRUE(store.allHashes().empty());
  EXPECT_EQ(store.totalBytes(), 0u);
  {
    BlobStore gone(tmp / "gone", key);
    std::filesystem::remove(tmp / "gone");
    EXPECT_EQ(gone.totalBytes(), 0u);
    EXPECT_TRUE(gone.allHashes().empty());
  }

  const std::string a = store.save(bytesOf("first"));
  const std::string b = store.save(bytesOf("second payload"));
  writeAll(dir / ".DS_Store", bytesOf("hidden"));
  EXPECT_EQ(store.allHashes(), (std::set<std::string>{a, b, ".DS_Store"}));
  EXPECT_EQ(store.totalBytes(), (5 + 28) + (14 + 28) + 6u);

  store.remove(a);
  store.remove(a);  // a second time: nothing happens
  EXPECT_EQ(store.allHashes(), (std::set<std::string>{b, ".DS_Store"}));
  EXPECT_EQ(store.load(a), std::nullopt);
}
