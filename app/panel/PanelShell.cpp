#include "app/panel/PanelShell.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "app/kit/AppIconProvider.h"
#include "app/model/AppModel.h"
#include "app/preview/ClipImageProvider.h"
#include "app/panel/NotchPanel.h"
#include "app/panel/PanelState.h"
#include "app/settings/Settings.h"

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
  // Application badges' icons, from the shared cache.
  if (!engine.imageProvider("appicon")) engine.addImageProvider("appicon", new AppIconProvider);
}

std::unique_ptr<PanelWindow> build(QQmlApplicationEngine& engine, PanelState& state, AppModel& model, Clock& clock,
                                   std::function<void(const std::string&)> log, const QUrl& rootUrl) {
  registerTypes(engine);
  if (!engine.imageProvider(ClipImageProvider::kProviderName))
    engine.addImageProvider(ClipImageProvider::kProviderName, new ClipImageProvider(model.sharedImages()));
  auto fail = [&](const QString& why) -> std::unique_ptr<PanelWindow> {
    if (log) log("panel view: " + why.trimmed().toStdString());
    return nullptr;
  };
  QQmlComponent component(&engine, rootUrl, QQmlComponent::PreferSynchronous);
  // A component that failed to compile must not be asked to create: Qt
  // 6.4 checks its required properties before its status and crashes.
  if (component.isLoading()) return fail(rootUrl.toString() + " is still loading");
  if (!component.isReady()) return fail(component.errorString());
  QObject* made = component.createWithInitialProperties({{"panelState", QVariant::fromValue<QObject*>(&state)},
                                                         {"appModel", QVariant::fromValue<QObject*>(&model)}});
  auto* root = qobject_cast<QQuickItem*>(made);
  if (!root) {
    delete made;
    return fail(component.isError() ? component.errorString() : rootUrl.toString() + " is not an Item");
  }
  auto panel = std::make_unique<NotchPanel>(clock, log);
  // The appearance preference follows the settings, for a root that has one.
  if (root->property("appearance").isValid()) {
    Settings& settings = Settings::shared();
    root->setProperty("appearance", settings.appearance());
    QObject::connect(&settings, &Settings::appearanceChanged, root,
                     [root, &settings] { root->setProperty("appearance", settings.appearance()); });
  }
  // The window owns its view tree.
  root->setParent(panel.get());
  root->setParentItem(panel->contentItem());
  root->setSize(panel->size());
  return panel;
}

}  // namespace vd::PanelShell
