#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace vd {

// Application icons by bundle identifier (a desktop-entry id here): the
// entry's Icon through the icon theme, or read from its absolute path.
// Found icons are kept for the life of the process; failures are not, so an
// application installed later is found on the next call. Main thread only.
class AppIcons {
 public:
  // The Icon value of the desktop entry with this id among those the
  // workspace found, nothing when none has the id.
  using Lookup = std::function<std::optional<std::string>(const std::string& id)>;

  // An icon file larger than this, or of more pixels a side, is no icon.
  static constexpr qint64 maxFileBytes = 4 << 20;
  static constexpr int maxSourceEdge = 4096;
  // The edge icons are kept at; badges scale them down.
  static constexpr int edge = 128;

  explicit AppIcons(Lookup lookup) : lookup_(std::move(lookup)) {}

  std::optional<QImage> icon(const QString& bundle);

  // Identifiers come from other programs (window properties, clipboard
  // markers, archives): only a short one without path separators or
  // control characters is looked up at all.
  static bool usableID(const QString& bundle);

  // The absolute path or theme name of an Icon value as an image, nothing
  // for anything else: a relative path, a file too large, cut short or no
  // image.
  static std::optional<QImage> load(const QString& icon);

  // The process's one instance, for the views' image provider.
  static AppIcons* shared() { return shared_; }
  static void setShared(AppIcons* icons) { shared_ = icons; }

 private:
  Lookup lookup_;
  QHash<QString, QImage> cache_;
  static inline AppIcons* shared_ = nullptr;
};

}  // namespace vd
