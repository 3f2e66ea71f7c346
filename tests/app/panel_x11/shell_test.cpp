// The panel's window built from QML on the real display: the module's root
// view, and roots that cannot be made, which leave no window and a log line
// instead of a crash.
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>

#include <fstream>

#include "app/model/ModelFakes.h"
#include "app/panel/NotchPanel.h"
#include "app/panel/PanelShell.h"
#include "app/panel/PanelState.h"
#include "support/TempDir.h"

namespace vd {
namespace {

struct Shell {
  test::ModelRig rig;
  PanelState state;
  QQmlApplicationEngine engine;
  std::vector<std::string> lines;

  Shell() { PanelShell::prepare(); }
  std::unique_ptr<PanelWindow> build(const QUrl& root = PanelShell::kRoot) {
    return PanelShell::build(engine, state, *rig.model, rig.clock,
                             [this](const std::string& l) { lines.push_back(l); }, root);
  }
};

TEST(PanelShell, TheModuleRootFillsTheWindow) {
  Shell s;
  auto window = s.build();
  ASSERT_NE(window, nullptr) << (s.lines.empty() ? "" : s.lines.front());
  auto* quick = dynamic_cast<NotchPanel*>(window.get());
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->title(), "Vandrel");
  const auto kids = quick->contentItem()->childItems();
  ASSERT_EQ(kids.size(), 1);
  EXPECT_EQ(kids.front()->size(), QSizeF(1184, 632));
  EXPECT_NE(kids.front()->findChild<QQuickItem*>("surface"), nullptr);
  EXPECT_TRUE(s.lines.empty());
}

TEST(PanelShell, ARootThatCannotBeMadeIsLoggedAndLeavesNoWindow) {
  const test::TempDir dir;
  struct Case {
    const char* what;
    const char* qml;  // nullptr: no file at all
    const char* logged;
  };
  const Case cases[] = {
      {"cut short", "import QtQuick\nItem {\n", "Expected token"},
      {"an unknown type", "import QtQuick\nNoSuchThing {}\n", "NoSuchThing"},
      {"a missing module", "import No.Such.Module\nItem {}\n", "No.Such.Module"},
      {"not an item",
       "import QtQuick\nQtObject { required property QtObject panelState; required property QtObject appModel }\n",
       "is not an Item"},
      {"a required property nobody sets",
       "import QtQuick\nItem { required property QtObject panelState; required property QtObject appModel;"
       " required property int other }\n",
       "other"},
      {"no file", nullptr, "No such file"},
  };
  for (const Case& c : cases) {
    const auto file = dir.path() / (std::string(c.what) + ".qml");
    if (c.qml) std::ofstream(file) << c.qml;
    Shell s;
    auto window = s.build(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    EXPECT_EQ(window, nullptr) << c.what;
    ASSERT_EQ(s.lines.size(), 1u) << c.what;
    EXPECT_EQ(s.lines[0].rfind("panel view: ", 0), 0u) << c.what << ": " << s.lines[0];
    EXPECT_NE(s.lines[0].find(c.logged), std::string::npos) << c.what << ": " << s.lines[0];
  }
}

}  // namespace
}  // namespace vd
