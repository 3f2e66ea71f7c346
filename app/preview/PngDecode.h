#pragma once

#include <QImage>

#include <cstdint>
#include <optional>

#include "core/model/Bytes.h"

namespace vd {

// The common PNGs decoded in one pass: 8-bit RGB or RGBA, not interlaced,
// with no colour information or transparency key that Qt's reader would
// act on. The whole stream is inflated at once (libdeflate, well over the
// speed of zlib's streaming), then each row is unfiltered and written
// straight into the picture. Qt's reader goes through libpng a row at a
// time and was most of the cost of showing a large picture.
//
// The picture is what Qt's reader gives for the same data: format, pixels
// and resolution; text chunks are not read. Anything else, and any damage,
// gives nothing, and the caller hands the data to Qt's reader.
namespace PngDecode {

// Nothing for data outside that set or for a picture over `maxPixels`.
// The chunks of `data` are moved about while it works; they are as given
// again whenever nothing is returned.
std::optional<QImage> decode(Bytes& data, std::int64_t maxPixels);

}  // namespace PngDecode
}  // namespace vd
