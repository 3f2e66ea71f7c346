#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "core/model/Bytes.h"

namespace vd {

class Image;
class ImageCodec;

// What a copied image becomes in its clip: the PNG payload with its name,
// the JPEG thumbnail and the pixel size. Pure work over the codec, so it
// may run on any thread; the capture road runs it off the main thread,
// since a large image takes the better part of a second.
struct CapturedImage {
  Bytes png;
  std::string pngHash;  // lower-case SHA-256 hex of png
  std::optional<Bytes> thumbnail;  // absent when it could not be made
  int width = 0;
  int height = 0;

  // Decodes `data` and re-encodes it as PNG (PNG input too, so the stored
  // bytes are always this encoder's output). Nothing for data that does not
  // decode or encode, or once `abandoned` is set between the steps;
  // `refusal` then holds the log's reason where it has one.
  static std::optional<CapturedImage> make(ImageCodec& codec, const Bytes& data, int thumbnailWidth,
                                           std::string* refusal = nullptr,
                                           const std::atomic<bool>* abandoned = nullptr);

  // JPEG at quality 0.7, at most maxWidth wide, never enlarged.
  static std::optional<Bytes> makeThumbnail(ImageCodec& codec, const Image& image, int maxWidth);
};

}  // namespace vd
