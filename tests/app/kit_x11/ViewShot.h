#pragma once

// A view of the kit drawn for real: QML in a frameless window on the test
// display (OpenGL on llvmpipe), grabbed once it has drawn and saved as a PNG
// in the build folder.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <memory>

#include "app/panel/PanelShell.h"

namespace vd::test {

inline bool spin(const std::function<bool()>& done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The background behind the views, by appearance.
inline QColor backdrop(bool dark) { return dark ? QColor("#202020") : QColor("#e0e0e0"); }

struct ViewShot {
  std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
  QQuickWindow* window = nullptr;
  QImage image;
  QString errors;

  // `body` goes into a window of the given size in the light or dark
  // appearance; `solid` as the panel sets it.
  bool load(const QString& body, QSize size, bool dark, bool solid = true, QObject* model = nullptr) {
    static const bool prepared = [] {
      PanelShell::prepare();
      return true;
    }();
    (void)prepared;
    PanelShell::registerTypes(*engine);
    engine->rootContext()->setContextProperty("testModel", model);
    const QString qml = QStringLiteral(
                            "import QtQuick\nimport QtQuick.Window\nimport QtQuick.Shapes\nimport Vandrel\n"
                            "Window {\n id: win\n width: %1; height: %2; visible: true\n"
                            " flags: Qt.FramelessWindowHint\n color: \"%3\"\n"
                            " Component.onCompleted: { Surf.scheme = \"%4\"; Surf.solid = %5 }\n%6\n}\n")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(backdrop(dark).name(), dark ? "dark" : "light", solid ? "true" : "false", body);
    QObject::connect(engine.get(), &QQmlApplicationEngine::warnings, [this](const QList<QQmlError>& list) {
      for (const auto& e : list) errors += e.toString() + "\n";
    });
    engine->loadData(qml.toUtf8(), QUrl("file:///vd-test/View.qml"));
    if (engine->rootObjects().isEmpty()) return false;
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().front());
    if (!window) return false;
    window->setPosition(0, 0);
    return spin([this] { return window->isExposed(); });
  }

  // Draws and grabs; `name` names the PNG.
  QImage grab(const QString& name) {
    int frames = 0;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    window->requestUpdate();
    spin([&] { return frames >= 2; }, 5000);
    QObject::disconnect(c);
    image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    image.save(QStringLiteral(VD_BINARY_DIR "/kit-") + name + ".png");
    return image;
  }

  // The first item of that objectName in the window's item tree.
  QQuickItem* item(const char* name) const { return window ? find(window->contentItem(), name) : nullptr; }
  static QQuickItem* find(QQuickItem* from, const char* name) {
    if (from->objectName() == QLatin1String(name)) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* found = find(child, name)) return found;
    return nullptr;
  }
  // An item's rectangle in window pixels.
  QRectF rectOf(const QQuickItem* i) const {
    return i ? QRectF(i->mapToScene(QPointF(0, 0)), i->size()) : QRectF();
  }
};

// Colour distance, the largest of the three channels'.
inline int distance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// `top` at `alpha` over `below`.
inline QColor over(QColor top, double alpha, QColor below) {
  auto mix = [&](int t, int b) { return int(std::lround(t * alpha + b * (1 - alpha))); };
  return QColor(mix(top.red(), below.red()), mix(top.green(), below.green()), mix(top.blue(), below.blue()));
}

// How many pixels of a rectangle lie within `tolerance` of a colour.
inline int countNear(const QImage& img, QRect r, QColor c, int tolerance) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.rect().contains(x, y) && distance(img.pixelColor(x, y), c) <= tolerance) ++n;
  return n;
}

}  // namespace vd::test
