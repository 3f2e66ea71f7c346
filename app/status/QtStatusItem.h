#pragma once

#include <memory>

#include "app/status/StatusItem.h"

class QSystemTrayIcon;

namespace vd {

// The item through QSystemTrayIcon: a StatusNotifierItem with its D-Bus
// menu where a watcher with a host runs when it is made, else an XEmbed
// icon docked into the owner of _NET_SYSTEM_TRAY_S0, which Qt moves to a
// tray that starts, ends or comes back later. Needs a QApplication.
class QtStatusItem final : public StatusItem {
 public:
  QtStatusItem();
  ~QtStatusItem() override;

  void setIcon(const QIcon& icon) override;
  void setToolTip(const QString& text) override;
  void setMenu(QMenu* menu) override;
  void show() override;
  bool trayAvailable() const override;

 private:
  std::unique_ptr<QSystemTrayIcon> tray_;
  QMenu* menu_ = nullptr;
};

}  // namespace vd
