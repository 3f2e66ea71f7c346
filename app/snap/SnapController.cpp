#include "app/snap/SnapController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "app/panel/PanelService.h"
#include "app/snap/SnapWindow.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"

namespace vd {
namespace {

constexpr const char* kPlainText = "public.utf8-plain-text";

// Each screen's picture as the overlay paints it, at the screen's ratio.
std::optional<QImage> pictureOf(ScreenCapture& capture, QScreen* screen) {
  const QRect g = screen->geometry();
  const ScreenCapture::Area area =
      SnapController::deviceArea(QRectF(QPointF(0, 0), g.size()), g.topLeft(), screen->devicePixelRatio());
  std::optional<ScreenCapture::Pixels> p = capture.pixels(area);
  if (!p) return std::nullopt;
  auto* owned = new std::vector<std::uint32_t>(std::move(p->argb));
  QImage image(reinterpret_cast<const uchar*>(owned->data()), p->width, p->height, p->width * 4,
               QImage::Format_RGB32, [](void* v) { delete static_cast<std::vector<std::uint32_t>*>(v); }, owned);
  image.setDevicePixelRatio(screen->devicePixelRatio());
  return image;
}

}  // namespace

SnapController::SnapController(Deps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
  pool_.setMaxThreadCount(2);
}

SnapController::~SnapController() {
  end();
  pool_.waitForDone();
}

std::string SnapController::trimmed(const std::string& text) {
  static constexpr const char* kSpace = " \t\n\r\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

ScreenCapture::Area SnapController::deviceArea(const QRectF& s, QPoint origin, double ratio) {
  // Qt keeps a screen's origin in device pixels and scales from there.
  return {origin.x() + int(s.x() * ratio), origin.y() + int(s.y() * ratio), int(s.width() * ratio),
          int(s.height() * ratio)};
}

void SnapController::begin() {
  if (!windows_.empty()) {
    end();
    return;
  }
  if (!deps_.allowed || !deps_.allowed()) {
    deps_.panel.open(PermissionCard::screenRecording());
    return;
  }
  std::vector<QScreen*> screens;
  for (QScreen* s : QGuiApplication::screens())
    if (!s->geometry().isEmpty()) screens.push_back(s);
  // Held before anything shows: when another client has the keyboard or
  // the pointer, nothing starts.
  if (screens.empty() || !grab_.take(0)) {
    grab_.release(keyboardHolder());
    failed();
    return;
  }
  std::vector<QImage> pictures;
  for (QScreen* s : screens) {
    std::optional<QImage> picture = pictureOf(deps_.capture, s);
    if (!picture) {
      grab_.release(keyboardHolder());
      failed();
      return;
    }
    pictures.push_back(std::move(*picture));
  }
  QPointer<SnapController> self(this);
  for (std::size_t i = 0; i < screens.size(); ++i) {
    auto* w = new SnapWindow(screens[i], std::move(pictures[i]));
    w->onDone = [self](const QRectF& r, QScreen* screen) {
      if (self) self->finish(r, screen);
    };
    w->onCancel = [self] {
      if (self) self->end();
    };
    w->show();
    w->raise();
    windows_.push_back(w);
  }
  // The keyboard goes to the overlay under the pointer, where Esc is
  // expected.
  SnapWindow* under = windows_.front();
  const QPoint at = QCursor::pos();
  for (SnapWindow* w : windows_)
    if (w->snapScreen() && w->snapScreen()->geometry().contains(at)) under = w;
  if (!grab_.take(std::uint32_t(under->winId()))) {
    end();
    failed();
  }
}

void SnapController::end() {
  if (windows_.empty()) return;
  // Given back while the overlays still show: an unmapped window would let
  // the keyboard go to whoever asks first.
  grab_.release(keyboardHolder());
  std::vector<SnapWindow*> gone;
  gone.swap(windows_);
  for (SnapWindow* w : gone) {
    w->onDone = nullptr;
    w->onCancel = nullptr;
    w->hide();
    w->deleteLater();
  }
}

void SnapController::finish(const QRectF& selection, QScreen* screen) {
  end();
  if (selection.width() <= kMinSide || selection.height() <= kMinSide) return;
  if (!screen) {
    failed();
    return;
  }
  const ScreenCapture::Area area = deviceArea(selection, screen->geometry().topLeft(), screen->devicePixelRatio());
  ++running_;
  deps_.capture.hideOwn();
  QPointer<SnapController> self(this);
  deps_.clock.after(kRepaintWait, [self, area] {
    if (!self) return;
    std::optional<Bytes> png = self->deps_.capture.capture(area);
    self->deps_.capture.restoreOwn();
    if (!png) {
      --self->running_;
      self->failed();
      return;
    }
    self->recognise(std::move(*png));
  });
}

void SnapController::failed() {
  if (deps_.flash) deps_.flash(kCouldNotRead);
  deps_.panel.open(std::nullopt);
}

void SnapController::recognise(Bytes png) {
  QPointer<SnapController> self(this);
  Recognizer* recognizer = &deps_.recognizer;
  pool_.start([self, recognizer, png = std::move(png)] {
    Recognition found = recognizer->recognise(png);
    QMetaObject::invokeMethod(
        self.data(),
        [self, found = std::move(found)] {
          if (self) self->deliver(found);
        },
        Qt::QueuedConnection);
  });
}

void SnapController::deliver(const Recognition& found) {
  --running_;
  // A QR code wins; its payload is only shown, to be opened or copied from
  // there by the user.
  if (found.qr) {
    deps_.panel.showQR(*found.qr);
    return;
  }
  const std::string text = trimmed(found.text);
  if (text.empty()) {
    if (deps_.flash) deps_.flash(kNoText);
    deps_.panel.open(std::nullopt);
    return;
  }
  // Written as a copy, not as ours, so the watcher's rules decide whether
  // it is kept, as for text copied anywhere else.
  deps_.pasteboard.writeAsCopy({Pasteboard::Item{{kPlainText, bytesOf(text)}}});
}

}  // namespace vd
