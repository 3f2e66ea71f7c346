#include "app/round/RoundShell.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>

#include "app/panel/PanelShell.h"
#include "app/round/RoundActions.h"
#include "app/round/RoundState.h"
#include "app/settings/Settings.h"

namespace vd::RoundShell {

std::unique_ptr<RoundPanel> build(QQmlApplicationEngine& engine, RoundState& state,
                                  RoundMenuController::Callbacks callbacks,
                                  std::function<void(const std::string&)> log) {
  PanelShell::registerTypes(engine);
  auto fail = [&](const QString& why) -> std::unique_ptr<RoundPanel> {
    if (log) log("round view: " + why.trimmed().toStdString());
    return nullptr;
  };
  QQmlComponent component(&engine, kView, QQmlComponent::PreferSynchronous);
  if (component.isLoading()) return fail(kView.toString() + " is still loading");
  if (!component.isReady()) return fail(component.errorString());
  auto panel = std::make_unique<RoundPanel>(log);
  auto* actions = new RoundActions(std::move(callbacks), panel.get());
  QObject* made = component.createWithInitialProperties({{"roundState", QVariant::fromValue<QObject*>(&state)},
                                                         {"actions", QVariant::fromValue<QObject*>(actions)}});
  auto* root = qobject_cast<QQuickItem*>(made);
  if (!root) {
    delete made;
    return fail(component.isError() ? component.errorString() : kView.toString() + " is not an Item");
  }
  Settings& settings = Settings::shared();
  root->setProperty("appearance", settings.appearance());
  QObject::connect(&settings, &Settings::appearanceChanged, root,
                   [root, &settings] { root->setProperty("appearance", settings.appearance()); });
  root->setParent(panel.get());
  root->setParentItem(panel->contentItem());
  root->setSize(panel->size());
  panel->setView(root);
  return panel;
}

}  // namespace vd::RoundShell
