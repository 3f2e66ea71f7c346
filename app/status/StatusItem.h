#pragma once

#include <functional>

#include <QIcon>
#include <QString>

class QMenu;

namespace vd {

// The one icon the application keeps in the desktop's tray, with its menu.
// QtStatusItem puts it there; tests record what it was asked.
class StatusItem {
 public:
  virtual ~StatusItem() = default;

  virtual void setIcon(const QIcon& icon) = 0;
  // Over D-Bus every set signals the tray host, changed or not.
  virtual void setToolTip(const QString& text) = 0;
  // The menu of both the right and the left click; the caller keeps it.
  virtual void setMenu(QMenu* menu) = 0;
  virtual void show() = 0;
  // Whether a tray is there now to hold the item.
  virtual bool trayAvailable() const = 0;
};

}  // namespace vd
