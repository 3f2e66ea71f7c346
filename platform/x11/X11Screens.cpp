#include "platform/x11/X11Screens.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

namespace vd {
namespace {

xcb_connection_t* qtConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

ScreenRect rect(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

}  // namespace

X11Screens::X11Screens() {
  if (!qGuiApp) return;
  // Qt reports a change of the layout through several signals in a row;
  // one queued call tells the subscribers once the layout is settled.
  auto tell = [this] { QMetaObject::invokeMethod(&context_, [this] { changed_(); }, Qt::QueuedConnection); };
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, &context_, [this, tell](QScreen* s) {
    watch(s);
    tell();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, &context_, tell);
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &context_, tell);
  for (QScreen* s : QGuiApplication::screens()) watch(s);
}

X11Screens::~X11Screens() = default;

void X11Screens::watch(QScreen* s) {
  auto tell = [this] { QMetaObject::invokeMethod(&context_, [this] { changed_(); }, Qt::QueuedConnection); };
  QObject::connect(s, &QScreen::geometryChanged, &context_, tell);
  QObject::connect(s, &QScreen::availableGeometryChanged, &context_, tell);
}

std::vector<ScreenInfo> X11Screens::screens() {
  std::vector<ScreenInfo> out;
  if (!qGuiApp) return out;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* s : QGuiApplication::screens()) {
    // Qt keeps a placeholder screen of no size while no monitor is
    // connected; there is nothing to place on it.
    if (s->geometry().isEmpty()) continue;
    ScreenInfo info;
    info.name = s->name().toStdString();
    info.frame = rect(s->geometry());
    info.visible = rect(s->availableGeometry());
    info.main = s == primary;
    out.push_back(std::move(info));
  }
  return out;
}

std::optional<ScreenPoint> X11Screens::pointer() {
  xcb_connection_t* c = qtConnection();
  if (!c || xcb_connection_has_error(c)) return std::nullopt;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return std::nullopt;
  auto* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
  if (!r) return std::nullopt;
  const ScreenPoint p{double(r->root_x), double(r->root_y)};
  const bool same = r->same_screen;
  std::free(r);
  if (!same) return std::nullopt;
  return p;
}

}  // namespace vd
