#pragma once
// The history browser as the application builds it, in this process: the
// real watcher on the X11 clipboard, the encrypted history under the
// session keyring's key, the real panel controller and window with its
// views. What a test sees of it: the item tree, root screenshots and their
// text as Tesseract reads it.
#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/ai/AICoordinator.h"
#include "app/model/AppCaptureSettings.h"
#include "app/model/ModelWiring.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelShell.h"
#include "app/settings/Settings.h"
#include "core/capture/TextRules.h"
#include "platform/ClipboardWatcher.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/SecretServiceStore.h"
#include "platform/x11/TesseractRecognizer.h"
#include "platform/x11/X11DisplayPrefs.h"
#include "platform/x11/X11EventMonitors.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11KeySynth.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11Workspace.h"
#include "support/ScreenText.h"
#include "support/TempDir.h"
#include "support/X11Clients.h"

namespace vd::test {

class BrowserDesk {
 public:
  // `modelTrust` and `screenAllowed` stand in for the desktop's answers to
  // the model (as on a server without XTEST).
  explicit BrowserDesk(Trust* modelTrust = nullptr, std::function<bool()> screenAllowed = {}) {
    PanelShell::prepare();
    settings_.setNotchPopup(false);
    panel_ = std::make_unique<PanelController>(PanelController::Deps{
        workspace_,
        screens_,
        monitors_,
        display_,
        clock_,
        [] { return std::string("notch"); },
        [this](PanelState& state) -> std::unique_ptr<PanelWindow> {
          return PanelShell::build(engine_, state, *model_, clock_,
                                   [](const std::string& line) { std::cerr << line << "\n"; });
        },
        nullptr,
        [] { return false; },
        [] { return QGuiApplication::modalWindow() != nullptr; },
        [](const std::string&) {},
    });
    ModelWiring wiring{data_.path(), keyring_, watcher_, pasteboard_, recognizer_, clock_,
                       modelTrust ? *modelTrust : trust_, settings_, *panel_, ai_, std::move(screenAllowed)};
    // The panel draws the model's alerts and pastes with real keys, as the
    // application wires it.
    wiring.alerts = &panel_->prompt();
    wiring.keys = &keys_;
    model_ = &wiring.makeShared();
    panel_->setModel(model_);
    panel_->setup();
    model_->start();
  }
  ~BrowserDesk() {
    watcher_.setOwner(nullptr);
    if (panel_) panel_->close(false);
  }

  AppModel& model() { return *model_; }
  PanelController& panel() { return *panel_; }
  Settings& settings() { return settings_; }
  HistoryStore& store() { return *model_->store(); }
  bool ready() const { return model_ && !model_->storeError() && panel_->window(); }
  // A text clip copied `ago` seconds back, put straight into the store:
  // the model shows it once reloaded.
  std::int64_t addText(const std::string& text, double ago) {
    ClipRecord r;
    r.kind = ClipKind::text;
    r.text = text;
    r.created = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - ago;
    return store().insert(r, false);
  }

  QQuickWindow* window() const { return dynamic_cast<QQuickWindow*>(panel_->window()); }
  template <typename T = QQuickItem>
  T* item(const char* name) const {
    QQuickWindow* w = window();
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  // An item's rectangle on the screen.
  QRect onScreen(const QQuickItem* i) const {
    if (!i) return {};
    const QPointF p = i->mapToGlobal(QPointF(0, 0));
    return QRect(p.toPoint(), QSize(int(i->width()), int(i->height())));
  }

  bool open() {
    if (panel_->state().mode() != PanelMode::open) panel_->open(std::nullopt);
    // Grown to its size and the main view faded in. Under load a late focus
    // event from setting up the window in front can close the panel as it
    // opens; then it is opened again.
    QElapsedTimer sinceTry;
    sinceTry.start();
    const bool ok = spinFor([&] {
      if (panel_->state().mode() == PanelMode::closed && sinceTry.elapsed() > 1000) {
        panel_->open(std::nullopt);
        sinceTry.restart();
      }
      QQuickItem* s = item("surface");
      QQuickItem* slot = item("mainSlot");
      return s && panel_->state().mode() == PanelMode::open && panel_->state().size().height >= 558 &&
             (!slot || slot->opacity() >= 1);
    }, 8000);
    if (!ok) {
      QQuickItem* s = item("surface");
      std::cerr << "mode " << PanelState::name(panel_->state().mode()) << " surface " << (s ? s->height() : -1)
                << "\n";
    }
    return ok;
  }
  // Lets the view catch up with the model and draw it.
  void draw(int ms = 250) {
    spinFor([] { return false; }, ms);
  }

  QImage shot() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0).toImage();
  }
  // A click at a point of the screen through the X server.
  static bool clickAt(QPoint p) {
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
  }
  // Clicks row k of the clip list through the X server, holding the
  // modifier when one is given; the list must have one section title above
  // its rows.
  bool clickRow(int k, const char* modifier = nullptr) const {
    const QRect r = onScreen(item("clipList"));
    const int y = r.y() + 30 + k * 48 + 23;
    QStringList args{"mousemove", QString::number(r.x() + 150), QString::number(y)};
    if (modifier) args << "keydown" << modifier;
    args << "click" << "1";
    if (modifier) args << "keyup" << modifier;
    return run("xdotool", args).has_value();
  }
  // The part of a panel screenshot under an item.
  QImage under(const QImage& panel, const QQuickItem* i) const {
    return panel.copy(onScreen(i).translated(-onScreen(item("mainView")).topLeft()));
  }
  // The screen under the open surface, written as a PNG into the build
  // folder's screenshots/<folder>/ under `name`.
  QImage panelShot(const std::string& name, const std::string& folder = "browser") const {
    // The main view only: the clear margin below the outline would throw
    // off the reading's threshold.
    QQuickItem* s = item("mainView");
    QImage image = shot().copy(onScreen(s));
    const auto dir = std::filesystem::path(VD_BINARY_DIR) / "screenshots" / folder;
    std::filesystem::create_directories(dir);
    image.save(QString::fromStdString((dir / (name + ".png")).string()));
    return image;
  }
  // What Tesseract reads in an image: grey, dark text on light, enlarged.
  static std::string read(const QImage& image, int scale = 2) {
    const QImage grey = ocrReady(image, scale);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    grey.save(&b, "PNG");
    TesseractRecognizer r;
    return r.recognise(Bytes(png.begin(), png.end())).text;
  }

 private:
  TempDir data_, config_;
  X11Pasteboard pasteboard_;
  X11Workspace workspace_;
  X11Trust trust_;
  X11KeySynth keys_;
  QtClock clock_;
  QtImageCodec codec_;
  TesseractRecognizer recognizer_;
  SecretServiceStore keyring_;
  Settings settings_{config_.path()};
  AppCaptureSettings prefs_{settings_};
  ClipboardWatcher watcher_{{pasteboard_, workspace_, trust_, clock_, codec_, prefs_, TextRules::standard(), {}}};
  AIOff ai_;
  X11Screens screens_;
  X11EventMonitors monitors_;
  X11DisplayPrefs display_;
  QQmlApplicationEngine engine_;
  std::unique_ptr<PanelController> panel_;
  AppModel* model_ = nullptr;
};

}  // namespace vd::test
