// The notch panel's pop-up: the post-copy card with its countdown and its
// exits, and the QR result's buttons.
#include <algorithm>

#include "app/panel/PanelController.h"
#include "core/panel/QRPayload.h"
#include "core/panel/SpringCurve.h"
#include "platform/DisplayPrefs.h"
#include "platform/Pasteboard.h"

namespace vd {
namespace {

constexpr SpringCurve kCardSpring{0.3, 0.78};
constexpr SpringCurve kSwipeSpring{0.4, 0.88};

qreal cardSpringStep(qreal p) { return kCardSpring.progress(p); }
qreal swipeSpringStep(qreal p) { return kSwipeSpring.progress(p); }

QEasingCurve curve(QEasingCurve::EasingFunction f) {
  QEasingCurve c;
  c.setCustomType(f);
  return c;
}

constexpr const char* kPlainText = "public.utf8-plain-text";

}  // namespace

ScreenSize PanelController::popupCardSize() const {
  const NotchGeometry& g = state_.geo();
  return {560, g.notchWidth > 0 ? std::max(112.0, g.bandHeight + 70) : 104};
}

ScreenSize PanelController::qrCardSize() const {
  const NotchGeometry& g = state_.geo();
  return {560, std::max(162.0, (g.notchWidth > 0 ? g.bandHeight : 0) + 124)};
}

void PanelController::connectPopupViews() {
  connect(&state_, &PanelState::popupHoverAsked, this, &PanelController::popupHover);
  connect(&state_, &PanelState::dismissPopupAsked, this, &PanelController::dismissPopup);
  connect(&state_, &PanelState::qrActAsked, this, &PanelController::qrAct);
}

void PanelController::popup(const ClipRecord& clip) {
  if (!panel_) return;
  // A copy does not disturb the open panel, nor a QR result waiting for
  // the user: the card would cut it short and arm a second dismisser.
  if (state_.mode() == PanelMode::open || state_.qr()) return;
  resetExit();
  state_.setPopupClip(clip);
  if (state_.mode() == PanelMode::closed && !showAtNotch()) return;
  state_.setMode(PanelMode::popup);
  animate(popupCardSize(), curve(cardSpringStep), kCardSpring.duration());
  popupSchedule_.show(deps_.clock.now());
  startPopupClock();
  log("popup: shown, hides after 2.0 s");
}

void PanelController::startPopupClock() {
  if (!popupTick_) {
    std::weak_ptr<bool> alive = alive_;
    popupTick_ = deps_.clock.every(kPopupClock, 0, [this, alive] {
      if (alive.lock()) popupClockTick();
    });
  }
  popupDismisser().start();
}

void PanelController::stopPopupClock() {
  if (popupTick_) {
    deps_.clock.cancel(popupTick_);
    popupTick_ = 0;
  }
  if (popupDismisser_) popupDismisser_->stop();
  popupSchedule_.dismiss();
}

void PanelController::popupClockTick() {
  if (state_.mode() != PanelMode::popup) {
    stopPopupClock();
    return;
  }
  if (state_.qr()) return;
  if (!popupSchedule_.isExpired(deps_.clock.now())) return;
  log("popup: time is up, closing");
  close(true);
}

void PanelController::popupHover(bool inside) {
  if (state_.mode() != PanelMode::popup || state_.exit() != PanelState::PopupExit::none) return;
  popupSchedule_.hover(inside, deps_.clock.now());
  log(inside ? "popup: pointer on" : "popup: pointer left");
}

void PanelController::dismissPopup() {
  if (state_.mode() != PanelMode::popup || state_.qr()) return;
  log("popup: dismissed by click");
  close(true);
}

void PanelController::exitPopup() {
  const int token = ++exitToken_;
  std::weak_ptr<bool> alive = alive_;
  if (reduceMotion()) {
    state_.setExit(PanelState::PopupExit::fade);
    const Date start = deps_.clock.now();
    if (fadeTimer_) deps_.clock.cancel(fadeTimer_);
    fadeTimer_ = deps_.clock.every(kFrame, 0, [this, alive, token, start] {
      if (!alive.lock()) return;
      // A newer card or an opening took over: this fade is over.
      if (token != exitToken_) {
        deps_.clock.cancel(fadeTimer_);
        fadeTimer_ = 0;
        return;
      }
      const double t = (deps_.clock.now() - start) / kFadeExit;
      if (t < 1) {
        panel_->setAlpha(1 - t);
        return;
      }
      deps_.clock.cancel(fadeTimer_);
      fadeTimer_ = 0;
      panel_->setAlpha(0);
      endExit(token);
    });
    return;
  }
  state_.setExit(PanelState::PopupExit::swipe);
  animate(notchSize(), curve(swipeSpringStep), kSwipeSpring.duration());
  pending_.push_back(deps_.clock.after(kSwipeExit, [this, alive, token] {
    if (alive.lock()) endExit(token);
  }));
}

void PanelController::endExit(int token) {
  if (token != exitToken_ || state_.exit() == PanelState::PopupExit::none) return;
  stopAnimation();
  panel_->orderOut();
  panel_->setAlpha(1);
  state_.setMode(PanelMode::closed);
  state_.setExit(PanelState::PopupExit::none);
  setSize(notchSize());
  log("popup: gone");
}

void PanelController::qrAct(bool open) {
  if (!state_.qr()) return;
  const std::string payload = *state_.qr();
  close(true);
  // Checked here, on the very text handed over: only the user's click
  // opens, and only a web or mail link.
  if (open) {
    if (const auto url = QRPayload::openable(payload)) {
      if (!deps_.workspace.openURL(*url)) log("popup: the desktop opened nothing for the QR link");
      return;
    }
  }
  // Without our marker and not as our own write, so the watcher captures
  // it like any copy.
  if (deps_.pasteboard) deps_.pasteboard->writeAsCopy({{{kPlainText, Bytes(payload.begin(), payload.end())}}});
}

PanelDismisser& PanelController::popupDismisser() {
  if (!popupDismisser_) {
    PanelDismisser::Deps d{deps_.monitors, deps_.workspace, deps_.hotkeys, nullptr, deps_.log};
    popupDismisser_ = std::make_unique<PanelDismisser>(
        std::move(d), PanelRole::popup, "popup", PanelDismisser::EscapeMode::observeElseSwallow,
        [this] { return coveredRects(); }, [this] { close(true); });
  }
  return *popupDismisser_;
}

}  // namespace vd
