#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "core/model/Bytes.h"

namespace vd {

// A decoded image, opaque to everything but the codec that made it.
class Image {
 public:
  virtual ~Image() = default;
  // Size in pixels; on Linux a point is a pixel.
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// Decoding and encoding of the image formats the clipboard carries.
class ImageCodec {
 public:
  // Larger images are refused before they are decoded: 64 megapixels is
  // 256 MiB of pixels, and an 8K screenshot is 33.
  static constexpr long long kMaxPixels = 64LL * 1000 * 1000;

  virtual ~ImageCodec() = default;

  // Any format the platform reads (PNG, TIFF, JPEG, GIF, BMP...); nothing
  // for data that does not decode or is larger than kMaxPixels.
  virtual std::unique_ptr<Image> decode(const Bytes& data) = 0;
  // Pixel size from the header alone, without decoding.
  virtual std::optional<std::pair<int, int>> size(const Bytes& data) = 0;

  virtual std::optional<Bytes> encodePNG(const Image& image) = 0;
  virtual std::optional<Bytes> encodeTIFF(const Image& image) = 0;
  // The whole image drawn at width × height, as JPEG of the given quality
  // (0 to 1).
  virtual std::optional<Bytes> encodeJPEG(const Image& image, int width, int height,
                                          double quality) = 0;
};

}  // namespace vd
