#include "app/status/StatusItemController.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QPointer>

#include "app/launch/Updater.h"
#include "app/panel/AlertService.h"
#include "app/panel/PanelService.h"
#include "app/settings/Settings.h"
#include "app/shortcuts/HotkeyCenter.h"
#include "app/snap/SnapService.h"
#include "app/status/StatusItem.h"
#include "app/windows/WindowsService.h"
#include "core/settings/Preferences.h"
#include "core/text/Plural.h"

namespace vd {

namespace {

// Four blanks between a title and the shortcut it shows.
constexpr const char* kGap = "    ";

QColor windowText() { return QGuiApplication::palette().color(QPalette::WindowText); }

}  // namespace

StatusItemController::StatusItemController(Parts parts, QObject* parent)
    : QObject(parent), p_(std::move(parts)), menu_(new QMenu), pauseMenu_(new QMenu(menu_)) {
  // Built once; the rebuilt menu adds it each time. Its items never change.
  pauseMenu_->setTitle(QStringLiteral("Pause saving"));
  for (auto [title, minutes] : {std::pair{"5 minutes", 5}, {"15 minutes", 15}, {"1 hour", 60}, {"Until I resume", 0}}) {
    QAction* a = pauseMenu_->addAction(QString::fromUtf8(title));
    a->setData(minutes);
    connect(a, &QAction::triggered, this, [this, minutes] {
      pause(minutes ? std::optional<int>(minutes) : std::nullopt);
    });
  }
  connect(menu_, &QMenu::aboutToShow, this, &StatusItemController::menuNeedsUpdate);
}

StatusItemController::~StatusItemController() {
  if (tick_) p_.clock.cancel(tick_);
  if (qApp) qApp->removeEventFilter(this);
  delete menu_;
}

const char* StatusItemController::description(MenuBarGlyph::State state) {
  switch (state) {
    case MenuBarGlyph::State::paused: return "Vandrel, saving is paused";
    case MenuBarGlyph::State::blocked: return "Vandrel, can't see your copies";
    case MenuBarGlyph::State::normal: break;
  }
  return "Vandrel";
}

void StatusItemController::start() {
  if (started_) return;
  started_ = true;
  colour_ = windowText();
  p_.item.setMenu(menu_);
  trayKnown_ = p_.item.trayAvailable();
  if (!trayKnown_ && p_.log) p_.log(kNoTray);
  updateIcon();
  p_.item.show();
  if (qApp) qApp->installEventFilter(this);
  QPointer<StatusItemController> self(this);
  tick_ = p_.clock.every(kTick, 0.0, [self] {
    if (self) self->updateIcon();
  });
}

MenuBarGlyph::State StatusItemController::state() const {
  if (p_.settings.isPaused()) return MenuBarGlyph::State::paused;
  if (p_.captureBlocked && p_.captureBlocked()) return MenuBarGlyph::State::blocked;
  return MenuBarGlyph::State::normal;
}

void StatusItemController::updateIcon() {
  const MenuBarGlyph::State now = state();
  if (shown_ != now) {
    shown_ = now;
    redraw();
  }
  // Over D-Bus every set of the tooltip signals the host, so it is set only
  // when its text changes.
  const QString text = QString::fromUtf8(description(now));
  if (text != toolTip_) {
    toolTip_ = text;
    p_.item.setToolTip(text);
  }
  if (started_ && !trayKnown_ && p_.item.trayAvailable()) {
    trayKnown_ = true;
    if (p_.log) p_.log(kTrayArrived);
  }
}

void StatusItemController::redraw() {
  if (shown_) p_.item.setIcon(MenuBarGlyph::icon(*shown_, colour_));
}

bool StatusItemController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
    const QColor c = windowText();
    if (c != colour_) {
      colour_ = c;
      redraw();
    }
  }
  return QObject::eventFilter(watched, event);
}

QAction* StatusItemController::add(const QString& title, void (StatusItemController::*action)()) {
  QAction* a = menu_->addAction(title);
  connect(a, &QAction::triggered, this, action);
  return a;
}

void StatusItemController::menuNeedsUpdate() {
  // The pause submenu is ours and survives; every other item is remade.
  menu_->removeAction(pauseMenu_->menuAction());
  menu_->clear();
  const HotkeyTable& keys = p_.settings.values().hotkeys;

  add(QString::fromStdString("Open Vandrel" + std::string(kGap) + HotkeyCenter::shown("window", keys)),
      &StatusItemController::openWindow);
  menu_->addSeparator();

  if (p_.settings.isPaused()) {
    add(QStringLiteral("Resume saving"), &StatusItemController::resume);
    const std::optional<Date>& until = p_.settings.values().pausedUntil;
    if (until && *until < Preferences::kDistantFuture) {
      const QDateTime end = QDateTime::fromMSecsSinceEpoch(qint64(*until * 1000.0));
      QAction* a = menu_->addAction(QStringLiteral("Paused until ") +
                                    QLocale::system().toString(end.time(), QLocale::ShortFormat));
      a->setEnabled(false);
    }
  } else {
    menu_->addAction(pauseMenu_->menuAction());
  }
  // The clipboard is always readable on X11, so this shows only when a
  // test says capture is blocked.
  if (p_.captureBlocked && p_.captureBlocked())
    add(QStringLiteral("Vandrel can't see your copies: open Paste from Other Apps"),
        &StatusItemController::openPasteboardSettings);
  menu_->addSeparator();

  add(QString::fromStdString("Queue: " + plural(static_cast<long long>(p_.queueLength ? p_.queueLength() : 0), "clip")),
      &StatusItemController::openQueue);
  add(QString::fromStdString("Vadedu Radi" + std::string(kGap) + HotkeyCenter::shown("snap", keys)),
      &StatusItemController::snap);
  menu_->addSeparator();

  add(QStringLiteral("Settings…"), &StatusItemController::settings)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  add(QStringLiteral("Check for Updates…"), &StatusItemController::checkUpdates);
  menu_->addSeparator();
  add(QStringLiteral("Quit Vandrel"), &StatusItemController::quit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void StatusItemController::openWindow() { p_.panel.open(std::nullopt); }

void StatusItemController::openQueue() {
  p_.panel.open(std::nullopt);
  if (p_.showQueueScope) p_.showQueueScope();
}

void StatusItemController::snap() { p_.snap.begin(); }

void StatusItemController::pause(std::optional<int> minutes) {
  if (p_.pause) p_.pause(minutes);
  updateIcon();
}

void StatusItemController::resume() {
  p_.settings.setPausedUntil(std::optional<Date>());
  updateIcon();
}

void StatusItemController::settings() { p_.windows.showSettings(SettingsPage::general); }

// Linux has no setting that keeps an application from the clipboard, so
// there is nothing to open.
void StatusItemController::openPasteboardSettings() {}

void StatusItemController::checkUpdates() {
  // This build has no update framework, so there is never a controller.
  if (p_.updater.controller()) return;
  Alert alert;
  alert.message = kNotSetUp;
  alert.buttons = {"OK"};
  p_.alerts.ask(alert, [](AlertAnswer) {});
}

void StatusItemController::quit() {
  if (p_.quit) p_.quit();
}

}  // namespace vd
