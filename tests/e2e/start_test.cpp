// The start command as a new user runs it on a machine without a display:
// a virtual desktop of its own, a display to look at, and nothing left once
// Ctrl+C has stopped it.
#include <signal.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>

#include "support/X11Clients.h"

namespace vd {
namespace {

// Processes whose environment names the display.
int processesOn(const QString& display) {
  int n = 0;
  const std::string needle = "DISPLAY=" + display.toStdString() + '\0';
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "environ", std::ios::binary);
    if (!in) continue;
    const std::string env((std::istreambuf_iterator<char>(in)), {});
    if (("\0" + env).find(std::string("\0", 1) + needle) != std::string::npos) ++n;
  }
  return n;
}

TEST(StartCommand, WithoutADisplayItRunsOnAVirtualDesktopUntilCtrlC) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"DISPLAY", "VD_DESKTOP_INNER", "DBUS_SESSION_BUS_ADDRESS", "VD_KEYRING_PASSWORD"})
    env.remove(v);
  // The test has built everything already.
  env.insert("VD_START_NO_BUILD", "1");
  QProcess start;
  start.setProcessEnvironment(env);
  start.setProcessChannelMode(QProcess::MergedChannels);
  // A session of its own, so that the Ctrl+C below reaches it as a
  // terminal's would: the whole foreground process group.
  start.start("setsid", {QStringLiteral(VD_SOURCE_DIR "/scripts/start.sh")});
  ASSERT_TRUE(start.waitForStarted(5000));
  QByteArray out;
  ASSERT_TRUE(test::spinFor([&] {
    out += start.readAll();
    return out.contains("Press Ctrl+C") || start.state() == QProcess::NotRunning;
  }, 60000)) << out.toStdString();
  ASSERT_TRUE(out.contains("DISPLAY is not set")) << out.toStdString();
  const auto m = QRegularExpression("virtual display (:[0-9]+)").match(QString::fromUtf8(out));
  ASSERT_TRUE(m.hasMatch()) << out.toStdString();
  const QString display = m.captured(1);

  // Looked at as the message says.
  const QString png = QStringLiteral(VD_BINARY_DIR "/e2e-start-command.png");
  QProcess shot;
  QProcessEnvironment shotEnv = QProcessEnvironment::systemEnvironment();
  shotEnv.insert("DISPLAY", display);
  shot.setProcessEnvironment(shotEnv);
  shot.start(QStringLiteral(VD_BINARY_DIR "/tools/vd-screenshot"), {png});
  ASSERT_TRUE(shot.waitForFinished(10000));
  EXPECT_EQ(shot.exitCode(), 0);
  EXPECT_FALSE(QImage(png).isNull());
  EXPECT_GT(processesOn(display), 0);

  ::kill(-pid_t(start.processId()), SIGINT);
  ASSERT_TRUE(test::spinFor([&] { return start.state() == QProcess::NotRunning; }, 20000));
  out += start.readAll();
  EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(start.exitCode(), 0) << out.toStdString();
  // No X server, bus, keyring or Vandrel left behind.
  EXPECT_TRUE(test::spinFor([&] { return processesOn(display) == 0; }, 5000));
  EXPECT_FALSE(QFile::exists("/tmp/.X11-unix/X" + display.mid(1)));
}

}  // namespace
}  // namespace vd
