#include "platform/x11/QtImage.h"

#include <QBuffer>
#include <QImageReader>

namespace vd {

QImage QtImage::read(const Bytes& data) {
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The header says how large the pixels will be; refuse before allocating.
  const QSize s = reader.size();
  if (s.isValid() && (long long)s.width() * s.height() > ImageCodec::kMaxPixels) return {};
  reader.setAllocationLimit(int(ImageCodec::kMaxPixels * 4 / (1024 * 1024)) + 1);
  QImage image;
  if (!reader.read(&image)) return {};
  if ((long long)image.width() * image.height() > ImageCodec::kMaxPixels) return {};
  return image;
}

}  // namespace vd
