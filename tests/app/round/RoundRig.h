#pragma once
// The round menu over fakes: one 1920 x 1080 screen, a pointer set by hand,
// a window that records what it is told, the manual clock and the model rig
// of the model tests.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/model/ModelFakes.h"
#include "app/round/RoundMenuController.h"
#include "app/round/RoundWindow.h"
#include "platform/fake/FakeDisplayPrefs.h"
#include "platform/fake/FakeEventMonitors.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeWorkspace.h"

namespace vd::test {

class FakeRoundWindow final : public RoundWindow {
 public:
  ScreenRect at{0, 0, 396, 396};
  double alpha = 1;
  bool visible = false, key = false, compositing = false;
  bool grabbable = true;  // whether the server lets it have the keyboard
  int orderOuts = 0;
  std::function<void()> resign;
  std::function<void()> drawn;
  bool draws = true;  // a frame reaches the screen as soon as it shows

  void setFrame(const ScreenRect& f) override { at = f; }
  ScreenRect frame() const override { return at; }
  void setAlpha(double a) override { alpha = a; }
  void setCompositing(bool on) override { compositing = on; }
  bool orderFrontAndGrab() override {
    visible = true;
    key = grabbable;
    if (draws && drawn) drawn();
    return key;
  }
  void orderOut() override {
    ++orderOuts;
    visible = false;
    key = false;
  }
  bool isKey() const override { return key; }
  bool isVisible() const override { return visible; }
  void setResignHandler(std::function<void()> h) override { resign = std::move(h); }
  void setFrameHandler(std::function<void()> h) override { drawn = std::move(h); }

  void loseKey() {
    key = false;
    if (resign) resign();
  }
};

inline ScreenInfo screenAt(double x, double y, double w, double h, bool main) {
  ScreenInfo s;
  s.frame = {x, y, w, h};
  s.visible = s.frame;
  s.main = main;
  return s;
}

struct RoundRig : ModelRig {
  FakeWorkspace workspace;
  FakeScreens screens;
  FakeEventMonitors monitors;
  FakeDisplayPrefs display;
  FakeRoundWindow* window = nullptr;
  RoundMenuController::Callbacks view;
  std::vector<std::string> lines;
  int givenBack = 0;
  // The clipboard's text at each paste keystroke.
  std::vector<std::string> pasted;
  std::unique_ptr<RoundMenuController> round;

  RoundRig() {
    trusted = true;
    screens.list = {screenAt(0, 0, 1920, 1080, true)};
    screens.at = ScreenPoint{800, 500};
    workspace.front = RunningApp{"org.example.Editor", "Editor", 42};
    keys.onPost = [this](const std::string&) {
      pasted.push_back(pasteboard.string("public.utf8-plain-text").value_or(""));
    };
    round = std::make_unique<RoundMenuController>(RoundMenuController::Deps{
        screens, clock, display, monitors, workspace, nullptr,
        [this](RoundState&, RoundMenuController::Callbacks c) {
          view = std::move(c);
          auto w = std::make_unique<FakeRoundWindow>();
          window = w.get();
          return w;
        },
        [this] { ++givenBack; },
        [this](const std::string& l) { lines.push_back(l); }});
    round->setModel(model.get());
    model->start();
  }

  // Clips "clip 1" (oldest) to "clip n" (newest), a second apart.
  void clips(int n) {
    for (int i = 1; i <= n; ++i) put(text("clip " + std::to_string(i), double(n - i)));
  }
  // The pointer moved `dx` right of and `dy` above the ring's centre, and
  // one tracking step later.
  void pointTo(double dx, double dy) {
    screens.at = ScreenPoint{round->centre().x + dx, round->centre().y - dy};
    monitors.pointerMoved();
    clock.advance(1.0 / 60);
  }
  bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  RoundState& state() { return round->state(); }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& i : state().items()) out.push_back(i.title);
    return out;
  }
};

}  // namespace vd::test
