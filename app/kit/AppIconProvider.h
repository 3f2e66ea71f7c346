#pragma once

#include <QQuickImageProvider>

namespace vd {

// Serves "image://appicon/<bundle id>" from the shared icon cache. Badges
// load it synchronously, so it runs on the main thread like the cache.
class AppIconProvider final : public QQuickImageProvider {
 public:
  AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace vd
