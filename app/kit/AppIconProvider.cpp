#include "app/kit/AppIconProvider.h"

#include <QUrl>

#include "app/kit/AppIcons.h"

namespace vd {

QImage AppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  QImage image;
  if (AppIcons* icons = AppIcons::shared())
    if (auto found = icons->icon(QUrl::fromPercentEncoding(id.toUtf8()))) image = *found;
  if (!image.isNull() && requestedSize.isValid())
    image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (size) *size = image.size();
  return image;
}

}  // namespace vd
