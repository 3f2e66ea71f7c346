#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QUrl>
#include <QVariantMap>

#include "app/panel/PanelWindow.h"
#include "platform/Clock.h"

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace vd {

class AppModel;
class PanelState;

// Builds the notch panel's window with its view tree from the "Vandrel"
// QML module: PanelRoot, given the panel state and the model as its
// required properties, inside a NotchPanel.
namespace PanelShell {

// What a process sets once before its first QML engine and window: the
// Basic controls style and OpenGL (llvmpipe under Xvfb).
void prepare();

// The module's types, registered with the engine's type system; done by
// build() itself, and safe to repeat.
void registerTypes(QQmlApplicationEngine& engine);

// The module's root view.
inline const QUrl kRoot{QStringLiteral("qrc:/qt/qml/Vandrel/PanelRoot.qml")};

// Nothing when the view could not be made (its errors are logged); `root`
// is another root view for tests.
std::unique_ptr<PanelWindow> build(QQmlApplicationEngine& engine, PanelState& state, AppModel& model,
                                   Clock& clock, std::function<void(const std::string&)> log,
                                   const QUrl& root = kRoot);

// A root view made from `url` with its required `properties`; nothing when
// it could not be made, the reason in `why`.
QQuickItem* createRoot(QQmlApplicationEngine& engine, const QUrl& url, const QVariantMap& properties, QString& why);

// `root` given to `window`, which owns the view tree from then on, at the
// window's size; its appearance follows the settings when it has one.
void adopt(QQuickWindow& window, QQuickItem* root);

}  // namespace PanelShell
}  // namespace vd
