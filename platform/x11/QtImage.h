#pragma once

#include <QImage>

#include "core/model/Bytes.h"
#include "platform/ImageCodec.h"

namespace vd {

// A decoded image held as a QImage, shared by the Qt codec and recognition.
class QtImage final : public Image {
 public:
  explicit QtImage(QImage image) : image_(std::move(image)) {}
  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  const QImage& image() const { return image_; }

  // Decodes any format Qt reads; a null image for data that does not
  // decode or would be larger than ImageCodec::kMaxPixels.
  static QImage read(const Bytes& data);

 private:
  QImage image_;
};

}  // namespace vd
