#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string>

#include "core/panel/Outline.h"

namespace vd {

// The views' stateless helpers, one QML singleton: fonts, symbol glyphs,
// the desktop's palette, the system tints, kind icons, badge letters,
// counted nouns and ages, and the panel's outlines as SVG paths.
//
// A point is a logical pixel: text takes font.pixelSize at the size the
// views give (pointSize would come out a third larger at 96 dpi).
class Kit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
  Q_PROPERTY(QString uiFamily READ uiFamily CONSTANT)
  Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)
  Q_PROPERTY(bool desktopDark READ desktopDark NOTIFY paletteChanged)
  Q_PROPERTY(QColor desktopWindow READ desktopWindow NOTIFY paletteChanged)
  Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)

 public:
  explicit Kit(QObject* parent = nullptr);

  // The icon font, loaded once from its file; empty when it is missing,
  // which is logged once: the views then draw without their symbols.
  QString iconFamily() const;
  // The family a font file gives, empty (and logged) when it gives none.
  static QString loadIconFont(const QString& file, const std::function<void(const std::string&)>& log);

  QString uiFamily() const;
  QString monoFamily() const;

  // The desktop palette's window colour is darker than half lightness.
  bool desktopDark() const;
  QColor desktopWindow() const;
  QColor accent() const;

  // The glyph drawing a symbol name; an unknown name draws the placeholder
  // and is logged once. Empty without the icon font.
  Q_INVOKABLE QString glyph(const QString& symbol) const;
  Q_INVOKABLE bool knows(const QString& symbol) const;

  // The window background of the light or dark appearance: the desktop's
  // own when it is of that appearance.
  Q_INVOKABLE QColor windowColor(bool dark) const;
  // A system tint ("red", "blue" ...) for the appearance; grey for an
  // unknown name.
  Q_INVOKABLE QColor tint(const QString& name, bool dark) const;

  // A clip map's kind icon: its symbol name and its tint's name.
  Q_INVOKABLE QString kindSymbol(const QVariant& clip) const;
  Q_INVOKABLE QString kindTint(const QVariant& clip) const;

  // The letter of an application badge without an icon.
  Q_INVOKABLE QString badgeLetter(const QVariant& bundle, const QVariant& name) const;
  // Whether the icon cache has an icon for the id, looking it up if need be;
  // the image provider "appicon" serves it at appIconSource.
  Q_INVOKABLE bool hasAppIcon(const QVariant& bundle) const;
  Q_INVOKABLE QString appIconSource(const QVariant& bundle) const;

  Q_INVOKABLE QString plural(double count, const QString& word) const;
  Q_INVOKABLE QString plural(double count, const QString& word, const QString& pluralForm) const;
  // `created` in seconds since 1970.
  Q_INVOKABLE QString relativeAge(double created) const;

  // The surface's and the neck's outlines as SVG path data.
  Q_INVOKABLE QString notchPath(double width, double height, bool hasNotch, double midX) const;
  Q_INVOKABLE QString notchPath(double width, double height, bool hasNotch, double midX, double top) const;
  Q_INVOKABLE QString neckPath(double w, double h, double shoulder, double corner, double midX) const;
  static QString svg(const Outline& outline);

 signals:
  void paletteChanged();
};

}  // namespace vd
