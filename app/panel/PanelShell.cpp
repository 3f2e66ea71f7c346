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
  QString why;
  QQuickItem* root = createRoot(engine, rootUrl,
                                {{"panelState", QVariant::fromValue<QObject*>(&state)},
                                 {"appModel", QVariant::fromValue<QObject*>(&model)}},
                                why);
  if (!root) {
    if (log) log("panel view: " + why.trimmed().toStdString());
    return nullptr;
  }
  auto panel = std::make_unique<NotchPanel>(clock, log);
  adopt(*panel, root);
  return panel;
}

QQuickItem* createRoot(QQmlApplicationEngine& engine, const QUrl& url, const QVariantMap& properties, QString& why) {
  QQmlComponent component(&engine, url, QQmlComponent::PreferSynchronous);
  // A component that failed to compile must not be asked to create: Qt
  // 6.4 checks its required properties before its status and crashes.
  if (component.isLoading()) {
    why = url.toString() + " is still loading";
    return nullptr;
  }
  if (!component.isReady()) {
    why = component.errorString();
    return nullptr;
  }
  QObject* made = component.createWithInitialProperties(properties);
  auto* root = qobject_cast<QQuickItem*>(made);
  if (!root) {
    delete made;
    why = component.isError() ? component.errorString() : url.toString() + " is not an Item";
  }
  return root;
}

void adopt(QQuickWindow& window, QQuickItem* root) {
  // The appearance preference follows the settings, for a root that has one.
  if (root->property("appearance").isValid()) {
    Settings& settings = Settings::shared();
    root->setProperty("appearance", settings.appearance());
    QObject::connect(&settings, &Settings::appearanceChanged, root,
                     [root, &settings] { root->setProperty("appearance", settings.appearance()); });
  }
  root->setParent(&window);
  root->setParentItem(window.contentItem());
  root->setSize(window.size());
}

}  // namespace vd::PanelShell
