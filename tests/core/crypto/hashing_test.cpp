#include <gtest/gtest.h>

#include "core/crypto/Hashing.h"

using namespace std::string_literals;

using namespace vd;

TEST(Hashing, PublishedVectorsForAbc) {
  EXPECT_EQ(Hashing::sha256Hex(std::string_view("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hashing::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hashing::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Hashing::sha256Hex(std::string_view("")),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Hashing, TextAndBytesFormsAgree) {
  const std::string text = "Grüße\0aus"s;
  EXPECT_EQ(Hashing::sha256Hex(std::string_view(text)), Hashing::sha256Hex(bytesOf(text)));
  EXPECT_EQ(Hashing::sha256Hex(bytesOf(text)).size(), 64u);
}
