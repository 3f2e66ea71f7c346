#include "core/store/cipher/PageCodec.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "CipherTestSupport.h"
#include "IndependentDecrypt.h"

namespace vd::test {
namespace {

PageCodec::Key testKey() {
  PageCodec::Key k;
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = std::uint8_t(i);
  return k;
}

PageCodec::Salt testSalt() {
  PageCodec::Salt s;
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::uint8_t(0xa0 + i);
  return s;
}

std::vector<std::uint8_t> samplePage(std::uint32_t pgno) {
  std::vector<std::uint8_t> p(PageCodec::kPageSize, 0);
  for (std::size_t i = 0; i < PageCodec::kIvOffset; ++i) p[i] = std::uint8_t(i * 7 + pgno);
  if (pgno == 1) std::memcpy(p.data(), PageCodec::sqliteMagic(), 16);
  return p;
}

TEST(PageCodec, RoundTripsPagesAndBindsThemToTheirNumber) {
  PageCodec codec;
  ASSERT_TRUE(codec.setKey(testKey(), testSalt()));
  for (std::uint32_t pgno : {1u, 2u, 77u, 0x01020304u}) {
    const auto plain = samplePage(pgno);
    std::vector<std::uint8_t> enc(PageCodec::kPageSize), again(PageCodec::kPageSize),
        dec(PageCodec::kPageSize);
    ASSERT_TRUE(codec.encrypt(pgno, plain.data(), enc.data()));
    ASSERT_TRUE(codec.encrypt(pgno, plain.data(), again.data()));
    // A fresh IV on every write: the same page never encrypts the same way.
    EXPECT_NE(enc, again);
    if (pgno == 1) {
      const auto salt = testSalt();
      EXPECT_TRUE(std::equal(salt.begin(), salt.end(), enc.begin()));
    }
    ASSERT_TRUE(codec.decrypt(pgno, enc.data(), dec.data())) << pgno;
    EXPECT_EQ(dec, plain);
    EXPECT_FALSE(codec.decrypt(pgno + 1, enc.data(), dec.data())) << "moved page " << pgno;
    // In place, as the VFS decrypts whole frames.
    ASSERT_TRUE(codec.decrypt(pgno, again.data(), again.data()));
    EXPECT_EQ(again, plain);
  }
}

TEST(PageCodec, RejectsAnyChangedByteAfterTheSalt) {
  PageCodec codec;
  ASSERT_TRUE(codec.setKey(testKey(), testSalt()));
  for (std::uint32_t pgno : {1u, 5u}) {
    const auto plain = samplePage(pgno);
    std::vector<std::uint8_t> enc(PageCodec::kPageSize), out(PageCodec::kPageSize, 0xee);
    ASSERT_TRUE(codec.encrypt(pgno, plain.data(), enc.data()));
    for (std::size_t at : {std::size_t(16), std::size_t(17), std::size_t(2000),
                           PageCodec::kIvOffset - 1, PageCodec::kIvOffset,
                           PageCodec::kIvOffset + 16, PageCodec::kPageSize - 1}) {
      auto bad = enc;
      bad[at] ^= 0x01;
      EXPECT_FALSE(codec.decrypt(pgno, bad.data(), out.data())) << "page " << pgno << " @" << at;
      EXPECT_EQ(out, std::vector<std::uint8_t>(PageCodec::kPageSize, 0xee)) << "output touched";
    }
  }
}

// A forked child must not hand out the IVs its parent will use next.
TEST(PageCodec, AForkedChildDrawsItsOwnIvs) {
  PageCodec codec;
  ASSERT_TRUE(codec.setKey(testKey(), testSalt()));
  const auto plain = samplePage(9);
  std::vector<std::uint8_t> enc(PageCodec::kPageSize), child(PageCodec::kIvSize);
  ASSERT_TRUE(codec.encrypt(9, plain.data(), enc.data()));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    codec.encrypt(9, plain.data(), enc.data());
    const bool ok = write(fds[1], enc.data() + PageCodec::kIvOffset, PageCodec::kIvSize) ==
                    ssize_t(PageCodec::kIvSize);
    _exit(ok ? 0 : 1);
  }
  ASSERT_EQ(read(fds[0], child.data(), child.size()), ssize_t(child.size()));
  int status = 0;
  waitpid(pid, &status, 0);
  close(fds[0]);
  close(fds[1]);
  ASSERT_TRUE(codec.encrypt(9, plain.data(), enc.data()));
  EXPECT_FALSE(std::equal(child.begin(), child.end(), enc.begin() + PageCodec::kIvOffset));
}

TEST(PageCodec, WrongKeyOrSaltFails) {
  PageCodec writer, reader;
  ASSERT_TRUE(writer.setKey(testKey(), testSalt()));
  const auto plain = samplePage(3);
  std::vector<std::uint8_t> enc(PageCodec::kPageSize), out(PageCodec::kPageSize);
  ASSERT_TRUE(writer.encrypt(3, plain.data(), enc.data()));
  auto key = testKey();
  key[31] ^= 1;
  ASSERT_TRUE(reader.setKey(key, testSalt()));
  EXPECT_FALSE(reader.decrypt(3, enc.data(), out.data()));
  auto salt = testSalt();
  salt[0] ^= 1;
  ASSERT_TRUE(reader.setKey(testKey(), salt));
  EXPECT_FALSE(reader.decrypt(3, enc.data(), out.data()));
  ASSERT_TRUE(reader.setKey(testKey(), testSalt()));
  EXPECT_TRUE(reader.decrypt(3, enc.data(), out.data()));
}

// The codec alone reads a file written by the reference implementation, and
// agrees with the independent reading page by page.
TEST(PageCodec, ReadsTheFixtureOnItsOwn) {
  const auto file =
      readBytes(std::filesystem::path(VD_SOURCE_DIR) / "tests/data/sqlcipher4/history.db");
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(file.size() % PageCodec::kPageSize, 0u);
  PageCodec::Key key;
  std::memcpy(key.data(), kFixtureKeyBytes, 32);
  PageCodec::Salt salt;
  std::memcpy(salt.data(), file.data(), 16);
  PageCodec codec;
  ASSERT_TRUE(codec.setKey(key, salt));
  std::vector<std::uint8_t> out(PageCodec::kPageSize);
  for (std::uint32_t p = 1; p <= file.size() / PageCodec::kPageSize; ++p) {
    ASSERT_TRUE(codec.decrypt(p, file.data() + (p - 1) * PageCodec::kPageSize, out.data())) << p;
    const auto independent = decryptPageIndependently(file, p, kFixtureKeyBytes);
    ASSERT_TRUE(independent.has_value()) << p;
    EXPECT_EQ(out, *independent) << p;
  }
}

}  // namespace
}  // namespace vd::test
