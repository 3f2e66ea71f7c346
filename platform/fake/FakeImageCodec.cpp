#include "platform/fake/FakeImageCodec.h"

#include <cstdio>
#include <string>

namespace vd {
namespace {

class FakeImage final : public Image {
 public:
  FakeImage(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }

 private:
  int w_, h_;
};

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

Bytes FakeImageCodec::image(int width, int height) {
  return text("FAKEIMG " + std::to_string(width) + " " + std::to_string(height));
}

std::optional<std::pair<int, int>> FakeImageCodec::size(const Bytes& data) {
  const std::string s(data.begin(), data.end());
  int w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(s.c_str(), "FAKEIMG %d %d%c", &w, &h, &tail) != 2 || w < 1 || h < 1) return std::nullopt;
  return std::pair{w, h};
}

std::unique_ptr<Image> FakeImageCodec::decode(const Bytes& data) {
  auto wh = size(data);
  if (!wh || (long long)wh->first * wh->second > kMaxPixels) return nullptr;
  return std::make_unique<FakeImage>(wh->first, wh->second);
}

std::optional<Bytes> FakeImageCodec::encodePNG(const Image& image) {
  if (failEncoding) return std::nullopt;
  return text("PNG " + std::to_string(image.width()) + " " + std::to_string(image.height()));
}

std::optional<Bytes> FakeImageCodec::encodeTIFF(const Image& image) {
  if (failEncoding) return std::nullopt;
  return text("TIFF " + std::to_string(image.width()) + " " + std::to_string(image.height()));
}

std::optional<Bytes> FakeImageCodec::encodeJPEG(const Image&, int width, int height, double quality) {
  if (failEncoding || width < 1 || height < 1) return std::nullopt;
  char q[16];
  std::snprintf(q, sizeof q, "%.2f", quality);
  return text("JPEG " + std::to_string(width) + " " + std::to_string(height) + " " + q);
}

}  // namespace vd
