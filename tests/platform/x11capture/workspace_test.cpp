// The front application from the window manager, our own identity and the
// activation notifications.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/x11/X11Workspace.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::spinFor;
using test::TestWindow;

bool frontIs(X11Workspace& ws, const std::string& id) {
  return spinFor([&] {
    auto f = ws.frontmostApplication();
    return f && f->bundleID == id;
  });
}

TEST(X11Workspace, FrontApplicationByWindowClassOrDesktopEntry) {
  // A desktop entry claims windows of class ProbeClass.
  const QString apps = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("applications");
  ASSERT_TRUE(QDir().mkpath(apps));
  QFile entry(apps + "/org.example.Named.desktop");
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  entry.write("[Desktop Entry]\nType=Application\nName=Probe Named\nExec=true\nStartupWMClass=ProbeClass\n");
  entry.close();

  X11Workspace ws;
  ASSERT_TRUE(ws.available());
  std::vector<std::optional<RunningApp>> seen;
  ws.setActivationHandler([&](const std::optional<RunningApp>& app) { seen.push_back(app); });

  TestWindow plain("org.example.Probe");
  ASSERT_TRUE(plain.activate());
  ASSERT_TRUE(frontIs(ws, "org.example.Probe"));
  auto front = ws.frontmostApplication();
  EXPECT_EQ(front->name, "org.example.Probe");
  EXPECT_EQ(front->pid, plain.pid());
  EXPECT_TRUE(spinFor([&] { return !seen.empty() && seen.back() == front; }));

  TestWindow named("ProbeClass");
  ASSERT_TRUE(named.activate());
  ASSERT_TRUE(frontIs(ws, "org.example.Named"));
  EXPECT_EQ(ws.frontmostApplication()->name, "Probe Named");
  EXPECT_TRUE(spinFor([&] { return !seen.empty() && seen.back()->bundleID == "org.example.Named"; }));
  entry.remove();
}

TEST(X11Workspace, StartupWMClassNamesEitherHalfOfTheWindowClassInAnyCase) {
  struct Case {
    const char* instance;
    const char* cls;
    const char* entryId;
    const char* startupWMClass;
  };
  const Case cases[] = {
      {"keepassxc", "KeePassXC", "org.keepassxc.KeePassXC", "keepassxc"},  // the instance, as KeePassXC has it
      {"probe-tool", "ProbeTool", "org.example.Tool", "PROBETOOL"},         // the class, in another case
  };
  const QString apps = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("applications");
  ASSERT_TRUE(QDir().mkpath(apps));
  std::vector<std::unique_ptr<QFile>> entries;
  for (const Case& c : cases) {
    auto& f = entries.emplace_back(std::make_unique<QFile>(apps + "/" + c.entryId + ".desktop"));
    ASSERT_TRUE(f->open(QIODevice::WriteOnly));
    f->write(QByteArray("[Desktop Entry]\nType=Application\nName=Entry of ") + c.cls +
             "\nExec=true\nStartupWMClass=" + c.startupWMClass + "\n");
    f->close();
  }
  for (const Case& c : cases) {
    X11Workspace ws;
    TestWindow window(c.cls, c.instance);
    ASSERT_TRUE(window.activate()) << c.cls;
    EXPECT_TRUE(frontIs(ws, c.entryId)) << c.cls;
    EXPECT_EQ(ws.frontmostApplication()->name, std::string("Entry of ") + c.cls);
  }
  for (auto& f : entries) f->remove();
}

TEST(X11Workspace, OurOwnWindowIsUs) {
  X11Workspace ws;
  QWindow window;
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(spinFor([&] { return window.isExposed(); }));
  ASSERT_TRUE(test::run("xdotool", {"windowactivate", "--sync", QString::number(window.winId())}));
  ASSERT_TRUE(frontIs(ws, "com.vandrel.app"));
  EXPECT_EQ(ws.frontmostApplication()->name, "Vandrel");
}

TEST(X11Workspace, TellsWhenTheVirtualDesktopChanges) {
  X11Workspace ws;
  int changes = 0;
  ws.setSpaceChangeHandler([&] { ++changes; });
  ASSERT_TRUE(test::run("xdotool", {"set_desktop", "1"}));
  EXPECT_TRUE(spinFor([&] { return changes > 0; }));
  test::run("xdotool", {"set_desktop", "0"});
}

TEST(X11Workspace, OpensOnlyWhatIsAUrl) {
  X11Workspace ws;
  EXPECT_FALSE(ws.openURL(""));
  EXPECT_FALSE(ws.openURL("not a url"));
}

}  // namespace
}  // namespace vd
