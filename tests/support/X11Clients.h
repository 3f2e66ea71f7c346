#pragma once
// Other X clients for the desktop tests: xclip, xdotool, a clipboard owner
// that can stall, vanish or lie (tools/clip-owner) and a window with a
// chosen WM_CLASS (tools/test-window). Every wait is bounded and keeps our
// own event loop turning, since the other client may be asking us for
// clipboard data meanwhile.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vd::test {

// Turns the event loop until `done` holds or `ms` have passed.
template <class F>
bool spinFor(F done, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs a program to its end, feeding it `input`; its standard output, or
// nothing when it failed or took longer than `ms`.
inline std::optional<QByteArray> run(const QString& program, const QStringList& args,
                                     const QByteArray& input = {}, int ms = 10000) {
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(program, args);
  if (!p.waitForStarted(5000)) return std::nullopt;
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  const bool done = spinFor([&] { return p.state() == QProcess::NotRunning; }, ms);
  if (!done) {
    p.kill();
    p.waitForFinished(2000);
    return std::nullopt;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return p.readAllStandardOutput();
}

inline bool xdotool(const QStringList& args) { return run("xdotool", args).has_value(); }

// The window owning CLIPBOARD, asked over a connection of its own;
// XCB_NONE when there is no owner or no display.
inline xcb_window_t clipboardOwner() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_window_t owner = XCB_NONE;
  if (!xcb_connection_has_error(c)) {
    static const char name[] = "CLIPBOARD";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (atom) {
      auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
      if (r) owner = r->owner;
      std::free(r);
    }
    std::free(atom);
  }
  xcb_disconnect(c);
  return owner;
}

// xclip takes the CLIPBOARD selection with `data` under one target and
// serves it from the background until another owner takes over. Its
// parent exits before the background child has sent the claim, so this
// waits until the clipboard has a new owner.
inline bool xclipCopy(const QByteArray& data, const QString& target = {}) {
  QStringList args{"-selection", "clipboard", "-i"};
  if (!target.isEmpty()) args << "-t" << target;
  const xcb_window_t before = clipboardOwner();
  if (!run("xclip", args, data)) return false;
  return spinFor([&] {
    const xcb_window_t now = clipboardOwner();
    return now != XCB_NONE && now != before;
  });
}

inline std::optional<QByteArray> xclipPaste(const QString& target = {}) {
  QStringList args{"-selection", "clipboard", "-o"};
  if (!target.isEmpty()) args << "-t" << target;
  return run("xclip", args);
}

// A helper program that prints "READY..." once it is set up and runs until
// its standard input closes.
class Helper {
 public:
  Helper(const QString& program, const QStringList& args) {
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(program, args);
    spinFor([&] { return proc_.canReadLine() || proc_.state() == QProcess::NotRunning; }, 5000);
    if (proc_.canReadLine()) {
      const QByteArray line = proc_.readLine().trimmed();
      if (line.startsWith("READY")) ready_ = line.mid(5).trimmed();
      ok_ = line.startsWith("READY");
    }
  }
  ~Helper() {
    proc_.closeWriteChannel();
    if (!proc_.waitForFinished(2000)) {
      proc_.kill();
      proc_.waitForFinished(2000);
    }
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  bool ok() const { return ok_; }
  const QByteArray& detail() const { return ready_; }
  bool running() const { return proc_.state() != QProcess::NotRunning; }
  qint64 pid() const { return proc_.processId(); }

 protected:
  QProcess proc_;
  bool ok_ = false;
  QByteArray ready_;
};

// vd-clip-owner: `offers` are target/value pairs; a value starting with "@"
// names a file. Flags: "--silent", "--vanish", "--chunk", "N".
class ClipOwner : public Helper {
 public:
  explicit ClipOwner(const QStringList& argsAndOffers)
      : Helper(QStringLiteral(VD_BINARY_DIR "/tools/vd-clip-owner"), argsAndOffers) {}
};

// vd-test-window: a mapped top-level window with WM_CLASS (`instance`,
// `cls`); the instance is the class when not given.
class TestWindow : public Helper {
 public:
  explicit TestWindow(const QString& cls, const QString& instance = {})
      : Helper(QStringLiteral(VD_BINARY_DIR "/tools/vd-test-window"),
               instance.isEmpty() ? QStringList{cls} : QStringList{cls, instance}) {}
  QString id() const { return QString::fromLatin1(detail()); }

  // Activates it through the window manager.
  bool activate() {
    return ok() && run("xdotool", {"windowactivate", "--sync", id()}, {}, 10000).has_value();
  }
};

// Another client of the display, doing to it what other programs do.
// Each call returns once the server has done it.
class OtherClient {
 public:
  OtherClient() : c_(xcb_connect(nullptr, nullptr)) {}
  ~OtherClient() { xcb_disconnect(c_); }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  // The whole keyboard, held until released.
  bool grabKeyboard() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    auto* r = xcb_grab_keyboard_reply(
        c_, xcb_grab_keyboard(c_, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    return ok;
  }
  void releaseKeyboard() {
    xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    sync();
  }
  void unmap(xcb_window_t w) {
    xcb_unmap_window(c_, w);
    sync();
  }
  // A focus-out event as the server sends it, sent to `w` for it to read.
  void focusOut(xcb_window_t w, std::uint8_t mode, std::uint8_t detail) {
    xcb_focus_out_event_t e;
    std::memset(&e, 0, sizeof e);
    e.response_type = XCB_FOCUS_OUT;
    e.event = w;
    e.mode = mode;
    e.detail = detail;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&e));
    sync();
  }

 private:
  // A round trip: the server has done everything sent before it.
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
  xcb_connection_t* c_;
};

}  // namespace vd::test
