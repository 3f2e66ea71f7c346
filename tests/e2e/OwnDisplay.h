#pragma once
// An X server of the test's own beside the session's: an Xvfb of a chosen
// size, with or without a window manager, that $DISPLAY names while the
// object lives, so the programs the test starts and its own X helpers use
// it. The session (D-Bus, keyring) stays the same.
#include <xcb/xcb.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/X11Clients.h"

namespace vd::test {

class OwnDisplay {
 public:
  explicit OwnDisplay(const QString& size, bool windowManager = true, const QStringList& extra = {}) {
    const char* was = std::getenv("DISPLAY");
    if (was) before_ = was;
    xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_.start("Xvfb", QStringList{"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"} + extra);
    if (!spinFor([&] { return xvfb_.canReadLine() || xvfb_.state() == QProcess::NotRunning; }, 10000)) return;
    bool number = false;
    const int n = xvfb_.readLine().trimmed().toInt(&number);
    if (!number) return;
    name_ = QStringLiteral(":%1").arg(n);
    // A server whose last client leaves resets and forgets its monitors.
    keep_ = xcb_connect(name_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(keep_)) return;
    ::setenv("DISPLAY", name_.toLatin1().constData(), 1);
    if (windowManager) {
      wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      wm_.setStandardOutputFile(QProcess::nullDevice());
      wm_.start("openbox", {});
      if (!spinFor([] {
            auto r = run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            return r && r->contains("window id");
          }, 10000))
        return;
    }
    ok_ = true;
  }
  ~OwnDisplay() {
    for (QProcess* p : {&wm_, &xvfb_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill();
      p->waitForFinished(2000);
    }
    if (keep_) xcb_disconnect(keep_);
    if (before_.isEmpty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", before_.constData(), 1);
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  bool ok() const { return ok_; }
  const QString& name() const { return name_; }
  // A connection that lives as long as the server does.
  xcb_connection_t* connection() const { return keep_; }

  // The monitors RandR reports, as `xrandr --listmonitors` counts them.
  static int monitors() {
    auto r = run("xrandr", {"--listmonitors"});
    if (!r || !r->startsWith("Monitors: ")) return -1;
    return r->mid(10, r->indexOf('\n') - 10).trimmed().toInt();
  }

 private:
  QProcess xvfb_, wm_;
  QByteArray before_;
  QString name_;
  xcb_connection_t* keep_ = nullptr;
  bool ok_ = false;
};

// A dock along the top of [x, x + width) that reserves `height` pixels from
// the window manager's work area, made over `c`.
class TopDock {
 public:
  TopDock(xcb_connection_t* c, int x, int width, int height) : c_(c) {
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    w_ = xcb_generate_id(c);
    const std::uint32_t values[] = {s->black_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w_, s->root, std::int16_t(x), 0, std::uint16_t(width),
                      std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE"), dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w_, type, XCB_ATOM_ATOM, 32, 1, &dock);
    const std::uint32_t strut[4] = {0, 0, std::uint32_t(height), 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w_, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    const std::uint32_t partial[12] = {0, 0, std::uint32_t(height), 0, 0, 0, 0, 0,
                                       std::uint32_t(x), std::uint32_t(x + width - 1), 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w_, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        partial);
    xcb_map_window(c, w_);
    xcb_flush(c);
  }
  ~TopDock() {
    xcb_destroy_window(c_, w_);
    xcb_flush(c_);
  }
  TopDock(const TopDock&) = delete;
  TopDock& operator=(const TopDock&) = delete;

 private:
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
  }
  xcb_connection_t* c_;
  xcb_window_t w_ = 0;
};

// The top of the window manager's work area on the first desktop; -1 while
// there is none.
inline int workAreaTop() {
  auto r = run("xprop", {"-root", "_NET_WORKAREA"});
  if (!r || !r->contains(" = ")) return -1;
  const QList<QByteArray> parts = r->mid(r->indexOf(" = ") + 3).split(',');
  return parts.size() >= 2 ? parts[1].trimmed().toInt() : -1;
}

}  // namespace vd::test
