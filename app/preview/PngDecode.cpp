#include "app/preview/PngDecode.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vd::PngDecode {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Chunks Qt's reader either ignores or only reads for the resolution. Any
// other (gamma, chromaticities, sRGB, ICC profile, transparency key, Exif
// orientation, a palette, unknown ones) may change what Qt shows, so such
// files go to Qt.
bool harmless(std::string_view type) {
  return type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "tIME" || type == "pHYs";
}

// A PNG pixel's bytes (R, G, B and A or the next byte), read little-endian,
// in Qt's order: 0xAARRGGBB.
inline std::uint32_t qtOrder(std::uint32_t v) { return (v & 0xff00ff00u) | (v & 0xffu) << 16 | (v >> 16 & 0xffu); }

// Four bytes at `p`: the buffer has room past its last pixel.
inline std::uint32_t word(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return qtOrder(v);
}

// The filters predict each byte from the same channel's bytes to the left,
// above and above left. Unfiltered in Qt's byte order, the row above is the
// picture's own row above, and every pixel one 32-bit word: a fourth byte
// of RGB is worked through and then set opaque, and lanes never mix.
#if defined(__SSE2__)

inline __m128i lanes(std::uint32_t v) { return _mm_cvtsi32_si128(int(v)); }
inline std::uint32_t bits(__m128i v) { return std::uint32_t(_mm_cvtsi128_si32(v)); }
inline __m128i absolute(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }
inline __m128i choose(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <int Bpp>
void row(int filter, const std::uint8_t* r, const QRgb* above, int width, QRgb* out) {
  constexpr std::uint32_t opaque = Bpp == 3 ? 0xff000000u : 0;
  switch (filter) {
    case 0:
      for (int x = 0; x < width; ++x, r += Bpp) out[x] = word(r) | opaque;
      break;
    case 1: {
      __m128i a = _mm_setzero_si128();
      for (int x = 0; x < width; ++x, r += Bpp) {
        a = _mm_add_epi8(lanes(word(r)), a);
        out[x] = bits(a) | opaque;
      }
      break;
    }
    case 2:
      for (int x = 0; x < width; ++x, r += Bpp) out[x] = bits(_mm_add_epi8(lanes(word(r)), lanes(above[x]))) | opaque;
      break;
    case 3: {
      const __m128i one = _mm_set1_epi8(1);
      __m128i a = _mm_setzero_si128();
      for (int x = 0; x < width; ++x, r += Bpp) {
        const __m128i b = lanes(above[x]);
        // The rounding average less the carry it rounded up: (a + b) >> 1.
        const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(lanes(word(r)), avg);
        out[x] = bits(a) | opaque;
      }
      break;
    }
    case 4: {
      const __m128i zero = _mm_setzero_si128();
      __m128i a = zero, c = zero;
      for (int x = 0; x < width; ++x, r += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(lanes(above[x]), zero);
        __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
        const __m128i pc = absolute(_mm_add_epi16(pa, pb));
        pa = absolute(pa);
        pb = absolute(pb);
        const __m128i least = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        // Ties go to the left, then to the one above.
        const __m128i nearest = choose(_mm_cmpeq_epi16(least, pa), a, choose(_mm_cmpeq_epi16(least, pb), b, c));
        const __m128i d = _mm_add_epi8(lanes(word(r)), _mm_packus_epi16(nearest, nearest));
        out[x] = bits(d) | opaque;
        a = _mm_unpacklo_epi8(d, zero);
        c = b;
      }
      break;
    }
  }
}

#else

inline std::uint8_t lane(std::uint32_t v, int i) { return std::uint8_t(v >> (8 * i)); }

inline int paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

template <int Bpp>
void row(int filter, const std::uint8_t* r, const QRgb* above, int width, QRgb* out) {
  constexpr std::uint32_t opaque = Bpp == 3 ? 0xff000000u : 0;
  std::uint32_t a = 0, c = 0;
  for (int x = 0; x < width; ++x, r += Bpp) {
    const std::uint32_t raw = word(r), b = above[x];
    std::uint32_t d = 0;
    for (int i = 0; i < 4; ++i) {
      const int A = lane(a, i), B = lane(b, i), C = lane(c, i);
      const int predicted = filter == 1 ? A : filter == 2 ? B : filter == 3 ? (A + B) >> 1 : filter == 4 ? paeth(A, B, C) : 0;
      d |= std::uint32_t(std::uint8_t(lane(raw, i) + predicted)) << (8 * i);
    }
    out[x] = d | opaque;
    a = d;
    c = b;
  }
}

#endif

// Rows of `raw` into the picture at `out`, a word per pixel. `raw` may lie
// in the same buffer, ending where the picture's rows end (or starting where
// they start, when it is the longer): each row's pixels then land only on
// bytes of their own row already read or of rows already done.
template <int Bpp>
bool unfilter(const std::uint8_t* raw, int width, int height, QRgb* out) {
  const std::size_t stride = 1 + std::size_t(width) * Bpp;
  const std::vector<QRgb> none(std::size_t(width), 0);
  const QRgb* above = none.data();
  for (int y = 0; y < height; ++y, out += width) {
    const std::uint8_t* line = raw + stride * std::size_t(y);
    if (line[0] > 4) return false;
    row<Bpp>(line[0], line + 1, above, width, out);
    above = out;
  }
  return true;
}

struct Decompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

void release(void* buffer) { std::free(buffer); }

// The pages of a buffer made present on a thread of their own, joined when
// this goes. Small buffers, and kernels without MADV_POPULATE_WRITE, are
// left to fault in as they are written.
class Populate {
 public:
  Populate(void* buffer, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (std::uintptr_t(buffer) + page - 1) / page * page;
    const std::uintptr_t to = (std::uintptr_t(buffer) + size) / page * page;
    if (to <= from || to - from < (std::uintptr_t(8) << 20)) return;
    try {
      worker_ = std::thread([from, to] { ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE); });
    } catch (const std::system_error&) {
    }
#else
    (void)buffer;
    (void)size;
#endif
  }
  ~Populate() {
    if (worker_.joinable()) worker_.join();
  }
  Populate(const Populate&) = delete;
  Populate& operator=(const Populate&) = delete;

 private:
  std::thread worker_;
};

// The IDAT chunks' bodies made one stream where they lie: each moves left
// over the 12 bytes (CRC, length, type) between it and the one before,
// which are kept and put back unless the decoding succeeded, so Qt's reader
// then gets the file as it was. A copy would be one more buffer of the
// file's size to fault in.
class IdatRun {
 public:
  explicit IdatRun(std::vector<std::pair<std::uint8_t*, std::size_t>> bodies) : bodies_(std::move(bodies)) {
    std::uint8_t* to = bodies_.front().first + bodies_.front().second;
    for (std::size_t i = 1; i < bodies_.size(); ++i) {
      auto& [body, n] = bodies_[i];
      std::memcpy(gaps_.emplace_back().data(), body - 12, 12);
      std::memmove(to, body, n);
      to += n;
    }
    size_ = std::size_t(to - bodies_.front().first);
  }
  ~IdatRun() {
    if (kept_) return;
    // Last first: every body goes back right of where the earlier ones sit.
    std::size_t at = size_;
    for (std::size_t i = bodies_.size() - 1; i >= 1; --i) {
      auto& [body, n] = bodies_[i];
      at -= n;
      std::memmove(body, bodies_.front().first + at, n);
      std::memcpy(body - 12, gaps_[i - 1].data(), 12);
    }
  }
  IdatRun(const IdatRun&) = delete;
  IdatRun& operator=(const IdatRun&) = delete;

  const std::uint8_t* data() const { return bodies_.front().first; }
  std::size_t size() const { return size_; }
  void keep() { kept_ = true; }

 private:
  std::vector<std::pair<std::uint8_t*, std::size_t>> bodies_;
  std::vector<std::array<std::uint8_t, 12>> gaps_;
  std::size_t size_ = 0;
  bool kept_ = false;
};

}  // namespace

std::optional<QImage> decode(Bytes& data, std::int64_t maxPixels) {
  std::uint8_t* p = data.data();
  const std::size_t size = data.size();
  if (size < 8 + 25 || std::memcmp(p, kSignature, 8) != 0) return std::nullopt;

  int width = 0, height = 0, bpp = 0;
  std::vector<std::pair<std::uint8_t*, std::size_t>> idat;
  bool idatDone = false, ended = false;
  std::uint32_t resX = 0, resY = 0;
  for (std::size_t at = 8; !ended;) {
    if (size - at < 12) return std::nullopt;
    const std::uint32_t len = be32(p + at);
    if (len > 0x7fffffffu || len > size - at - 12) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(p + at + 4), 4);
    std::uint8_t* body = p + at + 8;
    if (libdeflate_crc32(0, p + at + 4, 4 + std::size_t(len)) != be32(body + len)) return std::nullopt;
    if (at == 8) {
      // 8-bit depth, RGB (2) or RGBA (6), deflate, adaptive filters, no
      // interlace.
      if (type != "IHDR" || len != 13 || body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[10] != 0 ||
          body[11] != 0 || body[12] != 0)
        return std::nullopt;
      const std::uint32_t w = be32(body), h = be32(body + 4);
      if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
      if (std::int64_t(w) * std::int64_t(h) > maxPixels) return std::nullopt;
      width = int(w);
      height = int(h);
      bpp = body[9] == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      // The image data is one run of chunks.
      if (idatDone) return std::nullopt;
      idat.emplace_back(body, len);
    } else {
      if (!idat.empty()) idatDone = true;
      if (type == "IEND") ended = true;
      else if (!harmless(type)) return std::nullopt;
      if (type == "pHYs" && len == 9 && body[8] == 1) {
        resX = be32(body);
        resY = be32(body + 4);
      }
    }
    at += 12 + std::size_t(len);
  }
  if (idat.empty()) return std::nullopt;

  // The stream is inflated into the picture's own buffer and unfiltered in
  // place: no second buffer of the whole picture to allocate and fault in.
  const std::size_t rawSize = (1 + std::size_t(width) * std::size_t(bpp)) * std::size_t(height);
  const std::size_t pixelBytes = 4 * std::size_t(width) * std::size_t(height);
  const std::size_t rawAt = pixelBytes > rawSize ? pixelBytes - rawSize : 0;
  // Room for a whole word at the last pixel.
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(std::max(pixelBytes, rawSize) + 4));
  if (!buffer) return std::nullopt;
  QImage image(buffer, width, height, 4 * width, bpp == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32, release,
               buffer);
  if (image.isNull()) {
    std::free(buffer);
    return std::nullopt;
  }
  std::unique_ptr<libdeflate_decompressor, Decompressor> inflater(libdeflate_alloc_decompressor());
  if (!inflater) return std::nullopt;
  IdatRun stream(std::move(idat));
  std::size_t got = 0;
  libdeflate_result inflated;
  {
    // Faulting in a fresh buffer of this size costs about a third of the
    // inflating itself; another core takes that on meanwhile. Populating
    // never changes what a page holds, so it may race the writes.
    Populate faults(buffer, std::max(pixelBytes, rawSize));
    inflated = libdeflate_zlib_decompress(inflater.get(), stream.data(), stream.size(), buffer + rawAt, rawSize, &got);
  }
  if (inflated != LIBDEFLATE_SUCCESS || got != rawSize) return std::nullopt;
  auto* pixels = reinterpret_cast<QRgb*>(buffer);
  if (!(bpp == 4 ? unfilter<4>(buffer + rawAt, width, height, pixels)
                 : unfilter<3>(buffer + rawAt, width, height, pixels)))
    return std::nullopt;
  stream.keep();
  // As Qt's reader does: a resolution in pixels per metre only.
  if (resX > 0 && resX <= std::uint32_t(INT_MAX)) image.setDotsPerMeterX(int(resX));
  if (resY > 0 && resY <= std::uint32_t(INT_MAX)) image.setDotsPerMeterY(int(resY));
  return image;
}

}  // namespace vd::PngDecode
