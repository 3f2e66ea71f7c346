#include "platform/CapturedImage.h"

#include <algorithm>
#include <cmath>

#include "core/crypto/Hashing.h"
#include "platform/ImageCodec.h"

namespace vd {

std::optional<CapturedImage> CapturedImage::make(ImageCodec& codec, const Bytes& data, int thumbnailWidth,
                                                 std::string* refusal, const std::atomic<bool>* abandoned) {
  auto gone = [abandoned] { return abandoned && abandoned->load(std::memory_order_relaxed); };
  // The header alone tells the size: an image over the limit is never
  // decoded, so it costs no memory.
  if (auto wh = codec.size(data); wh && (long long)wh->first * wh->second > ImageCodec::kMaxPixels) {
    if (refusal)
      *refusal = "image of " + std::to_string(wh->first) + " × " + std::to_string(wh->second) +
                 " pixels is over the size limit";
    return std::nullopt;
  }
  std::unique_ptr<Image> image = codec.decode(data);
  if (!image || image->width() < 1 || image->height() < 1 || gone()) return std::nullopt;
  std::optional<Bytes> png = codec.encodePNG(*image);
  if (!png || gone()) return std::nullopt;

  CapturedImage out;
  out.thumbnail = makeThumbnail(codec, *image, thumbnailWidth);
  out.width = image->width();
  out.height = image->height();
  out.pngHash = Hashing::sha256Hex(*png);
  out.png = std::move(*png);
  return out;
}

std::optional<Bytes> CapturedImage::makeThumbnail(ImageCodec& codec, const Image& image, int maxWidth) {
  const double w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return std::nullopt;
  const double scale = std::min(double(maxWidth) / w, 1.0);
  const int tw = std::max(1, int(std::lround(w * scale)));
  const int th = std::max(1, int(std::lround(h * scale)));
  return codec.encodeJPEG(image, tw, th, 0.7);
}

}  // namespace vd
