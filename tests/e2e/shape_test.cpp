// The panel's clear margins on the real display: cut away without a
// compositor, so the desktop shows around the surface; blended with one, so
// the surface's shadow darkens what lies under it and clicks there pass
// through to the desktop.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <cmath>

#include "Desktop.h"

namespace vd {
namespace {

using test::brightness;
using test::panelWindow;
using test::settle;
using test::spinFor;
using test::Vandrel;
using test::xdotool;

// The opaque surface is the desktop palette's window colour; through a
// compositor the glass lets 15 % of what lies behind show.
QColor panelColour() { return QGuiApplication::palette().color(QPalette::Window); }
QColor glassOver(QColor behind) {
  const QColor w = panelColour();
  auto mix = [](int a, int b) { return int(std::lround(0.85 * a + 0.15 * 0.99 * b)); };
  return QColor(mix(w.red(), behind.red()), mix(w.green(), behind.green()), mix(w.blue(), behind.blue()));
}
bool near(QColor a, QColor b, int tolerance = 3) { return test::near(a, b, tolerance); }

TEST(PanelShape, WithoutACompositorTheDesktopShowsAroundTheSurfaceWithOneTheShadowAndClicksPass) {
  ASSERT_TRUE(test::run("xsetroot", {"-solid", "#336699"}));
  Vandrel app;
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([] { return panelWindow().viewable; }));
  const QRect g = panelWindow().geometry;
  // The open surface: 1112 x 558, centred, from the window's top.
  const int left = g.x() + 36, bottom = g.y() + 558;
  QImage plain;
  spinFor([&] {
    plain = test::rootShot("e2e-panel-no-compositor.png");
    // Grown to its full width.
    return !plain.isNull() && near(plain.pixelColor(left + 1, bottom - 100), panelColour());
  }, 8000);
  ASSERT_FALSE(plain.isNull());
  EXPECT_TRUE(near(plain.pixelColor(left + 10, bottom - 100), panelColour()))
      << plain.pixelColor(left + 10, bottom - 100).name().toStdString();
  // Just outside the surface, inside the window: the desktop, not black.
  EXPECT_EQ(plain.pixelColor(left - 3, g.y() + 100).name(), "#336699");
  EXPECT_EQ(plain.pixelColor(g.x() + 592, bottom + 4).name(), "#336699");
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([] { return !panelWindow().viewable; }));

  QProcess compositor;
  compositor.start("xcompmgr", {});
  ASSERT_TRUE(compositor.waitForStarted(5000));
  EXPECT_TRUE(spinFor([&] { return app.log().find("panel: compositor on") != std::string::npos; }, 5000));
  settle(300);
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([] { return panelWindow().viewable; }));
  QImage blended;
  spinFor([&] {
    blended = test::rootShot("e2e-panel-compositor.png");
    // The compositor paints the root itself, far from the panel.
    return !blended.isNull() &&
           near(blended.pixelColor(left + 1, bottom - 100), glassOver(blended.pixelColor(g.x() + 592, 1000)), 4);
  }, 8000);
  ASSERT_FALSE(blended.isNull());
  const QColor root = blended.pixelColor(g.x() + 592, 1000);
  EXPECT_TRUE(near(blended.pixelColor(left + 10, bottom - 100), glassOver(root), 4))
      << blended.pixelColor(left + 10, bottom - 100).name().toStdString() << " for "
      << glassOver(root).name().toStdString();
  // What lies behind shows through: a different desktop, a different glass.
  EXPECT_FALSE(near(glassOver(root), panelColour(), 4));
  // Under the surface the shadow darkens the desktop; far from it the
  // desktop is as it is.
  const QColor under = blended.pixelColor(g.x() + 592, bottom + 6);
  const QColor away = blended.pixelColor(g.x() + 592, 1000);
  EXPECT_LT(brightness(under), brightness(away)) << under.name().toStdString() << " " << away.name().toStdString();
  // A click in the clear margin passes through: to the desktop, outside the
  // panel, which closes.
  ASSERT_TRUE(xdotool({"mousemove", QString::number(g.x() + 592), QString::number(bottom + 20), "click", "1"}));
  EXPECT_TRUE(spinFor([] { return !panelWindow().viewable; }));
  EXPECT_NE(app.log().find("window: closing (click outside)"), std::string::npos);

  compositor.terminate();
  compositor.waitForFinished(3000);
  EXPECT_TRUE(spinFor([&] { return app.log().find("panel: compositor off") != std::string::npos; }, 5000));
  EXPECT_TRUE(app.running());
  test::run("xsetroot", {"-solid", "#000000"});
}

TEST(PanelShape, ACompositorComingAndGoingWhileOpenReshapesTheOpenPanel) {
  ASSERT_TRUE(test::run("xsetroot", {"-solid", "#336699"}));
  Vandrel app;
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([] { return panelWindow().viewable; }));
  const QRect g = panelWindow().geometry;
  const int left = g.x() + 36, bottom = g.y() + 558;
  // The surface once grown to its full size, and what lies just under it
  // inside the window next to the desktop far from it.
  auto look = [&](const QString& name, bool glass, auto&& belowIs) {
    QImage img;
    spinFor([&] {
      img = test::rootShot(name);
      if (img.isNull()) return false;
      const QColor away = img.pixelColor(g.x() + 592, 1000);
      const QColor surface = img.pixelColor(left + 1, bottom - 100);
      return (glass ? near(surface, glassOver(away), 4) : near(surface, panelColour())) &&
             belowIs(img.pixelColor(g.x() + 592, bottom + 6), away);
    }, 8000);
    return img;
  };
  auto desktop = [](const QColor& under, const QColor&) { return under.name() == "#336699"; };
  // The compositor paints a desktop of its own, darkened by the shadow.
  auto shadow = [](const QColor& under, const QColor& away) { return brightness(under) < brightness(away); };
  const QImage before = look("e2e-panel-open-before-compositor.png", false, desktop);
  ASSERT_FALSE(before.isNull());
  EXPECT_TRUE(near(before.pixelColor(left + 10, bottom - 100), panelColour()));

  QProcess compositor;
  compositor.start("xcompmgr", {});
  ASSERT_TRUE(compositor.waitForStarted(5000));
  ASSERT_TRUE(spinFor([&] { return app.log().find("panel: compositor on") != std::string::npos; }, 5000));
  const QImage blended = look("e2e-panel-open-compositor-came.png", true, shadow);
  ASSERT_FALSE(blended.isNull());
  EXPECT_TRUE(near(blended.pixelColor(left + 10, bottom - 100), glassOver(blended.pixelColor(g.x() + 592, 1000)), 4));
  EXPECT_TRUE(shadow(blended.pixelColor(g.x() + 592, bottom + 6), blended.pixelColor(g.x() + 592, 1000)));

  compositor.terminate();
  compositor.waitForFinished(3000);
  ASSERT_TRUE(spinFor([&] { return app.log().find("panel: compositor off") != std::string::npos; }, 5000));
  const QImage plain = look("e2e-panel-open-compositor-went.png", false, desktop);
  ASSERT_FALSE(plain.isNull());
  EXPECT_TRUE(near(plain.pixelColor(left + 10, bottom - 100), panelColour()));
  EXPECT_EQ(plain.pixelColor(g.x() + 592, bottom + 6).name(), "#336699");
  EXPECT_EQ(plain.pixelColor(left - 3, g.y() + 100).name(), "#336699");
  // Still open all along, and still closing by its shortcut.
  EXPECT_TRUE(panelWindow().viewable);
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  EXPECT_TRUE(spinFor([] { return !panelWindow().viewable; }));
  EXPECT_TRUE(app.running());
  test::run("xsetroot", {"-solid", "#000000"});
}

}  // namespace
}  // namespace vd
