#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QUrl>

#include "app/round/RoundMenuController.h"
#include "app/round/RoundPanel.h"

class QQmlApplicationEngine;

namespace vd {

class RoundState;

// Builds the round menu's window with its view from the "Vandrel" QML
// module: RoundMenuView, given the state and the callbacks, inside a
// RoundPanel.
namespace RoundShell {

inline const QUrl kView{QStringLiteral("qrc:/qt/qml/Vandrel/RoundMenuView.qml")};

// Nothing when the view could not be made (its errors are logged).
std::unique_ptr<RoundPanel> build(QQmlApplicationEngine& engine, RoundState& state,
                                  RoundMenuController::Callbacks callbacks,
                                  std::function<void(const std::string&)> log);

}  // namespace RoundShell
}  // namespace vd
