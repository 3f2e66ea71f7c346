#include "app/round/RoundShell.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>

#include "app/panel/PanelShell.h"
#include "app/round/RoundActions.h"
#include "app/round/RoundState.h"

namespace vd::RoundShell {

std::unique_ptr<RoundPanel> build(QQmlApplicationEngine& engine, RoundState& state,
                                  RoundMenuController::Callbacks callbacks,
                                  std::function<void(const std::string&)> log) {
  PanelShell::registerTypes(engine);
  auto panel = std::make_unique<RoundPanel>(log);
  auto* actions = new RoundActions(std::move(callbacks), panel.get());
  QString why;
  QQuickItem* root = PanelShell::createRoot(engine, kView,
                                            {{"roundState", QVariant::fromValue<QObject*>(&state)},
                                             {"actions", QVariant::fromValue<QObject*>(actions)}},
                                            why);
  if (!root) {
    if (log) log("round view: " + why.trimmed().toStdString());
    return nullptr;
  }
  PanelShell::adopt(*panel, root);
  panel->setView(root);
  return panel;
}

}  // namespace vd::RoundShell
