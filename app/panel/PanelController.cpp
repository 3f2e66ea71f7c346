#include "app/panel/PanelController.h"

#include <algorithm>

#include "app/ai/AICoordinator.h"
#include "app/model/AppModel.h"
#include "app/model/ClipMenu.h"
#include "app/paste/PasteService.h"
#include "core/panel/PanelPlacement.h"
#include "core/panel/SpringCurve.h"
#include "core/shortcuts/ShortcutText.h"
#include "platform/DisplayPrefs.h"
#include "platform/EventMonitors.h"
#include "platform/Screens.h"

namespace vd {
namespace {

constexpr SpringCurve kPanelSpring{0.34, 0.86};
constexpr SpringCurve kQRSpring{0.3, 0.78};

qreal panelSpringStep(qreal p) { return kPanelSpring.progress(p); }
qreal qrSpringStep(qreal p) { return kQRSpring.progress(p); }

// The platform's standard ease-in and ease-out cubics.
QEasingCurve cubic(QPointF c1, QPointF c2) {
  QEasingCurve c(QEasingCurve::BezierSpline);
  c.addCubicBezierSegment(c1, c2, QPointF(1, 1));
  return c;
}
QEasingCurve easeOut() { return cubic({0, 0}, {0.58, 1}); }
QEasingCurve easeIn() { return cubic({0.42, 0}, {1, 1}); }

// Keysyms of the keys the panel answers.
constexpr std::uint32_t kEscape = 0xff1b, kReturn = 0xff0d, kEnter = 0xff8d, kUp = 0xff52, kDown = 0xff54,
                        kBackSpace = 0xff08, kDelete = 0xffff;

}  // namespace

QEasingCurve PanelController::panelSpring() {
  QEasingCurve c;
  c.setCustomType(panelSpringStep);
  return c;
}
double PanelController::panelSpringSeconds() { return kPanelSpring.duration(); }
QEasingCurve PanelController::qrSpring() {
  QEasingCurve c;
  c.setCustomType(qrSpringStep);
  return c;
}
double PanelController::qrSpringSeconds() { return kQRSpring.duration(); }

PanelController::PanelController(Deps deps, QObject* parent)
    : QObject(parent),
      deps_(std::move(deps)),
      prompt_([this] { return state_.mode() == PanelMode::open; }, deps_.alertsElsewhere) {
  state_.setPrompt(&prompt_);
}

PanelController::~PanelController() {
  *alive_ = false;
  stopAnimation();
  stopPopupClock();
  if (fadeTimer_) deps_.clock.cancel(fadeTimer_);
  popupDismisser_.reset();
  for (Clock::TimerId id : pending_) deps_.clock.cancel(id);
  watches_.clear();
  keyMonitor_.reset();
  windowDismisser_.reset();
}

void PanelController::log(const std::string& line) const {
  if (deps_.log) deps_.log(line);
}

bool PanelController::reduceMotion() const { return deps_.display.reduceMotion(); }

void PanelController::setup() {
  if (panel_ || !deps_.makeWindow) return;
  panel_ = deps_.makeWindow(state_);
  if (!panel_) {
    log("panel: the window could not be built");
    return;
  }
  state_.setSolid(!deps_.display.compositing() || deps_.display.reduceTransparency());
  watchFocusLoss();
  watches_.push_back(deps_.screens.subscribeChange([this] { screensChanged(); }));
  watches_.push_back(deps_.display.subscribeChange([this] {
    log(std::string("panel: compositor ") + (deps_.display.compositing() ? "on" : "off"));
    state_.setSolid(!deps_.display.compositing() || deps_.display.reduceTransparency());
    applySurface();
  }));
  // A screen locker needs the keyboard we hold: the panel goes at once.
  watches_.push_back(deps_.monitors.subscribeScreenSaver([this] {
    if (state_.mode() == PanelMode::closed) return;
    log("panel: closing (screen saver)");
    close(false);
  }));
  connect(&state_, &PanelState::sizeChanged, this, [this] { applySurface(); });
  connectPopupViews();
}

void PanelController::applySurface() {
  if (panel_) panel_->setSurface(state_.size(), deps_.display.compositing());
}

void PanelController::screensChanged() {
  if (state_.mode() == PanelMode::closed) return;
  const ScreenRect was = panel_->frame();
  if (!place()) {
    log("panel: no screen left; closing");
    close(false);
    return;
  }
  // Qt tells one change several times over.
  if (panel_->frame() == was) return;
  const ScreenRect f = state_.geo().screenFrame;
  log("panel: the screens changed; shown on the one at " + std::to_string(int(f.x)) + "," + std::to_string(int(f.y)));
}

void PanelController::toggle() {
  if (state_.mode() != PanelMode::open && deps_.clock.now() - lastOutsideClose_ < kReopenGuard) return;
  if (state_.mode() == PanelMode::open) {
    close(true);
  } else {
    open(std::nullopt);
  }
}

void PanelController::open(std::optional<PermissionCard> card) {
  if (!panel_) return;
  if (state_.mode() == PanelMode::open) {
    if (card && model_) model_->setPermissionCard(card);
    return;
  }
  // The paste target; our own window in front keeps the earlier one.
  const auto front = deps_.workspace.frontmostApplication();
  const bool ours = front && front->bundleID.value_or("") == Workspace::ownBundleID;
  if (!ours) targetApp_ = front;
  if (model_) model_->setRunningApp(targetApp_);

  stopPopupClock();
  resetExit();
  if (state_.mode() == PanelMode::closed && !showAtNotch()) return;
  if (model_) {
    model_->setQuery("");
    model_->setPermissionCard(card);
    model_->setShowPasteAs(false);
    model_->setScope(Scope::recent());
    model_->setFilter(ClipFilter{});
    model_->setSelection(std::nullopt);
    model_->setMulti({});
    model_->reload();
  }
  state_.setMode(PanelMode::open);
  panel_->makeKey();
  installMonitor();
  windowDismisser().start();
  const ScreenSize to = PanelPlacement::openSize(state_.geo());
  if (reduceMotion()) animate(to, easeOut(), kReducedOpen);
  else animate(to, panelSpring(), panelSpringSeconds());
  state_.bumpFocusTick();

  std::weak_ptr<bool> alive = alive_;
  pending_.push_back(deps_.clock.after(kDiagnosticAfter, [this, alive] {
    if (!alive.lock() || !panel_) return;
    const auto front = deps_.workspace.frontmostApplication();
    const bool active = front && front->bundleID.value_or("") == Workspace::ownBundleID;
    log(std::string("panel key=") + (panel_->isKey() ? "true" : "false") +
        " visible=" + (panel_->isVisible() ? "true" : "false") + " appActive=" + (active ? "true" : "false"));
  }));
}

void PanelController::close(bool animated) {
  if (!panel_ || state_.mode() == PanelMode::closed) return;
  if (state_.exit() != PanelState::PopupExit::none) {
    if (animated) return;
    resetExit();
  }
  // A post-copy card leaves by its own exit.
  if (animated && state_.mode() == PanelMode::popup && !state_.qr()) {
    log("popup: leaving");
    removeMonitor();
    stopPopupClock();
    exitPopup();
    return;
  }
  log(std::string("panel: close from mode=") + PanelState::name(state_.mode()));
  removeMonitor();
  stopPopupClock();
  if (windowDismisser_) windowDismisser_->stop();
  state_.setQR(std::nullopt);
  // What was asked over the panel goes with it, answered as dismissed.
  prompt_.dismissAll();
  if (model_) {
    model_->setPanelMenu(std::nullopt);
    model_->clipMenu().close();
    // The diff sheet has no button of its own: left set it would come back
    // with every opening.
    model_->setDiffPair(std::nullopt);
  }
  if (animated && !reduceMotion()) {
    state_.setMode(PanelMode::closed);
    animate(notchSize(), easeIn(), kShrink);
    std::weak_ptr<bool> alive = alive_;
    pending_.push_back(deps_.clock.after(kOrderOutAfterShrink, [this, alive] {
      if (!alive.lock() || state_.mode() != PanelMode::closed) return;
      panel_->orderOut();
    }));
    return;
  }
  stopAnimation();
  panel_->orderOut();
  state_.setMode(PanelMode::closed);
  setSize(notchSize());
}

void PanelController::showQR(const std::string& payload) {
  if (!panel_) return;
  stopPopupClock();
  resetExit();
  if (state_.mode() == PanelMode::open) close(false);
  state_.setPopupClip(std::nullopt);
  state_.setQR(payload);
  if (state_.mode() == PanelMode::closed && !showAtNotch()) {
    state_.setQR(std::nullopt);
    return;
  }
  state_.setMode(PanelMode::popup);
  panel_->makeKey();
  installMonitor();
  windowDismisser().start();
  animate(qrCardSize(), qrSpring(), qrSpringSeconds());
}

bool PanelController::handle(const KeyPress& key) {
  if (!model_) return false;
  if (layerUp()) return layerKey(key);
  const std::uint32_t m = key.modifiers;
  const bool command = m & Shortcut::Ctrl, shift = m & Shortcut::Shift, option = m & Shortcut::Alt,
             control = m & Shortcut::Super;
  const std::string& chars = key.chars;
  const std::unique_ptr<FocusedText> text = panel_ ? panel_->focusedText() : nullptr;
  const bool field = text && text->editable();

  // The focused text's own editing commands. Copy works on any focused
  // selection, read-only text included: the first-run card asks for it.
  if (command && !option && !control && text) {
    if (!shift && chars == "c" && text->hasSelection()) {
      text->copy();
      return true;
    }
    if (field) {
      if (!shift && chars == "a") return text->selectAll(), true;
      if (!shift && chars == "x") return text->cut(), true;
      if (!shift && chars == "v") return text->paste(), true;
      if (!shift && chars == "z") return text->undo(), true;
      if (shift && (chars == "z" || chars == "Z")) return text->redo(), true;
    }
  }

  // Another field of the panel than the search field keeps its keys.
  if (key.keysym != kEscape && !model_->searchFocused() && field) return false;

  AICoordinator* ai = model_->ai();
  const bool asking = ai && ai->askState();
  switch (key.keysym) {
    case kDown:
      model_->move(1);
      return true;
    case kUp:
      model_->move(-1);
      return true;
    case kBackSpace:
    case kDelete: {
      if (!command && (!model_->query().empty() || control)) return false;
      const auto clip = model_->selected();
      if (!clip) return true;
      const auto& multi = model_->multi();
      if (!multi.empty()) model_->deleteClips({multi.begin(), multi.end()});
      else model_->deleteClips({clip->id});
      return true;
    }
    case kEscape:
      if (state_.qr()) close(true);
      else if (model_->permissionCard()) model_->setPermissionCard(std::nullopt);
      else if (model_->panelMenu()) model_->setPanelMenu(std::nullopt);
      else if (asking) ai->setAskState(std::nullopt);
      else if (model_->showPasteAs()) model_->setShowPasteAs(false);
      else if (!model_->query().empty()) model_->setQuery("");
      else close(true);
      return true;
    case kReturn:
    case kEnter: {
      if (model_->permissionCard()) return false;
      const std::string& query = model_->query();
      if (command && query.find_first_not_of(" \t") != std::string::npos) {
        if (ai && model_->store()) ai->ask(query, *model_->store());
        return true;
      }
      if (asking) {
        const AskState s = *ai->askState();
        if (s.kind == AskState::Kind::working) return true;
        ai->setAskState(std::nullopt);
        if (s.kind == AskState::Kind::done && s.answer && s.source)
          if (PasteService* p = model_->paster()) p->paste(*s.source, PasteMode::text(*s.answer), false);
        return true;
      }
      if (model_->scope().kind == Scope::Kind::snippets) {
        model_->insertSelectedSnippet();
        return true;
      }
      const auto clip = model_->selected();
      if (!clip) return true;
      if (shift) {
        model_->setShowPasteAs(!model_->showPasteAs());
        return true;
      }
      if (PasteService* p = model_->paster()) p->paste(*clip, option ? PasteMode::plain() : PasteMode::normal(), false);
      return true;
    }
    default:
      break;
  }

  if (!command) return false;
  if (chars.size() == 1 && chars[0] >= '1' && chars[0] <= '9') {
    const std::size_t n = std::size_t(chars[0] - '0');
    const bool snippets = model_->scope().kind == Scope::Kind::snippets;
    if (!snippets && n <= model_->clips().size()) {
      const ClipRecord clip = model_->clips()[n - 1];
      if (PasteService* p = model_->paster()) p->paste(clip, option ? PasteMode::plain() : PasteMode::normal(), false);
    } else if (snippets && n <= model_->snippets().size()) {
      const Snippet snippet = model_->snippets()[n - 1];
      model_->insert(snippet);
    }
    return true;
  }
  if (shift || option) return false;
  if (chars == "p") {
    const auto clip = model_->selected();
    if (clip && clip->id > 0) model_->setPinned(*clip, !clip->pinned);
    return true;
  }
  if (chars == "e") {
    if (const auto clip = model_->selected()) model_->enqueue(*clip);
    return true;
  }
  if (chars == "d") {
    model_->diffSelected();
    return true;
  }
  if (chars == "c") {
    if (!model_->query().empty()) return false;
    if (const auto clip = model_->selected()) {
      if (PasteService* p = model_->paster()) p->write(*clip, PasteMode::normal());
      model_->flash("Copied");
    }
    return true;
  }
  return false;
}

bool PanelController::layerUp() const {
  return prompt_.shown() || (model_ && (model_->clipMenu().isOpen() || model_->diffPair()));
}

bool PanelController::layerKey(const KeyPress& key) {
  // Esc closes the topmost layer: the prompt can open over a menu's verb,
  // and either over the diff sheet.
  if (key.keysym == kEscape) {
    if (prompt_.shown()) prompt_.dismiss();
    else if (model_->clipMenu().isOpen()) model_->clipMenu().close();
    else model_->setDiffPair(std::nullopt);
    return true;
  }
  if (key.keysym == kReturn || key.keysym == kEnter) {
    if (prompt_.shown()) prompt_.confirm();
    return true;
  }
  // A field of the layer's own (the prompt's) gets its keys; nothing
  // reaches the list or the search field behind the layer.
  const std::unique_ptr<FocusedText> text = panel_ ? panel_->focusedText() : nullptr;
  if (text && text->editable() && !model_->searchFocused()) return false;
  return true;
}

bool PanelController::showAtNotch() {
  if (!place()) {
    log("panel: no screen to show on");
    return false;
  }
  stopAnimation();
  setSize(notchSize());
  panel_->setAlpha(1);
  panel_->orderFront();
  return true;
}

bool PanelController::place() {
  const std::vector<ScreenInfo> screens = deps_.screens.screens();
  const ScreenPoint pointer = deps_.screens.pointer().value_or(ScreenPoint{0, 0});
  const auto index = PanelPlacement::screenForPointer(screens, pointer);
  if (!index) return false;
  const std::string drop = deps_.dropFrom ? deps_.dropFrom() : "notch";
  const auto p = PanelPlacement::place(screens[*index], drop, pointer);
  state_.setGeo(p.geo);
  panel_->setFrame(p.frame());
  return true;
}

ScreenSize PanelController::notchSize() const { return PanelPlacement::notchSize(state_.geo()); }

std::vector<ScreenRect> PanelController::coveredRects() const {
  if (!panel_) return {};
  return PanelPlacement::coveredRects(panel_->frame(), state_.size());
}

void PanelController::watchFocusLoss() {
  std::weak_ptr<bool> alive = alive_;
  panel_->setResignHandler([this, alive] {
    if (!alive.lock()) return;
    pending_.push_back(deps_.clock.after(kFocusLossCheck, [this, alive] {
      if (alive.lock()) focusLossCheck();
    }));
  });
}

void PanelController::focusLossCheck() {
  if (state_.mode() != PanelMode::open && !state_.qr()) return;
  if (panel_->isKey()) return;
  if (deps_.ownWindowKey && deps_.ownWindowKey()) return;
  log("panel: closing (lost the keyboard)");
  close(true);
}

void PanelController::installMonitor() {
  removeMonitor();
  keyMonitor_ = deps_.monitors.subscribeLocalKeys([this](const KeyPress& k) {
    if (!panel_ || !panel_->isKey()) return false;
    return handle(k);
  });
}

void PanelController::removeMonitor() { keyMonitor_.reset(); }

void PanelController::resetExit() {
  ++exitToken_;
  state_.setExit(PanelState::PopupExit::none);
  if (panel_) panel_->setAlpha(1);
}

PanelDismisser& PanelController::windowDismisser() {
  if (!windowDismisser_) {
    PanelDismisser::Deps d{deps_.monitors, deps_.workspace, deps_.hotkeys,
                           [this] {
                             return prompt_.shown() || (panel_ && panel_->hasModalLayer()) ||
                                    (deps_.modalWindow && deps_.modalWindow());
                           },
                           deps_.log};
    windowDismisser_ = std::make_unique<PanelDismisser>(
        std::move(d), PanelRole::window, "window", PanelDismisser::EscapeMode::none,
        [this] { return coveredRects(); },
        [this] {
          lastOutsideClose_ = deps_.clock.now();
          close(true);
        });
  }
  return *windowDismisser_;
}

void PanelController::setSize(ScreenSize s) { state_.setSize(s); }

void PanelController::animate(ScreenSize to, const QEasingCurve& curve, double seconds) {
  stopAnimation();
  Animation a{state_.size(), to, deps_.clock.now(), seconds, curve, 0};
  if (seconds <= 0 || a.from == to) {
    setSize(to);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  a.timer = deps_.clock.every(kFrame, 0, [this, alive] {
    if (alive.lock()) tick();
  });
  animation_ = std::move(a);
}

void PanelController::tick() {
  if (!animation_) return;
  const double t = std::clamp((deps_.clock.now() - animation_->start) / animation_->seconds, 0.0, 1.0);
  const double k = animation_->curve.valueForProgress(t);
  const ScreenSize& f = animation_->from;
  const ScreenSize& to = animation_->to;
  const ScreenSize now{f.width + (to.width - f.width) * k, f.height + (to.height - f.height) * k};
  if (t >= 1) {
    const ScreenSize end = to;
    stopAnimation();
    setSize(end);
    return;
  }
  setSize(now);
}

void PanelController::stopAnimation() {
  if (!animation_) return;
  deps_.clock.cancel(animation_->timer);
  animation_.reset();
}

}  // namespace vd
