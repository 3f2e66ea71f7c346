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

}  // namespace
}  // namespace vd
