#include "app/kit/AppIcons.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>

namespace vd {

bool AppIcons::usableID(const QString& bundle) {
  if (bundle.isEmpty() || bundle.size() > 255) return false;
  for (QChar c : bundle)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == '/' || c == '\\' || c.category() == QChar::Other_Control)
      return false;
  return bundle != "." && bundle != "..";
}

std::optional<QImage> AppIcons::load(const QString& icon) {
  if (icon.isEmpty() || icon.size() > 4096) return std::nullopt;
  if (icon.startsWith('/')) {
    const QFileInfo info(icon);
    if (!info.isFile() || info.size() > maxFileBytes) return std::nullopt;
    QImageReader reader(icon);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.width() > maxSourceEdge || size.height() > maxSourceEdge)
      return std::nullopt;
    reader.setScaledSize(size.scaled(edge, edge, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
  }
  if (icon.contains('/')) return std::nullopt;
  // Some entries name the theme icon with its file's extension.
  QString name = icon;
  for (const char* ext : {".png", ".svg", ".xpm"})
    if (name.endsWith(ext)) name.chop(4);
  if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName("hicolor");
  const QIcon themed = QIcon::fromTheme(name);
  if (themed.isNull()) return std::nullopt;
  QImage image = themed.pixmap(QSize(edge, edge)).toImage();
  if (image.isNull()) return std::nullopt;
  return image;
}

std::optional<QImage> AppIcons::icon(const QString& bundle) {
  if (!usableID(bundle)) return std::nullopt;
  if (auto it = cache_.constFind(bundle); it != cache_.constEnd()) return *it;
  const std::optional<std::string> entry = lookup_ ? lookup_(bundle.toStdString()) : std::nullopt;
  if (!entry) return std::nullopt;
  std::optional<QImage> image = load(QString::fromStdString(*entry));
  if (image) cache_.insert(bundle, *image);
  return image;
}

}  // namespace vd
