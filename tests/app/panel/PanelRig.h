#pragma once
// The panel controller over fakes: one 1920 x 1080 screen with a 32 px top
// panel, a window that records what it is told, the manual clock, and the
// model rig of the model tests.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/ModelFakes.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelWindow.h"
#include "core/shortcuts/ShortcutText.h"
#include "platform/fake/FakeDisplayPrefs.h"
#include "platform/fake/FakeEventMonitors.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeWorkspace.h"

namespace vd::test {

// The focused text item: what it is, and the commands it was given.
struct FakeText {
  bool editable = true;
  bool selection = false;
  std::vector<std::string> calls;
};

class FakeTextFocus final : public FocusedText {
 public:
  explicit FakeTextFocus(FakeText& t) : t_(t) {}
  bool editable() const override { return t_.editable; }
  bool hasSelection() const override { return t_.selection; }
  void selectAll() override { t_.calls.push_back("selectAll"); }
  void cut() override { t_.calls.push_back("cut"); }
  void copy() override { t_.calls.push_back("copy"); }
  void paste() override { t_.calls.push_back("paste"); }
  void undo() override { t_.calls.push_back("undo"); }
  void redo() override { t_.calls.push_back("redo"); }

 private:
  FakeText& t_;
};

class FakePanelWindow final : public PanelWindow {
 public:
  // The text item with the keyboard focus; none when absent.
  std::optional<FakeText> text;
  ScreenRect at{0, 0, 1184, 632};
  double alpha = 1;
  bool visible = false, key = false, modal = false;
  // Whether the server lets the window have the keyboard.
  bool grabbable = true;
  ScreenSize surface;
  bool compositing = false;
  int orderOuts = 0;
  std::function<void()> resign;

  void setFrame(const ScreenRect& f) override { at = f; }
  ScreenRect frame() const override { return at; }
  void setAlpha(double a) override { alpha = a; }
  void orderFront() override { visible = true; }
  void makeKey() override {
    visible = true;
    key = grabbable;
  }
  void orderOut() override {
    ++orderOuts;
    visible = false;
    const bool was = key;
    key = false;
    if (was && resign) resign();
  }
  bool isKey() const override { return key; }
  bool isVisible() const override { return visible; }
  void setSurface(ScreenSize s, bool c) override {
    surface = s;
    compositing = c;
  }
  bool hasModalLayer() const override { return modal; }
  std::unique_ptr<FocusedText> focusedText() override {
    if (!text) return nullptr;
    return std::make_unique<FakeTextFocus>(*text);
  }
  void setResignHandler(std::function<void()> h) override { resign = std::move(h); }

  // Another client took the keyboard, or the window went unviewable.
  void loseKey() {
    key = false;
    if (resign) resign();
  }
};

inline ScreenInfo screen(double x = 0, double band = 32, bool main = true) {
  ScreenInfo s;
  s.frame = {x, 0, 1920, 1080};
  s.visible = {x, band, 1920, 1080 - band};
  s.main = main;
  return s;
}

inline RunningApp app(const std::string& id) { return {id, id, 42}; }

// Key presses as the panel's key filter hands them over.
namespace panelkeys {

constexpr std::uint32_t kEsc = 0xff1b, kReturn = 0xff0d, kEnter = 0xff8d, kDown = 0xff54, kUp = 0xff52,
                        kBackSpace = 0xff08, kDelete = 0xffff;
constexpr std::uint32_t S = Shortcut::Shift, C = Shortcut::Ctrl, A = Shortcut::Alt, Su = Shortcut::Super;

inline KeyPress key(std::uint32_t sym, std::uint32_t mods = 0, std::string chars = {}) {
  KeyPress k{sym, mods, {}};
  k.chars = std::move(chars);
  return k;
}
// A letter or digit key as the X server names it.
inline KeyPress letter(char c, std::uint32_t mods = 0) { return key(std::uint32_t(c), mods, std::string(1, c)); }

}  // namespace panelkeys

// The model's alerts go to the panel's own prompt, as the application wires
// them; the controller that owns it comes after the model.
struct PromptForward {
  struct Forward final : AlertService {
    AlertService* to = nullptr;
    void ask(const Alert& alert, std::function<void(AlertAnswer)> answered) override {
      if (to) to->ask(alert, std::move(answered));
    }
  } forward;
};

struct PanelRig : PromptForward, ModelRig {
  FakeWorkspace workspace;
  FakeScreens screens;
  FakeEventMonitors monitors;
  FakeDisplayPrefs display;
  std::string dropFrom = "notch";
  bool ownWindowKey = false, modalWindow = false;
  FakePanelWindow* window = nullptr;
  std::vector<std::string> lines;
  std::unique_ptr<PanelController> panel;

  PanelRig() : ModelRig(true, nullptr, nullptr, &forward) {
    trusted = true;
    screens.list = {screen()};
    screens.at = ScreenPoint{500, 500};
    workspace.front = app("org.example.Editor");
    panel = std::make_unique<PanelController>(PanelController::Deps{
        workspace, screens, monitors, display, clock, [this] { return dropFrom; },
        [this](PanelState&) {
          auto w = std::make_unique<FakePanelWindow>();
          window = w.get();
          return w;
        },
        nullptr, [this] { return ownWindowKey; }, [this] { return modalWindow; },
        [this](const std::string& l) { lines.push_back(l); }, &pasteboard});
    panel->setModel(model.get());
    panel->setup();
    forward.to = &panel->prompt();
  }

  bool logged(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Lets every animation and delay run out.
  void settle() { clock.advance(1.0); }
  PanelMode mode() const { return panel->mode(); }
};

}  // namespace vd::test
