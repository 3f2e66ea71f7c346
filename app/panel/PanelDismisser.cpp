#include "app/panel/PanelDismisser.h"

#include "app/shortcuts/HotkeyCenter.h"
#include "core/shortcuts/ShortcutText.h"
#include "platform/EventMonitors.h"
#include "platform/Workspace.h"

namespace vd {
namespace {

constexpr std::uint32_t kEscape = 0xff1b;  // XK_Escape

}  // namespace

PanelDismisser::PanelDismisser(Deps deps, PanelRole role, std::string name, EscapeMode escape,
                               std::function<std::vector<ScreenRect>()> inside, std::function<void()> onClose)
    : deps_(std::move(deps)),
      role_(role),
      name_(std::move(name)),
      escape_(escape),
      inside_(std::move(inside)),
      onClose_(std::move(onClose)) {}

PanelDismisser::~PanelDismisser() { stop(); }

// Shift and the lock keys do not matter; Ctrl, Alt and Super make it
// another shortcut.
bool PanelDismisser::isEscape(std::uint32_t keysym, std::uint32_t modifiers) {
  return keysym == kEscape && !(modifiers & (Shortcut::Ctrl | Shortcut::Alt | Shortcut::Super));
}

void PanelDismisser::start() {
  if (active_) return;
  active_ = true;
  auto keep = [this](Subscription s) {
    if (s) subscriptions_.push_back(std::move(s));
  };
  Subscription clicks =
      deps_.monitors.subscribeGlobalClicks([this](ScreenPoint p) { fire(DismissEvent::mouseDown(p.x, p.y), "click outside"); });
  // Without XInput 2 no click elsewhere is seen; the other roads still close.
  if (!clicks && deps_.log) deps_.log(name_ + ": clicks elsewhere unseen, closing by keys and windows only");
  keep(std::move(clicks));
  keep(deps_.monitors.subscribeLocalClicks([this](ScreenPoint p) { fire(DismissEvent::mouseDown(p.x, p.y), "click outside"); }));
  if (escape_ != EscapeMode::none) {
    EscapeMode mode = escape_;
    if (mode == EscapeMode::observeElseSwallow)
      mode = deps_.monitors.canWatchGlobalKeys() ? EscapeMode::observe : EscapeMode::swallow;
    keep(deps_.monitors.subscribeLocalKeys([this](const KeyPress& k) {
      if (!isEscape(k.keysym, k.modifiers)) return false;
      fire(DismissEvent::escape(), "Esc");
      return true;
    }));
    if (mode == EscapeMode::swallow) {
      if (deps_.hotkeys)
        escapeKeyID_ = deps_.hotkeys->registerKey(kEscape, 0, [this] { fire(DismissEvent::escape(), "Esc (hotkey)"); });
      if (deps_.log)
        deps_.log(name_ + (escapeKeyID_ ? ": Esc by hotkey on" : ": Esc by hotkey unavailable, relying on clicks"));
    } else {
      keep(deps_.monitors.subscribeGlobalKeys([this](const KeyPress& k) {
        if (isEscape(k.keysym, k.modifiers)) fire(DismissEvent::escape(), "Esc (global)");
      }));
    }
  }
  keep(deps_.workspace.subscribeSpaceChange([this] { fire(DismissEvent::spaceChanged(), "Space changed"); }));
  keep(deps_.workspace.subscribeActivation([this](const std::optional<RunningApp>& app) {
    // Our own windows coming to the front close nothing; neither does the
    // active window going away with nothing after it.
    if (!app) return;
    if (app->bundleID.value_or("") == Workspace::ownBundleID) return;
    fire(DismissEvent::otherAppActivated(), "another app came to the front");
  }));
}

void PanelDismisser::stop() {
  if (!active_) return;
  active_ = false;
  for (Subscription& s : subscriptions_) s.reset();
  subscriptions_.clear();
  if (escapeKeyID_) {
    if (deps_.hotkeys) deps_.hotkeys->unregister(*escapeKeyID_);
    escapeKeyID_.reset();
  }
}

void PanelDismisser::fire(const DismissEvent& event, const std::string& reason) {
  if (!active_) return;
  if (event.kind == DismissEvent::Kind::mouseDown && deps_.modal && deps_.modal()) return;
  const DismissPolicy policy{role_, inside_ ? inside_() : std::vector<ScreenRect>{}};
  if (!policy.shouldClose(event)) return;
  if (deps_.log) deps_.log(name_ + ": closing (" + reason + ")");
  if (onClose_) onClose_();
}

}  // namespace vd
