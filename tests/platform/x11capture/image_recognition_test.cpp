// Image decoding and encoding with Qt, text with Tesseract, QR codes with
// ZBar.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/ClipboardWatcher.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/TesseractRecognizer.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

Bytes encoded(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return Bytes(out.begin(), out.end());
}

QImage decoded(const Bytes& b) {
  return QImage::fromData(QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
}

TEST(QtImageCodec, DecodesReencodesAndMakesThumbnails) {
  QtImageCodec codec;
  QImage source(4000, 3000, QImage::Format_RGB32);
  source.fill(Qt::darkGreen);
  for (const char* format : {"PNG", "TIFF", "JPEG"}) {
    const Bytes data = encoded(source, format);
    ASSERT_EQ(codec.size(data), (std::pair<int, int>{4000, 3000})) << format;
    auto image = codec.decode(data);
    ASSERT_TRUE(image) << format;
    EXPECT_EQ(image->width(), 4000);
    auto png = codec.encodePNG(*image);
    ASSERT_TRUE(png);
    EXPECT_EQ(decoded(*png).size(), QSize(4000, 3000));
  }
  auto image = codec.decode(encoded(source, "PNG"));
  auto thumb = ClipboardWatcher::thumbnail(codec, *image, 480);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(decoded(*thumb).size(), QSize(480, 360));
  auto tiff = codec.encodeTIFF(*image);
  ASSERT_TRUE(tiff);
  EXPECT_EQ(decoded(*tiff).size(), QSize(4000, 3000));

  // Never enlarged.
  auto small = codec.decode(encoded(QImage(300, 40, QImage::Format_RGB32), "PNG"));
  EXPECT_EQ(decoded(*ClipboardWatcher::thumbnail(codec, *small, 480)).size(), QSize(300, 40));
}

TEST(QtImageCodec, RefusesMalformedAndHugeImages) {
  QtImageCodec codec;
  EXPECT_FALSE(codec.decode({}));
  EXPECT_FALSE(codec.decode(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3}));
  Bytes truncated = encoded(QImage(64, 64, QImage::Format_RGB32), "PNG");
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(codec.decode(truncated));

  // 10000 x 10000 is refused from its header, before any pixel is made.
  QImage mono(10000, 10000, QImage::Format_Mono);
  mono.fill(0);
  const Bytes huge = encoded(mono, "PNG");
  EXPECT_EQ(codec.size(huge), (std::pair<int, int>{10000, 10000}));
  EXPECT_FALSE(codec.decode(huge));
}

TEST(TesseractRecognizer, ReadsALineOfText) {
  QImage image(1000, 140, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(48);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(20, 20, 960, 100), Qt::AlignVCenter | Qt::AlignLeft, "Vandrel reads this line");
  }
  TesseractRecognizer recognizer;
  const Recognition r = recognizer.recognise(encoded(image, "PNG"));
  EXPECT_EQ(r.text, "Vandrel reads this line");
  EXPECT_FALSE(r.qr);
}

TEST(TesseractRecognizer, DecodesAQrCode) {
  QTemporaryDir dir;
  const QString path = dir.filePath("qr.png");
  ASSERT_TRUE(test::run("qrencode", {"-o", path, "-s", "8", "https://example.com/qr?payload=7"}));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray png = f.readAll();
  TesseractRecognizer recognizer;
  const Recognition r = recognizer.recognise(Bytes(png.begin(), png.end()));
  EXPECT_EQ(r.qr, "https://example.com/qr?payload=7");
}

TEST(TesseractRecognizer, FindsNothingInWhatIsNoImage) {
  TesseractRecognizer recognizer;
  EXPECT_EQ(recognizer.recognise(Bytes{1, 2, 3}), Recognition{});
  QImage blank(200, 200, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_EQ(recognizer.recognise(encoded(blank, "PNG")), Recognition{});
}

}  // namespace
}  // namespace vd
