#include "app/panel/PanelShell.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "app/model/AppModel.h"
#include "app/panel/NotchPanel.h"
#include "app/panel/PanelState.h"

// Made by the QML module's build step.
void qml_register_types_Vandrel();

namespace vd::PanelShell {

void prepare() {
  QQuickStyle::setStyle("Basic");
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void registerTypes(QQmlApplicationEngine& engine) {
  static const bool once = [] {
    qml_register_types_Vandrel();
    return true;
  }();
  (void)once;
  engine.addImportPath("qrc:/qt/qml");
}

std::unique_ptr<PanelWindow> build(QQmlApplicationEngine& engine, PanelState& state, AppModel& model, Clock& clock,
                                   std::function<void(const std::string&)> log) {
  registerTypes(engine);
  auto panel = std::make_unique<NotchPanel>(clock, log);
  QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Vandrel/PanelRoot.qml"));
  QObject* made = component.createWithInitialProperties({{"panelState", QVariant::fromValue<QObject*>(&state)},
                                                         {"appModel", QVariant::fromValue<QObject*>(&model)}});
  auto* root = qobject_cast<QQuickItem*>(made);
  if (!root) {
    if (log) log("panel view: " + component.errorString().toStdString());
    delete made;
    return nullptr;
  }
  // The window owns its view tree.
  root->setParent(panel.get());
  root->setParentItem(panel->contentItem());
  root->setSize(panel->size());
  return panel;
}

}  // namespace vd::PanelShell
