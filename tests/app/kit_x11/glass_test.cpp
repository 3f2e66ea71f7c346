// The glass at the X level: the toast in a window of its own with a 32-bit
// visual, read back from the root. Without a compositor it is opaque in the
// window colour; under xcompmgr what lies behind shows through.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QScreen>
#include <QSurfaceFormat>

#include "ViewShot.h"
#include "app/kit/Kit.h"

namespace vd {
namespace {

using test::distance;
using test::spin;

bool compositorRuns() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_CM_S0"), nullptr);
  bool owned = false;
  if (atom) {
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    owned = owner && owner->owner != 0;
    std::free(owner);
    std::free(atom);
  }
  xcb_disconnect(c);
  return owned;
}

struct ToastWindow {
  QQmlApplicationEngine engine;
  QQuickWindow window;
  QQuickItem* toast = nullptr;

  bool show(bool solid) {
    PanelShell::registerTypes(engine);
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport Vandrel\n"
                                     "Item { width: 300; height: 100\n"
                                     "  Component.onCompleted: Surf.solid = %1\n"
                                     "  ToastView { x: 40; y: 30; toast: ({text: 'Copied to the queue'}) } }")
                          .arg(solid ? "true" : "false")
                          .toUtf8(),
                      QUrl("file:///vd-test/Glass.qml"));
    toast = qobject_cast<QQuickItem*>(component.create());
    if (!toast) return false;
    QSurfaceFormat f = window.format();
    f.setAlphaBufferSize(8);
    window.setFormat(f);
    window.setColor(Qt::transparent);
    window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setGeometry(200, 200, 300, 100);
    toast->setParent(&window);
    toast->setParentItem(window.contentItem());
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    window.show();
    return spin([&] { return frames >= 2; });
  }
};

// The root at the capsule's middle and just beside the window.
std::pair<QColor, QColor> look(const char* name) {
  QImage root;
  spin([&] {
    root = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return !root.isNull();
  });
  root.save(QStringLiteral(VD_BINARY_DIR "/kit-glass-") + name + ".png");
  return {root.pixelColor(200 + 40 + 60, 200 + 30 + 8), root.pixelColor(190, 300)};
}

TEST(GlassOnTheDesktop, OpaqueWithoutACompositorTheBackgroundThroughOne) {
  ASSERT_FALSE(compositorRuns());
  Kit kit;
  const QColor window = kit.windowColor(kit.desktopDark());
  {
    ToastWindow t;
    ASSERT_TRUE(t.show(true));
    const auto [glass, beside] = look("no-compositor");
    EXPECT_LE(distance(glass, window), 2) << glass.name().toStdString() << " " << window.name().toStdString();
  }
  QProcess compositor;
  compositor.start("xcompmgr", {});
  ASSERT_TRUE(compositor.waitForStarted(5000));
  ASSERT_TRUE(spin([] { return compositorRuns(); }));
  {
    ToastWindow t;
    ASSERT_TRUE(t.show(false));
    std::pair<QColor, QColor> seen;
    // The compositor draws the window a moment after it has drawn itself.
    spin([&] {
      seen = look("compositor");
      return distance(seen.first, window) > 4;
    }, 5000);
    const auto [glass, behind] = seen;
    auto mix = [](int a, int b) { return int(std::lround(0.85 * a + 0.15 * b)); };
    const QColor expected(mix(window.red(), behind.red()), mix(window.green(), behind.green()),
                          mix(window.blue(), behind.blue()));
    EXPECT_LE(distance(glass, expected), 4) << glass.name().toStdString() << " for " << expected.name().toStdString();
    EXPECT_GT(distance(glass, window), 4);
  }
  compositor.terminate();
  compositor.waitForFinished(3000);
  spin([] { return !compositorRuns(); }, 5000);
}

}  // namespace
}  // namespace vd
