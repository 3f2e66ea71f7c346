// Every view of the module compiles and finds its types: a view that fails
// to load leaves the panel without its content.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QQmlApplicationEngine>
#include <QQmlComponent>

#include "app/panel/PanelShell.h"

namespace vd {
namespace {

TEST(BrowserViews, EveryFileOfTheModuleLoads) {
  QQmlApplicationEngine engine;
  PanelShell::registerTypes(engine);
  int seen = 0;
  QDirIterator files(":/qt/qml/Vandrel", {"*.qml"});
  while (files.hasNext()) {
    const QString f = files.next();
    QQmlComponent c(&engine, QUrl("qrc" + f));
    EXPECT_FALSE(c.isError()) << c.errorString().toStdString();
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace vd
