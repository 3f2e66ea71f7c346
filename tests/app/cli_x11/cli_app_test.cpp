// The command-line tool against the real vandrel on the test desktop: the
// switch in the settings file, every command, the clipboard a copy leaves,
// the panel an open maps.
#include <gtest/gtest.h>

#include <QProcess>

#include <fstream>

#include "e2e/Desktop.h"

namespace vd {
namespace {

using test::spinFor;
using test::Vandrel;

const QString kTool = QStringLiteral(VD_BINARY_DIR "/tools/vandrel-cli");

struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

ToolRun tool(Vandrel& app, const QStringList& args) {
  QProcess p;
  p.setProcessEnvironment(app.env());
  p.start(kTool, args);
  ToolRun r;
  if (!p.waitForStarted(5000)) return r;
  p.closeWriteChannel();
  if (!spinFor([&] { return p.state() == QProcess::NotRunning; }, 15000)) {
    p.kill();
    p.waitForFinished(2000);
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

void switchOn(Vandrel& app, bool on) {
  const auto folder = std::filesystem::path(app.env().value("XDG_CONFIG_HOME").toStdString()) / "vandrel";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "settings.json") << (on ? "{\"cliEnabled\": true}" : "{}");
}

TEST(VandrelCli, EveryCommandAgainstTheRunningApp) {
  Vandrel app;
  switchOn(app, true);
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(spinFor([&] { return std::filesystem::exists(app.data() / "cli.sock"); }));

  const QByteArray text = QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80");
  ToolRun r = tool(app, {"add", QString::fromUtf8(text)});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QByteArray id = r.out.trimmed();
  EXPECT_GT(id.toLongLong(), 0);

  r = tool(app, {"list"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.contains(text)) << r.out.toStdString();
  EXPECT_TRUE(r.out.startsWith(" ID  KIND") || r.out.startsWith("ID  KIND")) << r.out.toStdString();

  r = tool(app, {"get", QString::fromLatin1(id)});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, text) << "byte for byte";

  r = tool(app, {"status"});
  EXPECT_EQ(r.out, "1 clip, saving on\n");

  r = tool(app, {"copy", QString::fromLatin1(id)});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(spinFor([&] { return test::xclipPaste().value_or("") == text; }));
  test::settle(800);  // the watcher's poll and settle: the copy is not recorded
  EXPECT_EQ(tool(app, {"status"}).out, "1 clip, saving on\n");

  EXPECT_FALSE(test::panelWindow().viewable);
  r = tool(app, {"open"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(spinFor([] { return test::panelWindow().viewable; }));
}

TEST(VandrelCli, SwitchedOffItSaysHowToSwitchItOn) {
  Vandrel app;
  switchOn(app, false);
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(spinFor([&] { return std::filesystem::exists(app.data() / "cli.sock"); }));
  const ToolRun r = tool(app, {"status"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "The command-line tool is off. Turn it on in Vandrel > Settings > Privacy.\n");
}

}  // namespace
}  // namespace vd
