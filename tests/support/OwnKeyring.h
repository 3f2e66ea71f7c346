#pragma once

// A gnome-keyring of the test's own on a private D-Bus of its own, its
// login keyring unlocked, which the test may freeze, thaw or kill without
// touching the session's. From the moment it is made this process (and
// what it starts) talks to that bus: make it before anything here touches
// the session bus, and only in a program that runs one test per process.

#include <signal.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/X11Clients.h"

namespace vd::test {

class OwnKeyring {
 public:
  explicit OwnKeyring(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "run");
    ::chmod((folder / "run").c_str(), 0700);
    const auto config = folder / "bus.conf";
    // No service folders: nothing is started on demand, so a killed daemon
    // stays gone.
    std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    bus_.start("dbus-daemon", {"--config-file=" + QString::fromStdString(config.string()), "--nofork",
                               "--print-address=1"});
    if (!bus_.waitForStarted(5000)) return;
    if (!spinFor([&] { return bus_.canReadLine(); }, 10000)) return;
    const QByteArray address = bus_.readLine().trimmed();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString((folder / "home").string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((folder / "data").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder / "run").string()));
    daemon_.setProcessEnvironment(env);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!daemon_.waitForStarted(5000)) return;
    // Not empty: with an empty password no login keyring is made.
    daemon_.write(password());
    daemon_.closeWriteChannel();
    up_ = spinFor([] { return named(); }, 10000);
  }
  ~OwnKeyring() {
    end(daemon_);
    end(bus_);
  }
  OwnKeyring(const OwnKeyring&) = delete;
  OwnKeyring& operator=(const OwnKeyring&) = delete;

  bool up() const { return up_; }
  void freeze() { ::kill(pid_t(daemon_.processId()), SIGSTOP); }
  void thaw() { ::kill(pid_t(daemon_.processId()), SIGCONT); }
  // Gone for good: nothing on the bus starts another.
  bool kill() {
    end(daemon_);
    return spinFor([] { return !named(); }, 10000);
  }

  static QByteArray password() {
    const char* p = std::getenv("VD_KEYRING_PASSWORD");
    return p && *p ? QByteArray(p) : QByteArray("vandrel-test");
  }

 private:
  // Whether the secrets service has an owner on the bus.
  static bool named() {
    const auto out = run("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                       "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                       "string:org.freedesktop.secrets"});
    return out && out->contains("boolean true");
  }
  static void end(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    ::kill(pid_t(p.processId()), SIGCONT);
    p.kill();
    p.waitForFinished(5000);
  }

  QProcess bus_, daemon_;
  bool up_ = false;
};

}  // namespace vd::test
