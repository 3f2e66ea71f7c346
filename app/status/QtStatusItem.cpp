#include "app/status/QtStatusItem.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vd {

QtStatusItem::QtStatusItem() : tray_(std::make_unique<QSystemTrayIcon>()) {
  // The item has nothing but its menu, so a left click opens it too. Qt
  // opens it itself on a right click (XEmbed) or the host does (D-Bus).
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated, tray_.get(),
                   [this](QSystemTrayIcon::ActivationReason why) {
                     if (why != QSystemTrayIcon::Trigger || !menu_ || menu_->isVisible()) return;
                     menu_->popup(QCursor::pos());
                   });
}

QtStatusItem::~QtStatusItem() = default;

void QtStatusItem::setIcon(const QIcon& icon) { tray_->setIcon(icon); }
void QtStatusItem::setToolTip(const QString& text) { tray_->setToolTip(text); }

void QtStatusItem::setMenu(QMenu* menu) {
  menu_ = menu;
  tray_->setContextMenu(menu);
}

void QtStatusItem::show() { tray_->show(); }

bool QtStatusItem::trayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace vd
