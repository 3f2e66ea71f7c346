// What the preview and the status menu ask of the model: the two-clip diff,
// an image clip's picture, and pausing capture.
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "app/model/AppModel.h"
#include "app/model/ModelSettings.h"
#include "core/settings/Preferences.h"
#include "platform/Clock.h"
#include "platform/ImageCodec.h"

namespace vd {

namespace {

constexpr Date kDistantFuture = Preferences::kDistantFuture;

std::optional<QImage> decode(const Bytes& data) {
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // A payload that claims more pixels than any copy may carry is not
  // decoded at all.
  const QSize size = reader.size();
  if (size.isValid() && (long long)size.width() * size.height() > ImageCodec::kMaxPixels) return std::nullopt;
  reader.setAllocationLimit(int(ImageCodec::kMaxPixels * 4 / (1024 * 1024)) + 1);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace

void AppModel::diffSelected() {
  std::vector<ClipRecord> chosen;
  for (const auto& c : clips_)
    if (multi_.count(c.id)) chosen.push_back(c);
  if (chosen.size() == 2) {
    setDiffPair(std::make_pair(chosen[0], chosen[1]));
    return;
  }
  flash("Select two clips (Ctrl-click) to compare");
}

std::optional<QImage> AppModel::image(const ClipRecord& clip) {
  if (clip.kind != ClipKind::image) return std::nullopt;
  if (QImage* cached = imageCache_.object(clip.id)) return *cached;
  std::optional<QImage> found;
  if (clip.blobHash && blobs_) {
    const auto colon = clip.blobHash->find(':');
    if (colon != std::string::npos)
      if (auto plain = blobs_->load(clip.blobHash->substr(colon + 1))) found = decode(*plain);
  }
  if (!found && clip.thumbnail) found = decode(*clip.thumbnail);
  if (!found) return std::nullopt;
  // Bounded by the decoded size: nothing on Linux evicts under memory
  // pressure. An image larger than the whole cache is not kept.
  imageCache_.insert(clip.id, new QImage(*found), std::max<qsizetype>(1, found->sizeInBytes()));
  return found;
}

void AppModel::pause(std::optional<int> minutes) {
  if (settings_) {
    const Date now = clock_ ? clock_->now() : 0;
    settings_->setPausedUntil(minutes ? now + double(*minutes) * 60.0 : kDistantFuture);
  }
  flash("Paused");
  emit housekept();
}

}  // namespace vd
