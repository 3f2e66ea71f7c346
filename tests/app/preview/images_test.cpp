// Image clips' pictures: bounded decoding, the sources in order, the cache
// bound with the shown picture kept, and a picture asked for from many
// threads at once.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <map>
#include <thread>
#include <vector>

#include "app/model/BlobFiles.h"
#include "app/preview/ClipImages.h"
#include "support/TestImages.h"

using namespace vd;

namespace {

Bytes png(int w, int h) { return test::solidPngBytes(Qt::red, w, h); }

struct MemoryBlobs : BlobFiles {
  std::map<std::string, Bytes> files;
  std::atomic<int> loads{0};
  std::string save(const Bytes& plain) override {
    const std::string name = std::string(64, char('a' + files.size()));
    files[name] = plain;
    return name;
  }
  std::optional<Bytes> load(const std::string& name) override {
    ++loads;
    auto it = files.find(name);
    return it == files.end() ? std::nullopt : std::optional<Bytes>(it->second);
  }
  void remove(const std::string&) override {}
  std::set<std::string> allHashes() override { return {}; }
};

ClipRecord imageClip(std::int64_t id, std::optional<std::string> blob, std::optional<Bytes> thumb) {
  ClipRecord r;
  r.id = id;
  r.kind = ClipKind::image;
  if (blob) r.blobHash = "img:" + *blob;
  r.thumbnail = std::move(thumb);
  return r;
}

}  // namespace

TEST(ClipImagesDecode, BoundedToTheLongestSide) {
  struct Case {
    int w, h;
    QSize want;
  };
  const Case cases[] = {
      {40, 30, {40, 30}},
      {4000, 3000, {2048, 1536}},
      {1000, 2600, {787, 2048}},
      {2048, 2048, {2048, 2048}},
  };
  for (const auto& c : cases) {
    const auto img = ClipImages::decode(png(c.w, c.h));
    ASSERT_TRUE(img) << c.w << "x" << c.h;
    EXPECT_EQ(img->size(), c.want) << c.w << "x" << c.h;
  }
  EXPECT_FALSE(ClipImages::decode(Bytes{'j', 'u', 'n', 'k'}));
  EXPECT_FALSE(ClipImages::decode({}));
  // A header that claims 64 megapixels and more is not decoded at all.
  Bytes huge = png(1, 1);
  // IHDR width and height, big-endian, right after the 16-byte signature
  // and chunk header.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
  };
  put32(16, 10000);
  put32(20, 10000);
  // The chunk's CRC over its type and data, so the header reads as sound.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= huge[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  put32(29, ~crc);
  EXPECT_FALSE(ClipImages::decode(huge));
}

TEST(ClipImagesSources, BlobThenThumbnailThenNothing) {
  MemoryBlobs blobs;
  ClipImages images(&blobs);
  const std::string name = blobs.save(png(40, 30));
  blobs.files[std::string(64, 'z')] = Bytes{'b', 'a', 'd'};

  ClipRecord text;
  text.id = 1;
  images.remember(text);
  EXPECT_FALSE(images.load(1)) << "only image clips";

  images.remember(imageClip(2, name, png(4, 3)));
  ASSERT_TRUE(images.load(2));
  EXPECT_EQ(images.load(2)->width(), 40);
  EXPECT_EQ(blobs.loads, 1) << "the second time from the cache";
  EXPECT_EQ(images.thumbnail(2)->width(), 4);

  images.remember(imageClip(3, std::string(64, 'y'), png(4, 3)));  // blob gone
  EXPECT_EQ(images.load(3)->width(), 4);
  images.remember(imageClip(4, std::string(64, 'z'), Bytes{'n', 'o'}));  // both broken
  EXPECT_FALSE(images.load(4));
  EXPECT_FALSE(images.thumbnail(4));
  EXPECT_FALSE(images.load(99)) << "never remembered";
}

TEST(ClipImagesCache, StaysWithinItsBytesAndKeepsTheShownOne) {
  MemoryBlobs blobs;
  // 100 x 100 RGB32 is 40,000 bytes: three fit in the budget.
  ClipImages images(&blobs, 120'000);
  for (int id = 1; id <= 6; ++id) images.remember(imageClip(id, blobs.save(png(100, 100)), std::nullopt));
  images.setShown(1);
  for (int id = 1; id <= 6; ++id) {
    ASSERT_TRUE(images.load(id));
    EXPECT_LE(images.cachedBytes(), 120'000);
  }
  EXPECT_TRUE(images.cached(1)) << "shown";
  EXPECT_TRUE(images.cached(6));
  EXPECT_TRUE(images.cached(5));
  EXPECT_FALSE(images.cached(2));
  EXPECT_FALSE(images.cached(3));

  // Used again, 5 is kept over 6 when 4 comes back.
  images.cached(5);
  images.load(4);
  EXPECT_TRUE(images.cached(5));
  EXPECT_FALSE(images.cached(6));

  // A shown picture larger than the whole budget stays; once it is no
  // longer shown it goes.
  images.remember(imageClip(7, blobs.save(png(400, 400)), std::nullopt));
  images.setShown(7);
  ASSERT_TRUE(images.load(7));
  EXPECT_TRUE(images.cached(7));
  images.setShown(std::nullopt);
  EXPECT_FALSE(images.cached(7));
  EXPECT_LE(images.cachedBytes(), 120'000);
}

TEST(ClipImagesCache, ManyThreadsAtOnce) {
  MemoryBlobs blobs;
  ClipImages images(&blobs, 200'000);
  for (int id = 1; id <= 20; ++id) images.remember(imageClip(id, blobs.save(png(60, 60)), std::nullopt));
  std::vector<std::thread> workers;
  std::atomic<int> found{0};
  for (int t = 0; t < 8; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i)
        if (images.load(1 + (i * 7 + t) % 20)) ++found;
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(found, 800);
  EXPECT_LE(images.cachedBytes(), 200'000);
}
