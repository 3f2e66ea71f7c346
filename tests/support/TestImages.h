#pragma once
// Pictures for tests, encoded as the clipboard and the history carry them.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include "core/model/Bytes.h"

namespace vd::test {

// A `w` x `h` PNG of one colour.
inline QByteArray solidPng(QColor colour, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

inline Bytes solidPngBytes(QColor colour, int w, int h) {
  const QByteArray png = solidPng(colour, w, h);
  return Bytes(png.begin(), png.end());
}

}  // namespace vd::test
