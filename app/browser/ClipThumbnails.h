#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>

namespace vd {

// Serves the clip list's thumbnails as "image://clipthumb/<key>", decoded
// from the clip's own small thumbnail at the size the row asks for, each
// time a row is drawn; the full image is never read. Lists hand over the
// thumbnails they show and take them back when they no longer show them.
// Decoding may run on the engine's loader threads.
class ClipThumbnails : public QQuickImageProvider {
 public:
  static constexpr const char* kProviderName = "clipthumb";
  // Larger pictures than this are no thumbnail and are not decoded.
  static constexpr int kMaxEdge = 4096;

  ClipThumbnails();

  // The provider of an engine, made and added on first use.
  static ClipThumbnails* of(class QQmlEngine* engine);

  // The thumbnails of one owner, replacing what it handed over before.
  void hold(const void* owner, QHash<QString, QByteArray> thumbnails);
  void release(const void* owner);

  // A null image for an unknown key or bytes that are no picture.
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  // The key a thumbnail is served under: the clip's id and the bytes' own
  // digest, so a changed thumbnail is a new address.
  static QString keyFor(qint64 clipID, const QByteArray& bytes);
  // Decodes bytes to at least `fill` (both edges), keeping the aspect;
  // null for anything that is no picture or too large.
  static QImage decode(const QByteArray& bytes, const QSize& fill);

 private:
  QMutex mutex_;
  QHash<const void*, QHash<QString, QByteArray>> held_;
};

}  // namespace vd
