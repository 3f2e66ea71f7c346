// The view kit's helpers: the symbol table against the loaded font and the
// views' sources, kind icons, badge letters and the icon cache.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QRawFont>
#include <QRegularExpression>

#include <set>
#include <string>
#include <vector>

#include "app/kit/AppIcons.h"
#include "app/kit/KindStyle.h"
#include "app/kit/Kit.h"
#include "app/kit/Symbols.h"
#include "app/panel/PanelShell.h"

namespace vd {
namespace {

// Every symbol name the views' sources give: as a `name`, `symbol` or
// `chevron` binding, or to Kit.glyph.
std::set<std::string> namesInViews() {
  std::set<std::string> names;
  const QRegularExpression use(
      R"re((?:\b(?:name|symbol|chevron)\s*:\s*|Kit\.glyph\(\s*)"([a-z0-9]+(?:\.[a-z0-9]+)*)")re");
  QDirIterator it(QStringLiteral(VD_SOURCE_DIR "/app/qml"), {"*.qml", "*.js"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(f.readAll());
    for (auto m = use.globalMatch(text); m.hasNext();) names.insert(m.next().captured(1).toStdString());
  }
  for (ClipKind k : allClipKinds) names.insert(std::string(KindStyle::of(k, false, "").symbol));
  names.insert(std::string(KindStyle::of(ClipKind::text, true, "One-time code").symbol));
  names.insert(std::string(KindStyle::of(ClipKind::text, true, "Password").symbol));
  return names;
}

TEST(Symbols, EveryNameTheViewsUseHasAGlyphTheFontContains) {
  const QRawFont font(QString::fromUtf8(Symbols::fontFile), 24);
  ASSERT_TRUE(font.isValid()) << "the icon font is not installed";
  for (const auto& [name, glyph] : Symbols::table()) {
    EXPECT_TRUE(font.supportsCharacter(uint(glyph.codepoint))) << name;
    EXPECT_NE(glyph.codepoint, Symbols::placeholder) << name;
  }
  EXPECT_TRUE(font.supportsCharacter(uint(Symbols::placeholder)));
  const auto used = namesInViews();
  EXPECT_GT(used.size(), 10u);
  for (const std::string& name : used) EXPECT_TRUE(Symbols::glyph(name).has_value()) << name;
}

TEST(Symbols, AnUnknownNameDrawsThePlaceholderAndAMissingFontNothing) {
  Kit kit;
  ASSERT_FALSE(kit.iconFamily().isEmpty());
  EXPECT_EQ(kit.glyph("pin.fill"), QString(QChar(0xF403)));
  const char32_t placeholder = Symbols::placeholder;
  EXPECT_EQ(kit.glyph("no.such.symbol"), QString::fromUcs4(&placeholder, 1));
  std::vector<std::string> lines;
  EXPECT_TRUE(Kit::loadIconFont("/nonexistent/icons.ttf", [&](const std::string& l) { lines.push_back(l); }).isEmpty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("icon font"), std::string::npos);
}

TEST(KindStyle, SymbolAndTintByKindAndSecrecy) {
  struct Case {
    ClipKind kind;
    bool secret;
    const char* meta;
    const char* symbol;
    const char* tint;
  };
  const Case cases[] = {
      {ClipKind::text, false, "", "text.alignleft", "gray"},
      {ClipKind::richText, false, "", "textformat", "gray"},
      {ClipKind::image, false, "", "photo", "pink"},
      {ClipKind::file, false, "", "doc", "orange"},
      {ClipKind::color, false, "", "eyedropper.halffull", "teal"},
      {ClipKind::url, false, "", "link", "blue"},
      {ClipKind::code, false, "", "chevron.left.forwardslash.chevron.right", "indigo"},
      {ClipKind::json, false, "", "curlybraces", "indigo"},
      {ClipKind::image, true, "One-time code", "number.circle.fill", "red"},
      {ClipKind::url, true, "API key", "lock.fill", "red"},
      {ClipKind::text, true, "one-time code", "lock.fill", "red"},
  };
  for (const Case& c : cases) {
    const auto look = KindStyle::of(c.kind, c.secret, c.meta);
    EXPECT_EQ(look.symbol, c.symbol) << rawValue(c.kind) << " " << c.meta;
    EXPECT_EQ(look.tint, c.tint) << rawValue(c.kind) << " " << c.meta;
  }
}

TEST(Kit, BadgeLetters) {
  Kit kit;
  const QVariant none;
  struct Case {
    QVariant bundle, name;
    QString letter;
  };
  const Case cases[] = {
      {"com.example.sample", none, "S"},
      {"com.example.sample", "mail", "M"},
      {"com.example.sample", "", ""},  // a given but empty name: no letter
      {none, none, "?"},
      {"", none, "?"},
      {"...", none, "?"},
      {"org.gnome.Terminal.", none, "T"},
      {"xterm", none, "X"},
      {"../../x", none, "?"},
      {"a/b", none, "?"},
      {QString("com.\x01evil"), none, "?"},
      {QString(10000, 'a'), none, "?"},
      {none, QString::fromUtf8("\xF0\x9F\x98\x80 app"), QString::fromUtf8("\xF0\x9F\x98\x80")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kit.badgeLetter(c.bundle, c.name), c.letter) << c.bundle.toString().left(40).toStdString();
}

TEST(Kit, TintsAndWindowColoursFollowTheAppearance) {
  Kit kit;
  EXPECT_EQ(kit.tint("red", false), QColor("#ff3b30"));
  EXPECT_EQ(kit.tint("red", true), QColor("#ff453a"));
  EXPECT_EQ(kit.tint("no such tint", false), kit.tint("gray", false));
  // The desktop's own window colour for its own appearance.
  EXPECT_EQ(kit.windowColor(kit.desktopDark()), kit.desktopWindow());
  EXPECT_LT(kit.windowColor(true).lightnessF(), 0.5);
  EXPECT_GT(kit.windowColor(false).lightnessF(), 0.5);
}

TEST(Kit, CountsAgesAndOutlines) {
  Kit kit;
  EXPECT_EQ(kit.plural(1, "clip"), "1 clip");
  EXPECT_EQ(kit.plural(250, "clip"), "250 clips");
  EXPECT_EQ(kit.plural(2, "person", "people"), "2 people");
  EXPECT_EQ(kit.relativeAge(1e12), "now");
  EXPECT_EQ(kit.notchPath(100, 20, false, 50),
            "M10.000 0.000 L90.000 0.000 Q100.000 0.000 100.000 10.000 L100.000 10.000 Q100.000 20.000 90.000 "
            "20.000 L10.000 20.000 Q0.000 20.000 0.000 10.000 L0.000 10.000 Q0.000 0.000 10.000 0.000 Z");
}

// ------------------------------------------------------------ icon cache

struct Files {
  QString dir;
  explicit Files(const QString& name) : dir(QDir::tempPath() + "/vd-kit-" + name) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
  }
  ~Files() { QDir(dir).removeRecursively(); }
  QString png(const QString& name, QColor colour, int edge = 48) {
    QImage img(edge, edge, QImage::Format_ARGB32);
    img.fill(colour);
    const QString path = dir + "/" + name;
    img.save(path, "PNG");
    return path;
  }
  QString raw(const QString& name, const QByteArray& bytes) {
    QFile f(dir + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }
};

TEST(AppIcons, FoundIconsAreKeptFailuresAskAgain) {
  Files files("cache");
  const QString red = files.png("red.png", Qt::red);
  std::map<std::string, std::string> entries;
  int asked = 0;
  AppIcons icons([&](const std::string& id) -> std::optional<std::string> {
    ++asked;
    auto it = entries.find(id);
    if (it == entries.end()) return std::nullopt;
    return it->second;
  });
  EXPECT_FALSE(icons.icon("com.example.late"));
  EXPECT_FALSE(icons.icon("com.example.late"));
  EXPECT_EQ(asked, 2);
  entries["com.example.late"] = red.toStdString();
  auto found = icons.icon("com.example.late");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->pixelColor(10, 10), QColor(Qt::red));
  EXPECT_LE(found->width(), AppIcons::edge);
  EXPECT_TRUE(icons.icon("com.example.late"));
  EXPECT_EQ(asked, 3);
}

TEST(AppIcons, IdentifiersFromOtherProgramsNeverReachTheLookUp) {
  int asked = 0;
  AppIcons icons([&](const std::string&) -> std::optional<std::string> {
    ++asked;
    return "/etc/passwd";
  });
  for (const QString& bad : {QString(), QString("../../x"), QString("a/b"), QString(".."), QString("a\\b"),
                             QString(10240, 'x'), QString("app\nname"), QString("tab\tbed"), QString("del\x7f")})
    EXPECT_FALSE(icons.icon(bad)) << bad.left(30).toStdString();
  EXPECT_EQ(asked, 0);
  // A plain id reaches it; a file that is no image is still no icon.
  EXPECT_FALSE(icons.icon("com.example.ok"));
  EXPECT_EQ(asked, 1);
}

TEST(AppIcons, IconFilesThatAreNoFitIconsGiveNone) {
  Files files("bad");
  QByteArray png;
  {
    QFile f(files.png("whole.png", Qt::blue));
    f.open(QIODevice::ReadOnly);
    png = f.readAll();
  }
  EXPECT_TRUE(AppIcons::load(files.dir + "/whole.png"));
  // A large picture is read scaled down to the kept edge.
  const auto big = AppIcons::load(files.png("big.png", Qt::green, 1024));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->width(), AppIcons::edge);
  const QString cut = files.raw("cut.png", png.left(png.size() / 2));
  const QString text = files.raw("text.png", "not an image at all");
  const QString huge = files.raw("huge.png", png + QByteArray(AppIcons::maxFileBytes, '\0'));
  const QString wide = files.png("wide.png", Qt::green, AppIcons::maxSourceEdge + 1);
  for (const QString& bad : {cut, text, huge, wide, files.dir, QString("relative/icon.png"),
                             QString("/nonexistent/icon.png"), QString("vd-no-such-theme-icon")})
    EXPECT_FALSE(AppIcons::load(bad)) << bad.toStdString();
}

}  // namespace
}  // namespace vd

namespace vd {
namespace {

// Every view of the module compiles: a mistake in one file shows here, not
// as a panel that does not open.
TEST(Module, EveryViewCompiles) {
  QQmlApplicationEngine engine;
  PanelShell::registerTypes(engine);
  QDirIterator it(QStringLiteral(VD_SOURCE_DIR "/app/qml"), {"*.qml"}, QDir::Files);
  int n = 0;
  while (it.hasNext()) {
    const QString name = QFileInfo(it.next()).fileName();
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Vandrel/" + name), QQmlComponent::PreferSynchronous);
    EXPECT_FALSE(component.isError()) << component.errorString().toStdString();
    ++n;
  }
  EXPECT_GE(n, 10);
}

}  // namespace
}  // namespace vd
