#include "app/kit/Kit.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QSet>
#include <QUrl>

#include <cmath>

#include "app/kit/AppIcons.h"
#include "app/kit/KindStyle.h"
#include "app/kit/SystemTints.h"
#include "app/kit/Symbols.h"
#include "core/panel/NeckShape.h"
#include "core/panel/NotchShape.h"
#include "core/text/Plural.h"
#include "core/text/RelativeAge.h"
#include "core/util/Log.h"

namespace vd {

namespace {

QString fromUcs4(char32_t c) { return QString::fromUcs4(&c, 1); }

std::optional<QString> text(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString();
}

}  // namespace

Kit::Kit(QObject* parent) : QObject(parent) {
  connect(qGuiApp, &QGuiApplication::paletteChanged, this, &Kit::paletteChanged);
}

QString Kit::loadIconFont(const QString& file, const std::function<void(const std::string&)>& log) {
  const int id = QFontDatabase::addApplicationFont(file);
  const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    if (log) log("panel: the icon font " + file.toStdString() + " could not be loaded; symbols are left out");
    return {};
  }
  return families.front();
}

QString Kit::iconFamily() const {
  static const QString family =
      loadIconFont(Symbols::fontFile, [](const std::string& line) { logInfo(line); });
  return family;
}

QString Kit::uiFamily() const { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); }

QString Kit::monoFamily() const { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family(); }

bool Kit::desktopDark() const { return desktopWindow().lightnessF() < 0.5; }

QColor Kit::desktopWindow() const { return QGuiApplication::palette().color(QPalette::Active, QPalette::Window); }

QColor Kit::accent() const { return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight); }

bool Kit::knows(const QString& symbol) const { return Symbols::glyph(symbol.toStdString()).has_value(); }

QString Kit::glyph(const QString& symbol) const {
  if (iconFamily().isEmpty()) return {};
  if (auto g = Symbols::glyph(symbol.toStdString())) return fromUcs4(g->codepoint);
  // Once per name, or a list of rows would fill the log.
  static QSet<QString> logged;
  if (!logged.contains(symbol) && logged.size() < 100) {
    logged.insert(symbol);
    logInfo("panel: no glyph for the symbol \"" + symbol.left(80).toStdString() + "\"");
  }
  return fromUcs4(Symbols::placeholder);
}

QColor Kit::windowColor(bool dark) const {
  if (desktopDark() == dark) return desktopWindow();
  return dark ? QColor(0x32, 0x32, 0x32) : QColor(0xec, 0xec, 0xec);
}

QColor Kit::tint(const QString& name, bool dark) const {
  const QColor c = SystemTints::of(name.toStdString(), dark);
  return c.isValid() ? c : SystemTints::of("gray", dark);
}

QString Kit::kindSymbol(const QVariant& clip) const {
  const QVariantMap m = clip.toMap();
  const auto kind = clipKindFromRaw(m.value("kind").toLongLong()).value_or(ClipKind::text);
  return QString::fromUtf8(KindStyle::of(kind, m.value("secret").toBool(), m.value("meta").toString().toStdString())
                               .symbol.data());
}

QString Kit::kindTint(const QVariant& clip) const {
  const QVariantMap m = clip.toMap();
  const auto kind = clipKindFromRaw(m.value("kind").toLongLong()).value_or(ClipKind::text);
  return QString::fromUtf8(
      KindStyle::of(kind, m.value("secret").toBool(), m.value("meta").toString().toStdString()).tint.data());
}

QString Kit::badgeLetter(const QVariant& bundle, const QVariant& name) const {
  auto first = [](const QString& s) {
    // One character, a surrogate pair kept whole.
    const int n = s.size() > 1 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate() ? 2 : 1;
    return s.left(n).toUpper();
  };
  if (auto n = text(name)) return n->isEmpty() ? QString() : first(*n);
  if (auto b = text(bundle); b && AppIcons::usableID(*b)) {
    const QStringList parts = b->split('.', Qt::SkipEmptyParts);
    if (!parts.isEmpty()) return first(parts.back());
  }
  return QStringLiteral("?");
}

bool Kit::hasAppIcon(const QVariant& bundle) const {
  AppIcons* icons = AppIcons::shared();
  const auto id = text(bundle);
  return icons && id && icons->icon(*id).has_value();
}

QString Kit::appIconSource(const QVariant& bundle) const {
  const auto id = text(bundle);
  if (!id) return {};
  return QStringLiteral("image://appicon/") + QString::fromUtf8(QUrl::toPercentEncoding(*id));
}

QString Kit::plural(double count, const QString& word) const {
  return QString::fromStdString(vd::plural(static_cast<long long>(count), word.toStdString()));
}

QString Kit::plural(double count, const QString& word, const QString& pluralForm) const {
  const std::string form = pluralForm.toStdString();
  return QString::fromStdString(vd::plural(static_cast<long long>(count), word.toStdString(), form));
}

QString Kit::relativeAge(double created) const {
  return QString::fromStdString(vd::relativeAge(created, double(QDateTime::currentMSecsSinceEpoch()) / 1000));
}

QString Kit::svg(const Outline& outline) {
  QString out;
  auto num = [](double v) { return QString::number(v, 'f', 3); };
  for (const OutlineStep& s : outline) {
    switch (s.kind) {
      case OutlineStep::Kind::move: out += "M" + num(s.to.x) + " " + num(s.to.y) + " "; break;
      case OutlineStep::Kind::line: out += "L" + num(s.to.x) + " " + num(s.to.y) + " "; break;
      case OutlineStep::Kind::quad:
        out += "Q" + num(s.via.x) + " " + num(s.via.y) + " " + num(s.to.x) + " " + num(s.to.y) + " ";
        break;
      case OutlineStep::Kind::close: out += "Z"; break;
    }
  }
  return out;
}

QString Kit::notchPath(double width, double height, bool hasNotch, double midX) const {
  return notchPath(width, height, hasNotch, midX, 0);
}

QString Kit::notchPath(double width, double height, bool hasNotch, double midX, double top) const {
  return svg(NotchShape{{width, height}, hasNotch}.path(midX, top));
}

QString Kit::neckPath(double w, double h, double shoulder, double corner, double midX) const {
  return svg(NeckShape{w, h, shoulder, corner}.path(midX));
}

}  // namespace vd
