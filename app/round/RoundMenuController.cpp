#include "app/round/RoundMenuController.h"

#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/HistoryStore.h"
#include "app/paste/PasteService.h"
#include "app/round/RoundRules.h"
#include "platform/DisplayPrefs.h"
#include "platform/EventMonitors.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"

namespace vd {

RoundMenuController::RoundMenuController(Deps deps) : deps_(std::move(deps)) {}

RoundMenuController::~RoundMenuController() {
  *alive_ = false;
  for (Clock::TimerId id : pending_) deps_.clock.cancel(id);
  if (timer_) deps_.clock.cancel(timer_);
  if (fade_) deps_.clock.cancel(fade_);
  monitor_.reset();
  motion_.reset();
  dismisser_.reset();
  // Never leave the keyboard grabbed behind us.
  if (window_ && window_->isVisible()) window_->orderOut();
}

void RoundMenuController::log(const std::string& line) const {
  if (deps_.log) deps_.log(line);
}

template <class F>
Clock::TimerId RoundMenuController::later(double seconds, F f) {
  std::weak_ptr<bool> alive = alive_;
  const Clock::TimerId id = deps_.clock.after(seconds, [alive, f = std::move(f)] {
    if (alive.lock()) f();
  });
  // Finished ids are harmless to cancel; the list is kept short.
  if (pending_.size() > 32) pending_.erase(pending_.begin(), pending_.begin() + 16);
  pending_.push_back(id);
  return id;
}

void RoundMenuController::begin() {
  if (isOpen()) {
    close();
    return;
  }
  pressedAt_ = deps_.clock.now();
  state_.setClickMode(false);
  state_.setHovered(std::nullopt);
  state_.setTab(RoundTab::recent);
  loadItems();

  const std::optional<ScreenPoint> pointer = deps_.screens.pointer();
  const std::optional<ScreenInfo> screen = RoundRules::screenFor(pointer, deps_.screens.screens());
  if (!screen) {
    log("round: no screen");
    return;
  }
  const ScreenPoint at = pointer.value_or(ScreenPoint{screen->frame.x + screen->frame.width / 2,
                                                      screen->frame.y + screen->frame.height / 2});
  centre_ = RoundRules::centre(at, screen->frame);

  if (!window_) {
    if (!deps_.makeWindow) return;
    std::weak_ptr<bool> alive = alive_;
    Callbacks callbacks{
        [this, alive](int id) {
          if (alive.lock()) choose(id);
        },
        [this, alive](RoundTab tab) {
          if (!alive.lock()) return;
          state_.setTab(tab);
          loadItems();
        },
        [this, alive] {
          if (alive.lock()) close();
        },
    };
    window_ = deps_.makeWindow(state_, std::move(callbacks));
    if (!window_) {
      log("round: the window could not be built");
      return;
    }
    window_->setResignHandler([this, alive] {
      if (alive.lock()) dismisser().fire(DismissEvent::lostKey(), "lost the key");
    });
    window_->setFrameHandler([this, alive] {
      if (alive.lock() && !drawnAt_ && isOpen()) drawnAt_ = deps_.clock.now();
    });
  }

  // Without a compositor (or with Reduce Transparency) the disc is solid
  // and nothing fades: there is nothing to blend with.
  const bool blended = deps_.display.compositing() && !deps_.display.reduceTransparency();
  window_->setCompositing(blended);
  window_->setFrame(RoundRules::frame(centre_));
  window_->setAlpha(blended ? 0 : 1);
  drawnAt_.reset();
  if (!window_->orderFrontAndGrab()) {
    // Shown without the keyboard the release would never reach us.
    log("round: the keyboard is held elsewhere; not opened");
    window_->orderOut();
    return;
  }
  if (blended) {
    fadeFrom_ = deps_.clock.now();
    std::weak_ptr<bool> alive = alive_;
    fade_ = deps_.clock.every(RoundRules::kTrack, 0, [this, alive] {
      if (alive.lock()) fadeStep();
    });
  }

  later(RoundRules::kDiagnosticAfter, [this] {
    const auto front = deps_.workspace.frontmostApplication();
    const bool active = front && front->bundleID.value_or("") == Workspace::ownBundleID;
    log(std::string("round: opened key=") + (window_->isKey() ? "true" : "false") +
        " visible=" + (window_->isVisible() ? "true" : "false") + " appActive=" + (active ? "true" : "false"));
  });

  std::weak_ptr<bool> alive = alive_;
  // A still pointer costs nothing: a step follows a motion, at most one a
  // sixtieth of a second, and the slow look catches what no event tells.
  // Without motion events every sixtieth is a step.
  motion_ = deps_.monitors.subscribePointerMotion([this, alive] {
    if (alive.lock()) moved();
  });
  timer_ = deps_.clock.every(motion_ ? RoundRules::kTrackUntold : RoundRules::kTrack, 0, [this, alive] {
    if (alive.lock()) tick();
  });
  if (motion_) moved();
  dismisser().start();
  monitor_ = deps_.monitors.subscribeLocalKeys([this, alive](const KeyPress& k) {
    return alive.lock() && key(k);
  });
}

void RoundMenuController::fadeStep() {
  const double a = std::clamp((deps_.clock.now() - fadeFrom_) / RoundRules::kFade, 0.0, 1.0);
  if (window_) window_->setAlpha(a);
  if (a >= 1 && fade_) {
    deps_.clock.cancel(fade_);
    fade_ = 0;
  }
}

void RoundMenuController::end() {
  if (!isOpen()) return;
  // A menu not drawn yet cannot have been held on purpose: the first
  // opening builds the window, which keeps the main thread (and the
  // release) waiting for seconds under a software renderer. The hold
  // counts from the first frame on screen.
  const Date now = deps_.clock.now();
  const double held = drawnAt_ ? now - std::max(pressedAt_, *drawnAt_) : 0;
  // Seconds since 1970 carry about a microsecond of rounding.
  if (held < RoundRules::kHoldThreshold - 1e-6) {
    state_.setClickMode(true);
    return;
  }
  if (state_.clickMode()) return;
  if (!state_.hovered()) {
    close();
    return;
  }
  choose(*state_.hovered());
}

void RoundMenuController::moved() {
  if (step_) return;
  step_ = later(RoundRules::kTrack, [this] {
    step_ = 0;
    tick();
  });
}

void RoundMenuController::tick() {
  const std::optional<ScreenPoint> p = deps_.screens.pointer();
  if (!p) return;
  state_.setHovered(RoundRules::sector(p->x - centre_.x, centre_.y - p->y));
}

bool RoundMenuController::key(const KeyPress& press) {
  const RoundRules::KeyAction a = RoundRules::key(press);
  switch (a.kind) {
    case RoundRules::KeyAction::Kind::close:
      close();
      return true;
    case RoundRules::KeyAction::Kind::nextTab:
      state_.setTab(RoundTabs::next(state_.tab()));
      loadItems();
      return true;
    case RoundRules::KeyAction::Kind::choose:
      choose(a.id);
      return true;
    case RoundRules::KeyAction::Kind::none:
      return false;
  }
  return false;
}

void RoundMenuController::choose(int id) {
  const RoundItem* found = state_.item(id);
  if (!found) {
    close();
    return;
  }
  const RoundItem item = *found;
  closeMenu(true);
  later(RoundRules::kPasteDelay, [this, item] {
    PasteService* paster = model_ ? model_->paster() : nullptr;
    if (!paster) return;
    if (item.clip) {
      paster->paste(*item.clip, PasteMode::normal(), false);
    } else if (item.snippet) {
      // Pasted as a record of its own that is never stored.
      ClipRecord r;
      r.id = 0;
      r.kind = ClipKind::text;
      r.created = deps_.clock.now();
      r.text = model_->render(item.snippet->body).text;
      paster->paste(r, PasteMode::normal(), false);
    }
  });
}

void RoundMenuController::loadItems() {
  HistoryStore* store = model_ ? model_->store() : nullptr;
  std::vector<RoundItem> items;
  if (store) {
    try {
      if (state_.tab() == RoundTab::snippets) {
        items = RoundRules::snippetItems(store->snippets());
      } else {
        ClipFilter filter;
        filter.pinnedOnly = state_.tab() == RoundTab::pinned;
        items = RoundRules::clipItems(store->search("", filter, RoundRules::kMaxItems), deps_.clock.now());
      }
    } catch (...) {
      // An unreadable history shows an empty ring.
      items.clear();
    }
  }
  state_.setItems(std::move(items));
}

void RoundMenuController::close() { closeMenu(false); }

void RoundMenuController::closeMenu(bool pasteFollows) {
  log("round: close");
  if (dismisser_) dismisser_->stop();
  if (timer_) {
    deps_.clock.cancel(timer_);
    timer_ = 0;
  }
  if (step_) {
    deps_.clock.cancel(step_);
    step_ = 0;
  }
  if (fade_) {
    deps_.clock.cancel(fade_);
    fade_ = 0;
  }
  monitor_.reset();
  motion_.reset();
  if (!window_) return;
  const bool was = window_->isVisible();
  window_->orderOut();
  if (was && !pasteFollows && deps_.closedWithoutPaste) deps_.closedWithoutPaste();
}

PanelDismisser& RoundMenuController::dismisser() {
  if (!dismisser_) {
    PanelDismisser::Deps d{deps_.monitors, deps_.workspace, deps_.hotkeys, {}, deps_.log};
    dismisser_ = std::make_unique<PanelDismisser>(
        std::move(d), PanelRole::roundMenu, "round", PanelDismisser::EscapeMode::swallow,
        [this] { return window_ ? std::vector<ScreenRect>{RoundRules::inside(window_->frame())} : std::vector<ScreenRect>{}; },
        [this] { close(); });
  }
  return *dismisser_;
}

}  // namespace vd
