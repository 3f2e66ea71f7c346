#include "app/snippets/SnippetTyper.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "app/snippets/SnippetHost.h"
#include "app/snippets/SnippetKeys.h"
#include "app/snippets/SnippetTyping.h"
#include "platform/KeySynth.h"
#include "platform/Trust.h"

namespace vd {
namespace {

SnippetTyper* sharedTyper = nullptr;

// Typing with any of these held would turn letters into shortcuts.
constexpr std::uint32_t kHeldForTyping =
    KeySynth::Shift | KeySynth::Ctrl | KeySynth::Alt | KeySynth::Super;

}  // namespace

SnippetTyper::SnippetTyper(Parts parts, QObject* parent) : QObject(parent), p_(parts) {
  if (p_.ownPid == 0) p_.ownPid = getpid();
}

SnippetTyper::~SnippetTyper() {
  *alive_ = false;
  if (poll_) p_.clock.cancel(poll_);
  for (const auto& [kc, timer] : held_) p_.clock.cancel(timer);
  held_.clear();
  if (tap_) p_.listener.stop();
  p_.listener.setOwnKeyFilter(nullptr);
  if (restore_) {
    p_.clock.cancel(restore_);
    p_.keys.restoreKeys();
  }
  if (started_) p_.workspace.setActivationHandler(nullptr);
  if (sharedTyper == this) sharedTyper = nullptr;
}

SnippetTyper* SnippetTyper::shared() { return sharedTyper; }
void SnippetTyper::setShared(SnippetTyper* typer) { sharedTyper = typer; }

QString SnippetTyper::statusName() const {
  switch (status_) {
    case Status::off: return QStringLiteral("off");
    case Status::needsInputMonitoring: return QStringLiteral("needsInputMonitoring");
    case Status::running: return QStringLiteral("running");
    case Status::secureInput: return QStringLiteral("secureInput");
  }
  return {};
}

namespace {

std::vector<std::string> triggersOf(const std::vector<Snippet>& snippets) {
  std::vector<std::string> out;
  out.reserve(snippets.size());
  for (const Snippet& s : snippets) out.push_back(s.trigger);
  return out;
}

}  // namespace

void SnippetTyper::start() {
  if (started_) return;
  started_ = true;
  std::weak_ptr<bool> alive = alive_;
  p_.host.watch(
      [this, alive] {
        if (auto a = alive.lock(); a && *a) matcher_.setTriggers(triggersOf(p_.host.snippets()));
      },
      [this, alive] {
        if (auto a = alive.lock(); a && *a) sync();
      });
  p_.workspace.setActivationHandler([this, alive](const std::optional<RunningApp>& front) {
    if (auto a = alive.lock(); !a || !*a) return;
    front_ = front;
    resetWord();
  });
  poll_ = p_.clock.every(kSyncInterval, 0.3, [this, alive] {
    if (auto a = alive.lock(); a && *a) sync();
  });
  front_ = p_.workspace.frontmostApplication();
  matcher_.setTriggers(triggersOf(p_.host.snippets()));
  sync();
}

void SnippetTyper::sync() {
  if (!p_.host.snippetsEnabled()) {
    setNeedsAccessibility(false);
    removeTap();
    setStatus(Status::off);
    return;
  }
  setNeedsAccessibility(!p_.trust.accessibility());
  if (tap_ && !p_.listener.listening()) removeTap();
  if (!tap_) installTap();
  if (!tap_) {
    setStatus(Status::needsInputMonitoring);
    return;
  }
  const Status now = secureNow() ? Status::secureInput : Status::running;
  // A word begun before a grab went on or off belongs to neither side.
  if (now != status_) resetWord();
  setStatus(now);
}

void SnippetTyper::installTap() {
  p_.listener.setOwnKeyFilter([this](std::uint32_t keycode, bool down) { return ownKey(keycode, down); });
  tap_ = p_.listener.start([this](const KeyInput& in) { handle(in); });
}

void SnippetTyper::removeTap() {
  if (tap_) p_.listener.stop();
  tap_ = false;
  for (const auto& [kc, timer] : held_) p_.clock.cancel(timer);
  held_.clear();
  resetWord();
}

void SnippetTyper::resetWord() { matcher_.feed(SnippetKey::resetKey()); }

bool SnippetTyper::ownKey(std::uint32_t keycode, bool down) {
  const Date now = p_.clock.now();
  while (!ledger_.empty() && ledger_.front().lapses < now) ledger_.pop_front();
  if (ledger_.empty() || ledger_.front().keycode != keycode || ledger_.front().down != down) return false;
  ledger_.pop_front();
  return true;
}

bool SnippetTyper::secureNow() {
  // Our own panel's grab is no password prompt.
  if (p_.host.ownSurfaceHoldsKeyboard()) return false;
  return p_.listener.keyboardGrabbedElsewhere();
}

bool SnippetTyper::frontIsOursOrIgnored() {
  if (p_.host.ownSurfaceHoldsKeyboard()) return true;
  if (!front_) return false;
  if (front_->pid == p_.ownPid || front_->bundleID == Workspace::ownBundleID) return true;
  if (!front_->bundleID) return false;
  const std::vector<std::string> ignored = p_.host.ignoredApps();
  return std::find(ignored.begin(), ignored.end(), *front_->bundleID) != ignored.end();
}

void SnippetTyper::handle(const KeyInput& in) {
  switch (in.kind) {
    case KeyInput::Kind::keyUp:
      if (auto it = held_.find(in.keycode); it != held_.end()) {
        p_.clock.cancel(it->second);
        held_.erase(it);
      }
      return;
    case KeyInput::Kind::buttonDown:
      ++keySerial_;
      resetWord();
      return;
    case KeyInput::Kind::keyDown: break;
  }
  // Modifier keys on their own are no keys to the word.
  if (in.isModifier) return;
  ++keySerial_;
  if (!held_.count(in.keycode)) {
    // Raw events carry no repeats: a key still down after the repeat delay
    // is typing more than we saw.
    std::weak_ptr<bool> alive = alive_;
    const std::uint32_t kc = in.keycode;
    held_[kc] = p_.clock.after(p_.listener.repeatDelay(), [this, alive, kc] {
      if (auto a = alive.lock(); !a || !*a) return;
      held_.erase(kc);
      ++keySerial_;
      resetWord();
    });
  }
  if (!p_.host.snippetsEnabled()) return;
  if (status_ == Status::secureInput || frontIsOursOrIgnored() ||
      (in.modifiers & (KeySynth::Ctrl | KeySynth::Super))) {
    resetWord();
    return;
  }
  // A dead key waits for its letter; the composed character comes with it.
  if (in.composing) return;
  feed(SnippetKeys::keyFor(in.keysym, in.text));
}

void SnippetTyper::feed(const SnippetKey& key) {
  std::optional<SnippetMatch> match = matcher_.feed(key);
  if (!match) return;
  std::weak_ptr<bool> alive = alive_;
  const std::uint64_t serial = keySerial_;
  p_.clock.after(0, [this, alive, m = std::move(*match), serial] {
    if (auto a = alive.lock(); a && *a) expand(m, serial);
  });
}

void SnippetTyper::expand(const SnippetMatch& match, std::uint64_t serial) {
  if (serial != keySerial_) return;
  const std::vector<Snippet> list = p_.host.snippets();
  const auto it = std::find_if(list.begin(), list.end(), [&](const Snippet& s) {
    return SnippetMatcher::sameText(s.trigger, match.trigger);
  });
  if (it == list.end()) return;
  if (!p_.trust.accessibility()) {
    setNeedsAccessibility(true);
    if (!warnedAccessibility_) {
      warnedAccessibility_ = true;
      p_.host.showToast(kNeedsAccessibility);
    }
    return;
  }
  typeWhenModifiersUp(it->body, match, serial, 0);
}

void SnippetTyper::typeWhenModifiersUp(const std::string& body, const SnippetMatch& match,
                                       std::uint64_t serial, int tries) {
  // The space or tab that ended the trigger may still be down: a key we
  // press while it is held is taken for a repeat of it, and its release
  // would then release ours.
  const bool held = (p_.keys.modifiers() & kHeldForTyping) || !held_.empty();
  if (held && tries < kModifierLooks) {
    std::weak_ptr<bool> alive = alive_;
    p_.clock.after(kModifierLook, [this, alive, body, match, serial, tries] {
      if (auto a = alive.lock(); a && *a) typeWhenModifiersUp(body, match, serial, tries + 1);
    });
    return;
  }
  typeNow(body, match, serial);
}

void SnippetTyper::typeNow(const std::string& body, const SnippetMatch& match, std::uint64_t serial) {
  // Keys typed while we waited: the text around the trigger is no longer
  // what we would delete.
  if (serial != keySerial_) return;
  if (secureNow()) {
    // Raw keys reach us during another client's grab, but typing must not.
    resetWord();
    setStatus(Status::secureInput);
    return;
  }
  const SnippetTemplate::Result r = p_.host.render(body);
  const std::vector<KeyStroke> strokes =
      SnippetTyping::strokes(match.deleteCount(), r.text, match.terminator, r.caretFromEnd);
  if (restore_) {
    p_.clock.cancel(restore_);
    restore_ = 0;
  }
  std::vector<Posted> fresh;
  p_.keys.type(strokes, [&](std::uint32_t keycode, bool down) { fresh.push_back({keycode, down, 0}); });
  // Our keys come back only once this call has returned, and lapse from then.
  const Date lapses = p_.clock.now() + kLedgerLapse;
  for (Posted& k : fresh) {
    k.lapses = lapses;
    ledger_.push_back(k);
  }
  std::weak_ptr<bool> alive = alive_;
  restore_ = p_.clock.after(kSettle + kSettlePerKey * double(fresh.size()), [this, alive] {
    if (auto a = alive.lock(); !a || !*a) return;
    restore_ = 0;
    p_.keys.restoreKeys();
  });
}

void SnippetTyper::setStatus(Status s) {
  if (s == status_) return;
  status_ = s;
  emit statusChanged();
}

void SnippetTyper::setNeedsAccessibility(bool v) {
  if (v == needsAccessibility_) return;
  needsAccessibility_ = v;
  emit needsAccessibilityChanged();
}

}  // namespace vd
