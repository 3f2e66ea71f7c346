#pragma once

#include <QEasingCurve>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/panel/PanelDismisser.h"
#include "app/panel/PanelPrompt.h"
#include "app/panel/PanelService.h"
#include "app/panel/PanelState.h"
#include "app/panel/PanelWindow.h"
#include "core/model/Date.h"
#include "core/panel/PopupSchedule.h"
#include "core/panel/ScreenRect.h"
#include "platform/Clock.h"
#include "platform/KeyPress.h"
#include "platform/Subscription.h"
#include "platform/Workspace.h"

namespace vd {

class AppModel;
class DisplayPrefs;
class EventMonitors;
class HotkeyCenter;
class Pasteboard;
class Screens;

// The notch panel: one window, built once, that drops from the top centre
// of the screen under the pointer (from the notch where a screen has one)
// and is closed, shows a pop-up, or is open with the history browser. It
// remembers the application in front as the paste target, takes the
// keyboard while open without activating anything, hands keys to the key
// map and closes when the user turns elsewhere. Main thread only.
class PanelController final : public QObject, public PanelService {
  Q_OBJECT
 public:
  struct Deps {
    Workspace& workspace;
    Screens& screens;
    EventMonitors& monitors;
    DisplayPrefs& display;
    Clock& clock;
    // The "dropFrom" preference: "notch", "top" or "cursor".
    std::function<std::string()> dropFrom;
    // Builds the window with its views over the state; called by setup().
    std::function<std::unique_ptr<PanelWindow>(PanelState&)> makeWindow;
    HotkeyCenter* hotkeys = nullptr;
    // Whether another window of ours has the keyboard (the settings
    // window), or a modal window of ours is up; false when absent.
    std::function<bool()> ownWindowKey;
    std::function<bool()> modalWindow;
    std::function<void(const std::string&)> log;
    // Where a QR result's "Copy" writes; none leaves the button without
    // effect.
    Pasteboard* pasteboard = nullptr;
    // Who asks the alerts asked while the panel is not open; absent: they
    // are answered as dismissed.
    AlertService* alertsElsewhere = nullptr;
  };

  // Seconds and sizes of the panel's moves.
  static constexpr double kReopenGuard = 0.35;
  static constexpr double kFocusLossCheck = 0.15;
  static constexpr double kOrderOutAfterShrink = 0.22;
  static constexpr double kDiagnosticAfter = 0.4;
  static constexpr double kReducedOpen = 0.12;
  static constexpr double kShrink = 0.2;
  static constexpr double kFrame = 1.0 / 60;
  // The pop-up's clock, and how long its two exits take.
  static constexpr double kPopupClock = 0.05;
  static constexpr double kSwipeExit = 0.46;
  static constexpr double kFadeExit = 0.18;

  explicit PanelController(Deps deps, QObject* parent = nullptr);
  ~PanelController() override;

  // The model the panel shows and resets; set once it exists, before
  // setup().
  void setModel(AppModel* model) { model_ = model; }

  // PanelService.
  void setup() override;
  void toggle() override;
  void open(std::optional<PermissionCard> card) override;
  void close(bool animated) override;
  void popup(const ClipRecord& record) override;
  void showQR(const std::string& payload) override;
  PanelMode mode() const override { return state_.mode(); }
  bool lendKeyboard(const std::function<bool()>& during) override {
    return panel_ ? panel_->lendKeyboard(during) : during();
  }

  // The pointer entered (true) or left the pop-up card.
  void popupHover(bool inside);
  // A click on the post-copy card; a QR result ignores it.
  void dismissPopup();
  // A QR result's two buttons: open the payload as a link, or copy it.
  void qrAct(bool open);
  const PopupSchedule& popupSchedule() const { return popupSchedule_; }
  bool popupClockRunning() const { return popupTick_ != 0; }
  bool popupDismisserActive() const { return popupDismisser_ && popupDismisser_->isActive(); }
  // The card sizes: a copied clip's, and a QR result's.
  ScreenSize popupCardSize() const;
  ScreenSize qrCardSize() const;

  // The keys of the open panel; true when the key was taken.
  bool handle(const KeyPress& key);
  // The alerts drawn over the open panel, for the model and the views.
  PanelPrompt& prompt() { return prompt_; }

  PanelState& state() { return state_; }
  PanelWindow* window() const { return panel_.get(); }
  // The screen rectangles that count as the panel for a click.
  std::vector<ScreenRect> coveredRects() const;
  // The surface of the closed panel.
  ScreenSize notchSize() const;
  // Where state.size is heading while an animation runs; state.size else.
  ScreenSize targetSize() const { return animation_ ? animation_->to : state_.size(); }
  const std::optional<RunningApp>& targetApp() const { return targetApp_; }
  bool keyMonitorInstalled() const { return bool(keyMonitor_); }
  bool dismisserActive() const { return windowDismisser_ && windowDismisser_->isActive(); }

  // The panel's spring (response 0.34 s, damping fraction 0.86) and the
  // QR result's (0.3 s, 0.78) as easing curves, with their lengths.
  static QEasingCurve panelSpring();
  static double panelSpringSeconds();
  static QEasingCurve qrSpring();
  static double qrSpringSeconds();

 private:
  struct Animation {
    ScreenSize from, to;
    Date start = 0;
    double seconds = 0;
    QEasingCurve curve;
    Clock::TimerId timer = 0;
  };

  // Chooses the screen and the window's place, and sets state.geo; false
  // when there is no screen to show on.
  bool place();
  // The closed panel placed and brought up at the notch's size, in front
  // but without the keyboard; false when there is no screen to show on.
  bool showAtNotch();
  void watchFocusLoss();
  void focusLossCheck();
  void installMonitor();
  void removeMonitor();
  void resetExit();
  void animate(ScreenSize to, const QEasingCurve& curve, double seconds);
  void stopAnimation();
  void tick();
  void setSize(ScreenSize s);
  void applySurface();
  void screensChanged();
  PanelDismisser& windowDismisser();
  PanelDismisser& popupDismisser();
  void connectPopupViews();
  void startPopupClock();
  void stopPopupClock();
  void popupClockTick();
  void exitPopup();
  void endExit(int token);
  void log(const std::string& line) const;
  bool reduceMotion() const;
  // What lies over the panel and takes every key while it is up: the
  // prompt, a clip's menu, the diff sheet.
  bool layerUp() const;
  bool layerKey(const KeyPress& key);

  Deps deps_;
  AppModel* model_ = nullptr;
  PanelState state_;
  PanelPrompt prompt_;
  std::unique_ptr<PanelWindow> panel_;
  Subscription keyMonitor_;
  std::unique_ptr<PanelDismisser> windowDismisser_;
  Date lastOutsideClose_ = -1e18;
  std::optional<RunningApp> targetApp_;
  int exitToken_ = 0;
  PopupSchedule popupSchedule_;
  Clock::TimerId popupTick_ = 0;
  Clock::TimerId fadeTimer_ = 0;
  std::unique_ptr<PanelDismisser> popupDismisser_;
  std::optional<Animation> animation_;
  std::vector<Subscription> watches_;
  std::vector<Clock::TimerId> pending_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vd
