#include "app/browser/ClipThumbnails.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutexLocker>
#include <QQmlEngine>

namespace vd {

ClipThumbnails::ClipThumbnails() : QQuickImageProvider(QQuickImageProvider::Image) {}

ClipThumbnails* ClipThumbnails::of(QQmlEngine* engine) {
  if (!engine) return nullptr;
  if (auto* p = dynamic_cast<ClipThumbnails*>(engine->imageProvider(kProviderName))) return p;
  auto* made = new ClipThumbnails;
  engine->addImageProvider(kProviderName, made);  // the engine owns it
  return made;
}

void ClipThumbnails::hold(const void* owner, QHash<QString, QByteArray> thumbnails) {
  QMutexLocker lock(&mutex_);
  held_[owner] = std::move(thumbnails);
}

void ClipThumbnails::release(const void* owner) {
  QMutexLocker lock(&mutex_);
  held_.remove(owner);
}

QString ClipThumbnails::keyFor(qint64 clipID, const QByteArray& bytes) {
  const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
  return QString::number(clipID) + u'-' + QString::fromLatin1(digest);
}

QImage ClipThumbnails::decode(const QByteArray& bytes, const QSize& fill) {
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize full = reader.size();
  if (!full.isValid() || full.isEmpty() || full.width() > kMaxEdge || full.height() > kMaxEdge) return {};
  if (fill.isValid() && !fill.isEmpty() && (full.width() > fill.width() || full.height() > fill.height())) {
    // The smallest picture that still covers the row's square.
    reader.setScaledSize(full.scaled(fill, Qt::KeepAspectRatioByExpanding));
  }
  QImage image;
  if (!reader.read(&image)) return {};
  return image;
}

QImage ClipThumbnails::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  QByteArray bytes;
  {
    QMutexLocker lock(&mutex_);
    for (const auto& owned : held_) {
      auto it = owned.find(id);
      if (it != owned.end()) {
        bytes = it.value();
        break;
      }
    }
  }
  QImage image = bytes.isEmpty() ? QImage() : decode(bytes, requestedSize);
  if (size) *size = image.size();
  return image;
}

}  // namespace vd
