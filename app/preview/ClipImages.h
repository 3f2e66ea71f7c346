#pragma once

#include <QImage>

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/model/Bytes.h"
#include "core/model/ClipRecord.h"

namespace vd {

class BlobFiles;

// The pictures of image clips for the preview: decrypted and decoded on
// whatever thread asks (the image provider's workers), never bigger than
// the pane can show, and kept in a least-recently-used cache bounded by
// the decoded pixels' bytes. The picture on show is never evicted, so
// going back to it is immediate however many others were looked at.
//
// The main thread tells it what each clip's picture is made of; workers
// find it again by the clip's id alone.
class ClipImages {
 public:
  // The pane is about 1,300 device pixels wide at scale 2.
  static constexpr int kLongestSide = 2048;
  static constexpr qsizetype kBudget = qsizetype(64) << 20;

  explicit ClipImages(BlobFiles* blobs, qsizetype budget = kBudget);

  // The files blobs are read from, replaced only before any clip was
  // remembered.
  void setBlobs(BlobFiles* blobs);
  // Records where the clip's picture comes from: its blob, else its
  // thumbnail. Only image clips are recorded.
  void remember(const ClipRecord& clip);
  // The picture of a remembered clip, from the cache or made now; nothing
  // for an unknown id or when neither source gives a picture. Blocks.
  std::optional<QImage> load(std::int64_t id);
  std::optional<QImage> cached(std::int64_t id);
  // The remembered thumbnail alone, decoded each time and never cached:
  // what shows while the picture is on its way.
  std::optional<QImage> thumbnail(std::int64_t id);
  // The clip on show, whose picture stays cached.
  void setShown(std::optional<std::int64_t> id);

  qsizetype cachedBytes() const;

  // A picture decoded at most `longestSide` pixels on its longer side;
  // nothing for data that is no picture or claims too many pixels.
  static std::optional<QImage> decode(Bytes data, int longestSide = kLongestSide);

 private:
  struct Source {
    std::optional<std::string> blob;
    std::optional<Bytes> thumbnail;
  };
  struct Entry {
    QImage image;
    std::list<std::int64_t>::iterator use;
  };
  static QImage fitted(QImage image, int longestSide);
  void insert(std::int64_t id, const QImage& image);
  void evict();

  BlobFiles* blobs_;
  const qsizetype budget_;
  mutable std::mutex lock_;
  std::map<std::int64_t, Source> sources_;
  std::map<std::int64_t, Entry> cache_;
  std::list<std::int64_t> uses_;  // most recent first
  qsizetype bytes_ = 0;
  std::optional<std::int64_t> shown_;
};

}  // namespace vd
