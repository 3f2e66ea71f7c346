// The panel root over a real panel state: the surface's outline and its
// glass, opaque without a compositor; the shapes' outlines at the sizes the
// panel takes.
#include <gtest/gtest.h>

#include <QQmlComponent>

#include "ViewShot.h"
#include "app/kit/Kit.h"
#include "app/panel/PanelState.h"
#include "core/panel/NotchShape.h"

namespace vd {
namespace {

using test::backdrop;
using test::distance;
using test::ViewShot;

const char* look(bool dark) { return dark ? "dark" : "light"; }

// The outline alone, filled red on the backdrop, at its real size.
TEST(NotchShapeView, TheFilledOutlineAtThePanelsSizes) {
  struct Size {
    int w, h;
  };
  for (Size s : {Size{1112, 558}, Size{560, 104}, Size{560, 162}, Size{150, 24}, Size{60, 100}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    ViewShot v;
    ASSERT_TRUE(v.load(QStringLiteral("Shape { x: 20; y: 0; width: %1; height: %2\n"
                                      "  ShapePath { fillColor: 'red'; strokeColor: 'transparent'\n"
                                      "    PathSvg { path: Kit.notchPath(%1, %2, false, %1 / 2) } } }")
                           .arg(s.w)
                           .arg(s.h),
                       {s.w + 40, s.h + 20}, false))
        << v.errors.toStdString();
    const QImage img = v.grab(QStringLiteral("notch-%1x%2").arg(s.w).arg(s.h));
    const QColor red(Qt::red), bg = backdrop(false);
    auto isRed = [&](int x, int y) { return distance(img.pixelColor(x, y), red) <= 10; };
    auto isBg = [&](int x, int y) { return distance(img.pixelColor(x, y), bg) <= 10; };
    const int left = 20, right = 20 + s.w - 1, bottom = s.h - 1;
    // The four corners are cut, the top by the shoulders.
    EXPECT_TRUE(isBg(left, 0));
    EXPECT_TRUE(isBg(right, 0));
    EXPECT_TRUE(isBg(left, bottom));
    EXPECT_TRUE(isBg(right, bottom));
    // The top edge starts where the shoulder ends.
    const NotchShape shape{{double(s.w), double(s.h)}, false};
    const int shoulder = int(shape.shoulder());
    EXPECT_TRUE(isRed(left + shoulder + 1, 0));
    EXPECT_TRUE(isRed(right - shoulder - 1, 0));
    EXPECT_TRUE(isBg(left + shoulder / 3, 0));
    // The middle row is exactly w wide; below h nothing.
    const int mid = s.h / 2;
    EXPECT_TRUE(isRed(left, mid));
    EXPECT_TRUE(isRed(right, mid));
    EXPECT_TRUE(isBg(left - 1, mid));
    EXPECT_TRUE(isBg(right + 1, mid));
    EXPECT_TRUE(isRed(left + s.w / 2, bottom));
    EXPECT_TRUE(isBg(left + s.w / 2, bottom + 1));
    // One run of red on every row: no spurs.
    for (int y = 0; y < s.h; ++y) {
      int runs = 0;
      bool in = false;
      for (int x = 0; x < img.width(); ++x) {
        const bool r = img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).green() < 100;
        if (r && !in) ++runs;
        in = r;
      }
      EXPECT_LE(runs, 1) << "row " << y;
    }
  }
}

struct RootRig {
  PanelState state;
  QObject model;  // the stand-in main view reads no more than it finds
  ViewShot v;
  QQuickItem* root = nullptr;

  bool load(bool dark, bool solid) {
    // A screen of the desktop: no notch, a 24 high band.
    NotchGeometry geo;
    geo.screenFrame = {0, 0, 1920, 1080};
    geo.bandHeight = 24;
    geo.notchWidth = 0;
    geo.centerX = 960;
    state.setGeo(geo);
    state.setSolid(solid);
    if (!v.load("", {1184, 632}, dark, solid)) return false;
    QQmlComponent component(v.engine.get(), QUrl("qrc:/qt/qml/Vandrel/PanelRoot.qml"));
    if (!component.isReady()) {
      v.errors += component.errorString();
      return false;
    }
    QObject* made = component.createWithInitialProperties(
        {{"panelState", QVariant::fromValue<QObject*>(&state)},
         {"appModel", QVariant::fromValue<QObject*>(&model)},
         {"appearance", dark ? "dark" : "light"}});
    root = qobject_cast<QQuickItem*>(made);
    if (!root) {
      v.errors += component.errorString();
      delete made;
      return false;
    }
    root->setParent(v.window);
    root->setParentItem(v.window->contentItem());
    return true;
  }
};

TEST(PanelRootView, TheOpenSurfaceIsTheOutlineInTheWindowColour) {
  Kit kit;
  for (bool dark : {false, true}) {
    SCOPED_TRACE(look(dark));
    RootRig rig;
    ASSERT_TRUE(rig.load(dark, true)) << rig.v.errors.toStdString();
    rig.state.setSize({1112, 558});
    rig.state.setMode(PanelMode::open);
    const QImage img = rig.v.grab(QStringLiteral("root-open-") + look(dark));
    const QColor window = kit.windowColor(dark);
    const int left = 36, right = 36 + 1111, bottom = 557;
    EXPECT_LE(distance(img.pixelColor(left + 300, 380), window), 2);
    EXPECT_LE(distance(img.pixelColor(left, 300), window), 2);
    EXPECT_LE(distance(img.pixelColor(right, 300), window), 2);
    // Outside the outline: the window's backdrop (the test window's
    // colour, as the panel's own clear parts are cut away by X).
    EXPECT_LE(distance(img.pixelColor(left, bottom), backdrop(dark)), 10);
    EXPECT_LE(distance(img.pixelColor(left - 2, 300), backdrop(dark)), 30);
    EXPECT_LE(distance(img.pixelColor(600, bottom + 30), backdrop(dark)), 40);
  }
}

TEST(PanelRootView, ThroughACompositorTheGlassLetsTheBackdropThroughAndTheShadowFallsBelow) {
  Kit kit;
  for (bool dark : {false, true}) {
    SCOPED_TRACE(look(dark));
    RootRig rig;
    ASSERT_TRUE(rig.load(dark, false)) << rig.v.errors.toStdString();
    rig.state.setSize({1112, 558});
    rig.state.setMode(PanelMode::open);
    // The main view's and the shadow's 0.2 s ease in.
    QQuickItem* main = rig.v.item("mainSlot");
    ASSERT_TRUE(test::spin([&] {
      rig.v.window->requestUpdate();
      return main->opacity() == 1;
    }, 3000));
    const QImage img = rig.v.grab(QStringLiteral("root-glass-") + look(dark));
    const QColor bg = backdrop(dark);
    const QColor glass = test::over(kit.windowColor(dark), 0.85, test::over(Qt::black, 0.01, bg));
    EXPECT_LE(distance(img.pixelColor(36 + 300, 380), glass), 3)
        << img.pixelColor(36 + 300, 380).name().toStdString() << " for " << glass.name().toStdString();
    // Clipped to the outline: the rounded corner's tip is the backdrop
    // (less what the shadow darkens there).
    EXPECT_LE(distance(img.pixelColor(36, 557), bg), 40);
    // Below the surface the shadow darkens the backdrop; far below less.
    const QColor under = img.pixelColor(592, 558 + 6), far = img.pixelColor(592, 630);
    EXPECT_LT(under.lightness(), bg.lightness()) << under.name().toStdString();
    EXPECT_LT(under.lightness(), far.lightness());
    // Offset downwards: darker below than beside.
    EXPECT_LT(under.lightness(), img.pixelColor(36 - 6, 300).lightness());
    EXPECT_LE(distance(img.pixelColor(5, 300), bg), 2);
  }
}

TEST(PanelRootView, PopupHeightsSwipeAndSlotsFollowTheState) {
  RootRig rig;
  ASSERT_TRUE(rig.load(false, true)) << rig.v.errors.toStdString();
  QQuickItem* popup = rig.v.item("popupSlot");
  QQuickItem* main = rig.v.item("mainSlot");
  QQuickItem* neck = rig.v.item("neck");
  ASSERT_TRUE(popup && main && neck);
  auto setGeo = [&](double band, double notch) {
    NotchGeometry g = rig.state.geo();
    g.bandHeight = band;
    g.notchWidth = notch;
    rig.state.setGeo(g);
  };
  struct Case {
    double band, notch;
    bool qr;
    double height;
  };
  const Case cases[] = {{24, 0, false, 104}, {24, 0, true, 162}, {38, 186, false, 112},
                        {38, 186, true, 162}, {50, 186, false, 120}, {50, 186, true, 174}};
  for (const Case& c : cases) {
    setGeo(c.band, c.notch);
    rig.state.setQR(c.qr ? std::optional<std::string>("https://example.com") : std::nullopt);
    EXPECT_DOUBLE_EQ(popup->height(), c.height) << c.band << " " << c.notch << " " << c.qr;
  }
  rig.state.setQR(std::nullopt);
  setGeo(24, 0);
  EXPECT_DOUBLE_EQ(popup->width(), 560);
  EXPECT_DOUBLE_EQ(main->height(), 558);

  // The pop-up: its card takes clicks; the main view neither shows nor does.
  rig.state.setSize({560, 104});
  rig.state.setMode(PanelMode::popup);
  EXPECT_TRUE(popup->isEnabled());
  EXPECT_FALSE(main->isEnabled());
  EXPECT_FALSE(neck->isVisible());
  ASSERT_TRUE(test::spin([&] { return popup->opacity() == 1 && main->opacity() == 0; }, 3000));
  // A swipe: clicks stop at once, the card rises by 55 % of its height.
  rig.state.setExit(PanelState::PopupExit::swipe);
  EXPECT_FALSE(popup->isEnabled());
  ASSERT_TRUE(test::spin([&] { return popup->y() == -0.55 * 104 && popup->opacity() == 0; }, 3000));
  EXPECT_DOUBLE_EQ(popup->property("blur").toDouble(), 6);
  EXPECT_EQ(main->opacity(), 0);
  rig.state.setExit(PanelState::PopupExit::none);

  // Open: the main view shows and takes clicks; the neck only beside a
  // notch, never while closed.
  rig.state.setSize({1112, 558});
  rig.state.setMode(PanelMode::open);
  EXPECT_TRUE(main->isEnabled());
  EXPECT_FALSE(popup->isEnabled());
  ASSERT_TRUE(test::spin([&] { return main->opacity() == 1 && popup->opacity() == 0; }, 3000));
  EXPECT_FALSE(neck->isVisible());
  setGeo(38, 186);
  EXPECT_TRUE(neck->isVisible());
  EXPECT_DOUBLE_EQ(neck->width(), 198);
  EXPECT_DOUBLE_EQ(main->height(), 596);
  rig.state.setMode(PanelMode::closed);
  EXPECT_FALSE(neck->isVisible());
}

TEST(PanelRootView, TheAppearanceComesFromThePreference) {
  RootRig rig;
  ASSERT_TRUE(rig.load(false, true)) << rig.v.errors.toStdString();
  const struct {
    const char* appearance;
    const char* scheme;
  } cases[] = {{"light", "light"}, {"dark", "dark"}, {"system", "system"}, {"Dark ", "system"}, {"", "system"}};
  for (const auto& c : cases) {
    rig.root->setProperty("appearance", QString(c.appearance));
    EXPECT_EQ(rig.root->property("scheme").toString(), c.scheme) << c.appearance;
  }
}

}  // namespace
}  // namespace vd
