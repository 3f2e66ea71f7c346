#pragma once

#include "platform/ImageCodec.h"

namespace vd {

// ImageCodec over QImage and Qt's image plugins (TIFF comes from the
// image-formats plugins). Safe to use from any thread.
class QtImageCodec final : public ImageCodec {
 public:
  std::unique_ptr<Image> decode(const Bytes& data) override;
  std::optional<std::pair<int, int>> size(const Bytes& data) override;
  std::optional<Bytes> encodePNG(const Image& image) override;
  std::optional<Bytes> encodeTIFF(const Image& image) override;
  std::optional<Bytes> encodeJPEG(const Image& image, int width, int height, double quality) override;
};

}  // namespace vd
