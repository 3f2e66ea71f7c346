#include "platform/x11/QtImageCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "platform/x11/QtImage.h"

namespace vd {
namespace {

QByteArray wrap(const Bytes& data) {
  // No copy: the reader is done with it before `data` goes.
  return QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

std::optional<Bytes> encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image) || out.isEmpty()) return std::nullopt;
  return Bytes(out.begin(), out.end());
}

}  // namespace

std::optional<std::pair<int, int>> QtImageCodec::size(const Bytes& data) {
  QByteArray bytes = wrap(data);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize s = reader.size();
  if (!s.isValid() || s.width() < 1 || s.height() < 1) return std::nullopt;
  return std::pair{s.width(), s.height()};
}

std::unique_ptr<Image> QtImageCodec::decode(const Bytes& data) {
  QImage image = QtImage::read(data);
  if (image.isNull()) return nullptr;
  return std::make_unique<QtImage>(std::move(image));
}

std::optional<Bytes> QtImageCodec::encodePNG(const Image& image) {
  return encode(static_cast<const QtImage&>(image).image(), "PNG");
}

std::optional<Bytes> QtImageCodec::encodeTIFF(const Image& image) {
  return encode(static_cast<const QtImage&>(image).image(), "TIFF");
}

std::optional<Bytes> QtImageCodec::encodeJPEG(const Image& image, int width, int height, double quality) {
  if (width < 1 || height < 1) return std::nullopt;
  const QImage& source = static_cast<const QtImage&>(image).image();
  // JPEG has no alpha: transparent parts show on white, as on a light page.
  QImage canvas(width, height, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), source);
  }
  return encode(canvas, "JPEG", int(quality * 100 + 0.5));
}

}  // namespace vd
