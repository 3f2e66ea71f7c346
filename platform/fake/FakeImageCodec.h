#pragma once

#include <optional>
#include <string>

#include "platform/ImageCodec.h"

namespace vd {

// A codec for logic tests that need no pixels. Its images are the text
// "FAKEIMG <width> <height>"; it encodes them as "PNG <w> <h>", "TIFF <w> <h>"
// and "JPEG <w> <h> <quality>", so a test can read back what was asked for.
class FakeImageCodec final : public ImageCodec {
 public:
  static Bytes image(int width, int height);

  bool failEncoding = false;

  std::unique_ptr<Image> decode(const Bytes& data) override;
  std::optional<std::pair<int, int>> size(const Bytes& data) override;
  std::optional<Bytes> encodePNG(const Image& image) override;
  std::optional<Bytes> encodeTIFF(const Image& image) override;
  std::optional<Bytes> encodeJPEG(const Image& image, int width, int height, double quality) override;
};

}  // namespace vd
