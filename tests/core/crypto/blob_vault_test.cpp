#include <gtest/gtest.h>

#include <string>

#include "core/crypto/BlobVault.h"

using namespace vd;

namespace {

Bytes unhex(const std::string& h) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes keyOf(std::uint8_t fill) { return Bytes(32, fill); }

BlobVaultError::Kind openFailure(const BlobVault& vault, const Bytes& sealed) {
  try {
    vault.open(sealed);
  } catch (const BlobVaultError& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
    return e.kind();
  }
  ADD_FAILURE() << "open succeeded";
  return BlobVaultError::Kind::crypto;
}

}  // namespace

// Published AES-GCM test cases 13 to 15 (those with a 256-bit key and a
// 96-bit IV, from the paper that defines GCM); laid out as nonce,
// ciphertext, tag.
TEST(BlobVault, OpensPublishedGcmVectors) {
  struct Case {
    const char *key, *iv, *plain, *cipher, *tag;
  } cases[] = {
      {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "",
       "530f8afbc74536b9a963b4f1c4cb738b"},
      {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
       "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
      {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
       "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
       "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
       "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
       "b094dac5d93471bdec1a502270e3cc6c"},
  };
  for (const auto& c : cases) {
    BlobVault vault(unhex(c.key));
    Bytes sealed = concat({unhex(c.iv), unhex(c.cipher), unhex(c.tag)});
    EXPECT_EQ(vault.open(sealed), unhex(c.plain)) << c.cipher;
  }
}

TEST(BlobVault, SealUsesAFreshNonceAndTheCombinedLayout) {
  BlobVault vault(keyOf(7));
  const Bytes plain = bytesOf("a payload worth keeping");
  Bytes a = vault.seal(plain), b = vault.seal(plain);
  EXPECT_EQ(a.size(), plain.size() + 28);
  EXPECT_NE(a, b);
  EXPECT_NE(Bytes(a.begin(), a.begin() + 12), Bytes(b.begin(), b.begin() + 12));
  EXPECT_EQ(vault.open(a), plain);
  EXPECT_EQ(vault.open(b), plain);
  EXPECT_EQ(vault.seal({}).size(), 28u);
  EXPECT_EQ(vault.open(vault.seal({})), Bytes{});
}

TEST(BlobVault, CopiesAreIndependent) {
  BlobVault original(keyOf(1));
  BlobVault copy = original;
  original = BlobVault(keyOf(2));
  EXPECT_EQ(copy.key(), keyOf(1));
  EXPECT_EQ(openFailure(copy, original.seal(bytesOf("x"))), BlobVaultError::Kind::authentication);
}

TEST(BlobVault, RefusesWhatDoesNotAuthenticate) {
  BlobVault vault(keyOf(3));
  const Bytes sealed = vault.seal(bytesOf("sixteen byte msg"));

  EXPECT_EQ(openFailure(BlobVault(keyOf(4)), sealed), BlobVaultError::Kind::authentication);
  // Every single byte matters: nonce, ciphertext and tag.
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    Bytes changed = sealed;
    changed[i] ^= 0x01;
    EXPECT_EQ(openFailure(vault, changed), BlobVaultError::Kind::authentication) << "byte " << i;
  }
  Bytes truncated(sealed.begin(), sealed.end() - 1);
  EXPECT_EQ(openFailure(vault, truncated), BlobVaultError::Kind::authentication);
  EXPECT_EQ(openFailure(vault, Bytes(27, 0)), BlobVaultError::Kind::tooShort);
  EXPECT_EQ(openFailure(vault, {}), BlobVaultError::Kind::tooShort);
}

TEST(BlobVault, AKeyOfAnotherLengthIsRefused) {
  for (std::size_t size : {0u, 16u, 31u, 33u}) {
    BlobVault vault(Bytes(size, 9));
    EXPECT_THROW(vault.seal(bytesOf("x")), BlobVaultError) << size;
    EXPECT_EQ(openFailure(vault, Bytes(40, 0)), BlobVaultError::Kind::badKey) << size;
  }
}

// Expected keys computed independently (50,000 rounds of SHA-256 in Python's hashlib).
TEST(BlobVault, ArchiveKeyMatchesIndependentDerivation) {
  Bytes salt;
  for (int i = 0; i < 16; ++i) salt.push_back(static_cast<std::uint8_t>(i));
  EXPECT_EQ(BlobVault::archiveKey("correct horse battery staple", salt),
            unhex("ee32f5f312ad29a94df98d157de344eb6dc00bcc7b3b2ce355885a7f67be23df"));
  EXPECT_EQ(BlobVault::archiveKey("", salt),
            unhex("040b3400ef59546d22d1bfc1165c28ed10109584560ff12464b53977ae3ebe7c"));
  EXPECT_EQ(BlobVault::archiveKey("Grüße", {}),
            unhex("a8120168133e9166a8d27511f3ca7ee117cb51673c06fd1a8b5c0d4470029576"));
}

TEST(BlobVault, ArchiveKeyDependsOnEveryInputByte) {
  const Bytes salt(16, 0x5a);
  const Bytes key = BlobVault::archiveKey("passphrase", salt);
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(BlobVault::archiveKey("passphrase", salt), key);
  Bytes otherSalt = salt;
  otherSalt[15] ^= 1;
  EXPECT_NE(BlobVault::archiveKey("passphrase", otherSalt), key);
  EXPECT_NE(BlobVault::archiveKey("passphrasf", salt), key);
  // The key seals and opens like any other.
  BlobVault vault(key);
  EXPECT_EQ(vault.open(vault.seal(bytesOf("archive"))), bytesOf("archive"));
}
