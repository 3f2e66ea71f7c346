// The one-pass PNG decoder against Qt's reader: the same picture for every
// filter, pixel size, chunk split and resolution it takes; nothing for the
// files it leaves to Qt, which ClipImages then still decodes as before.

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <functional>
#include <string>
#include <vector>

#include "app/preview/ClipImages.h"
#include "app/preview/PngDecode.h"
#include "platform/ImageCodec.h"

using namespace vd;

namespace {

void put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (24 - 8 * i)));
}

void chunk(Bytes& out, const std::string& type, const Bytes& body) {
  put32(out, std::uint32_t(body.size()));
  const std::size_t from = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, std::uint32_t(crc32(0, out.data() + from, uInt(out.size() - from))));
}

int paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG written by hand, so every row's filter, the IDAT split and the
// chunks around it are ours to choose.
struct Png {
  int width = 0, height = 0;
  int colourType = 2;  // 2 RGB, 6 RGBA
  std::function<int(int)> filter = [](int y) { return y % 5; };
  std::size_t idatSize = 1 << 30;
  std::vector<std::pair<std::string, Bytes>> before;  // chunks before IDAT
  int bitDepth = 8, interlace = 0;
  std::size_t cut = 0;  // bytes taken off the compressed stream's end

  // The picture's bytes in the PNG's order.
  static std::uint8_t sample(int x, int y, int channel) {
    std::uint32_t s = std::uint32_t(x * 7919 + y * 104729 + channel * 31337);
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Smooth runs with noise, and some flat stretches, as pictures have.
    if ((x / 9 + y / 7) % 4 == 0) return std::uint8_t(channel * 80);
    return std::uint8_t((x * 3 + y * (channel + 1)) + (s & 31));
  }

  Bytes raw() const {
    const int bpp = colourType == 6 ? 4 : 3;
    const std::size_t n = std::size_t(width) * bpp;
    std::vector<std::uint8_t> prev(n, 0), cur(n);
    Bytes out;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < bpp; ++c) cur[std::size_t(x) * bpp + c] = sample(x, y, c);
      const int f = filter(y);
      out.push_back(std::uint8_t(f));
      for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= std::size_t(bpp) ? cur[i - bpp] : 0, b = prev[i],
                  c = i >= std::size_t(bpp) ? prev[i - bpp] : 0;
        const int predicted = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paeth(a, b, c) : 0;
        out.push_back(std::uint8_t(cur[i] - predicted));
      }
      prev = cur;
    }
    return out;
  }

  Bytes bytes() const {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, std::uint32_t(width));
    put32(ihdr, std::uint32_t(height));
    ihdr.insert(ihdr.end(), {std::uint8_t(bitDepth), std::uint8_t(colourType), 0, 0, std::uint8_t(interlace)});
    chunk(out, "IHDR", ihdr);
    for (const auto& [type, body] : before) chunk(out, type, body);
    const Bytes plain = raw();
    uLongf size = compressBound(uLong(plain.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, plain.data(), uLong(plain.size()), 6);
    packed.resize(size - cut);
    for (std::size_t at = 0; at < packed.size(); at += idatSize)
      chunk(out, "IDAT", Bytes(packed.begin() + long(at), packed.begin() + long(std::min(packed.size(), at + idatSize))));
    chunk(out, "IEND", {});
    return out;
  }
};

QImage qtRead(const Bytes& data) {
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(0);
  return reader.read();
}

Bytes phys(std::uint32_t x, std::uint32_t y, std::uint8_t unit) {
  Bytes b;
  put32(b, x);
  put32(b, y);
  b.push_back(unit);
  return b;
}

}  // namespace

TEST(PngDecode, GivesQtsPictureForEveryFilterWidthAndSplit) {
  struct Case {
    const char* what;
    Png png;
  };
  const Case cases[] = {
      {"RGB, the five filters in turn", {.width = 333, .height = 41}},
      {"RGBA, the five filters in turn", {.width = 333, .height = 41, .colourType = 6}},
      {"one pixel", {.width = 1, .height = 1, .filter = [](int) { return 4; }}},
      {"a column, every filter on one-pixel rows", {.width = 1, .height = 25, .colourType = 6}},
      {"a row, Paeth", {.width = 257, .height = 1, .filter = [](int) { return 4; }}},
      {"Paeth throughout", {.width = 64, .height = 64, .colourType = 6, .filter = [](int) { return 4; }}},
      {"average throughout", {.width = 65, .height = 33, .filter = [](int) { return 3; }}},
      {"many small IDAT chunks", {.width = 200, .height = 50, .idatSize = 97}},
      {"text, time and a resolution in metres",
       {.width = 30, .height = 20,
        .before = {{"tEXt", {'a', 0, 'b'}}, {"tIME", {7, 230, 1, 2, 3, 4, 5}}, {"pHYs", phys(5906, 3000, 1)}}}},
      {"a resolution without a unit", {.width = 30, .height = 20, .before = {{"pHYs", phys(72, 72, 0)}}}},
  };
  for (const auto& c : cases) {
    Bytes data = c.png.bytes();
    const QImage want = qtRead(data);
    ASSERT_FALSE(want.isNull()) << c.what;
    const auto got = PngDecode::decode(data, ImageCodec::kMaxPixels);
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(got->format(), want.format()) << c.what;
    EXPECT_EQ(got->size(), want.size()) << c.what;
    EXPECT_TRUE(*got == want) << c.what;
    EXPECT_EQ(got->dotsPerMeterX(), want.dotsPerMeterX()) << c.what;
    EXPECT_EQ(got->dotsPerMeterY(), want.dotsPerMeterY()) << c.what;
  }
}

TEST(PngDecode, PicturesWrittenByQtComeOutAsQtReadsThem) {
  for (const bool alpha : {false, true}) {
    QImage img(517, 300, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        img.setPixel(x, y, qRgba((x * 13) & 255, (y * 7 + x) & 255, (x ^ y) & 255, alpha ? (x + y) & 255 : 255));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "PNG"));
    Bytes data(out.begin(), out.end());
    const QImage want = qtRead(data);
    const auto got = PngDecode::decode(data, ImageCodec::kMaxPixels);
    ASSERT_TRUE(got) << alpha;
    EXPECT_TRUE(*got == want) << alpha;
  }
}

TEST(PngDecode, LeavesEverythingElseToQt) {
  auto with = [](std::function<void(Png&)> change) {
    Png p{.width = 40, .height = 30};
    change(p);
    return p.bytes();
  };
  auto damaged = [](std::function<void(Bytes&)> change) {
    Bytes b = Png{.width = 40, .height = 30}.bytes();
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    Bytes data;
    bool qtReadsIt;
  };
  const Case cases[] = {
      {"gamma", with([](Png& p) { p.before = {{"gAMA", {0, 0, 0xb1, 0x8f}}}; }), true},
      {"sRGB", with([](Png& p) { p.before = {{"sRGB", {0}}}; }), true},
      {"a transparent colour", with([](Png& p) { p.before = {{"tRNS", {0, 1, 0, 2, 0, 3}}}; }), true},
      {"an unknown chunk", with([](Png& p) { p.before = {{"ruSt", {1, 2}}}; }), true},
      {"interlaced", with([](Png& p) { p.interlace = 1; }), false},
      {"16-bit", with([](Png& p) { p.bitDepth = 16; }), false},
      {"a filter that does not exist", with([](Png& p) { p.filter = [](int y) { return y == 9 ? 5 : 0; }; }), false},
      {"the same over many IDAT chunks", with([](Png& p) {
         p.filter = [](int y) { return y == 29 ? 7 : 1; };
         p.idatSize = 61;
       }),
       false},
      {"a stream cut short over many IDAT chunks", with([](Png& p) {
         p.cut = 40;
         p.idatSize = 50;
       }),
       false},
      {"a damaged CRC", damaged([](Bytes& b) { b[b.size() - 20] ^= 1; }), false},
      {"a damaged stream under a sound CRC", damaged([](Bytes& b) {
         // The IDAT's body starts 41 bytes in, after the signature and IHDR.
         const std::size_t len = std::size_t(b[33]) << 24 | std::size_t(b[34]) << 16 | std::size_t(b[35]) << 8 | b[36];
         for (std::size_t i = 41 + 2; i < 41 + len; i += 7) b[i] ^= 0x5a;
         const std::uint32_t crc = std::uint32_t(crc32(0, b.data() + 37, uInt(4 + len)));
         for (int i = 0; i < 4; ++i) b[41 + len + i] = std::uint8_t(crc >> (24 - 8 * i));
       }),
       false},
      {"cut short", damaged([](Bytes& b) { b.resize(b.size() - 30); }), false},
      {"no IEND", damaged([](Bytes& b) { b.resize(b.size() - 12); }), false},
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       false},
      {"empty", Bytes{}, false},
  };
  for (const auto& c : cases) {
    Bytes data = c.data;
    EXPECT_FALSE(PngDecode::decode(data, ImageCodec::kMaxPixels)) << c.what;
    EXPECT_EQ(data, c.data) << c.what << ": given back as it was";
    // What ClipImages shows is then Qt's own reading, or nothing.
    const QImage qt = qtRead(c.data);
    if (c.qtReadsIt) {
      ASSERT_FALSE(qt.isNull()) << c.what;
    }
    const auto shown = ClipImages::decode(c.data);
    EXPECT_EQ(bool(shown), !qt.isNull()) << c.what;
    if (shown) {
      EXPECT_TRUE(*shown == qt) << c.what;
    }
  }
  // Over the pixel bound: neither decodes it.
  Bytes big = Png{.width = 300, .height = 200}.bytes();
  EXPECT_FALSE(PngDecode::decode(big, 300 * 200 - 1));
  EXPECT_TRUE(PngDecode::decode(big, 300 * 200));
}
