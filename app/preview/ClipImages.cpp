#include "app/preview/ClipImages.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>

#include "app/model/BlobFiles.h"
#include "app/preview/PngDecode.h"
#include "platform/ImageCodec.h"

namespace vd {

ClipImages::ClipImages(BlobFiles* blobs, qsizetype budget) : blobs_(blobs), budget_(budget) {}

void ClipImages::setBlobs(BlobFiles* blobs) {
  std::lock_guard g(lock_);
  blobs_ = blobs;
}

void ClipImages::remember(const ClipRecord& clip) {
  if (clip.kind != ClipKind::image) return;
  Source s;
  if (clip.blobHash) {
    const auto colon = clip.blobHash->find(':');
    if (colon != std::string::npos) s.blob = clip.blobHash->substr(colon + 1);
  }
  s.thumbnail = clip.thumbnail;
  std::lock_guard g(lock_);
  sources_[clip.id] = std::move(s);
}

std::optional<QImage> ClipImages::cached(std::int64_t id) {
  std::lock_guard g(lock_);
  auto it = cache_.find(id);
  if (it == cache_.end()) return std::nullopt;
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return it->second.image;
}

std::optional<QImage> ClipImages::load(std::int64_t id) {
  if (auto hit = cached(id)) return hit;
  Source source;
  BlobFiles* blobs = nullptr;
  {
    std::lock_guard g(lock_);
    blobs = blobs_;
    auto it = sources_.find(id);
    if (it == sources_.end()) return std::nullopt;
    source = it->second;
  }
  // Two workers asking for the same clip at once both decode it; the
  // second insert replaces the first. Rare, and cheaper than a wait.
  std::optional<QImage> found;
  if (source.blob && blobs)
    if (auto plain = blobs->load(*source.blob)) found = decode(std::move(*plain));
  if (!found && source.thumbnail) found = decode(std::move(*source.thumbnail));
  if (!found) return std::nullopt;
  insert(id, *found);
  return found;
}

std::optional<QImage> ClipImages::thumbnail(std::int64_t id) {
  std::optional<Bytes> bytes;
  {
    std::lock_guard g(lock_);
    auto it = sources_.find(id);
    if (it == sources_.end()) return std::nullopt;
    bytes = it->second.thumbnail;
  }
  return bytes ? decode(std::move(*bytes)) : std::nullopt;
}

void ClipImages::setShown(std::optional<std::int64_t> id) {
  std::lock_guard g(lock_);
  shown_ = id;
  evict();
}

qsizetype ClipImages::cachedBytes() const {
  std::lock_guard g(lock_);
  return bytes_;
}

void ClipImages::insert(std::int64_t id, const QImage& image) {
  std::lock_guard g(lock_);
  if (auto old = cache_.find(id); old != cache_.end()) {
    bytes_ -= old->second.image.sizeInBytes();
    uses_.erase(old->second.use);
    cache_.erase(old);
  }
  uses_.push_front(id);
  cache_[id] = Entry{image, uses_.begin()};
  bytes_ += image.sizeInBytes();
  evict();
}

void ClipImages::evict() {
  // Oldest first; the picture on show stays even when it alone is over
  // the budget.
  auto it = uses_.end();
  while (bytes_ > budget_ && it != uses_.begin()) {
    --it;
    if (shown_ && *it == *shown_) continue;
    auto entry = cache_.find(*it);
    bytes_ -= entry->second.image.sizeInBytes();
    cache_.erase(entry);
    it = uses_.erase(it);
  }
}

std::optional<QImage> ClipImages::decode(Bytes data, int longestSide) {
  if (auto image = PngDecode::decode(data, ImageCodec::kMaxPixels)) return fitted(std::move(*image), longestSide);
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // A payload that claims more pixels than any copy may carry is not
  // decoded at all.
  if (size.isValid() && (long long)size.width() * size.height() > ImageCodec::kMaxPixels) return std::nullopt;
  reader.setAllocationLimit(int(ImageCodec::kMaxPixels * 4 / (1024 * 1024)) + 1);
  if (size.isValid() && std::max(size.width(), size.height()) > longestSide)
    reader.setScaledSize(size.scaled(longestSide, longestSide, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return fitted(std::move(image), longestSide);
}

QImage ClipImages::fitted(QImage image, int longestSide) {
  // Readers that cannot scale while decoding hand back the full picture.
  if (std::max(image.width(), image.height()) > longestSide)
    image = image.scaled(longestSide, longestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image;
}

}  // namespace vd
