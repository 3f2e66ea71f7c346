#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPoint>

#include <string>
#include <vector>

class QMenu;
class QWindow;

namespace vd {

// The application's menu, which lives for its keys: without a main window a
// Linux program has no menu bar. Its items are application actions on the
// focused field of our ordinary windows (settings, onboarding, dialogs), and
// the Edit items form those fields' right-click menu. The panel and the
// other floating surfaces bypass the window manager and handle their own
// keys, so the menu leaves them alone. Main thread only.
class MainMenu : public QObject {
  Q_OBJECT
 public:
  struct Item {
    const char* menu;    // "File" or "Edit"
    const char* title;   // empty: a separator
    const char* action;  // the standard action it sends to the focused field
    QKeySequence key;    // empty: no key
  };

  // File: Close Window; Edit: Undo, Redo, separator, Cut, Copy, Paste,
  // Paste and Match Style, Delete, Select All.
  static const std::vector<Item>& items();

  // Installs the menu on the application, replacing an earlier one.
  static MainMenu* install();

  // Sends an action to the focused field (or, for "performClose:", closes
  // the focused window). False when nothing took it.
  static bool perform(const std::string& action);

  // The Edit items as a menu for a field; the caller owns it.
  static QMenu* editMenu();

  // Whether a window is one of our ordinary (managed) windows.
  static bool ordinary(const QWindow* window);

 protected:
  explicit MainMenu(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool contextMenu(QWindow* window, QPoint local, QPoint global);
};

}  // namespace vd
