#include "app/launch/MainMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

namespace vd {
namespace {

MainMenu* installed = nullptr;

bool isTextField(const QObject* o) {
  return o && (o->inherits("QQuickTextInput") || o->inherits("QQuickTextEdit") ||
               o->inherits("QLineEdit") || o->inherits("QTextEdit") || o->inherits("QPlainTextEdit"));
}

bool call(QObject* o, const char* method) { return QMetaObject::invokeMethod(o, method); }

// The selection of a field, removed; the field's own method for Delete.
bool removeSelection(QObject* field) {
  if (field->inherits("QLineEdit")) return call(field, "del");
  const int start = field->property("selectionStart").toInt();
  const int end = field->property("selectionEnd").toInt();
  if (start == end) return true;
  return QMetaObject::invokeMethod(field, "remove", Q_ARG(int, start), Q_ARG(int, end));
}

bool pastePlain(QObject* field) {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return false;
  if (field->inherits("QLineEdit")) return QMetaObject::invokeMethod(field, "insert", Q_ARG(QString, text));
  if (field->inherits("QTextEdit") || field->inherits("QPlainTextEdit"))
    return QMetaObject::invokeMethod(field, "insertPlainText", Q_ARG(QString, text));
  removeSelection(field);
  const int at = field->property("cursorPosition").toInt();
  return QMetaObject::invokeMethod(field, "insert", Q_ARG(int, at), Q_ARG(QString, text));
}

QQuickItem* textItemAt(QQuickItem* item, QPointF scenePos) {
  QQuickItem* found = nullptr;
  while (item) {
    if (isTextField(item)) found = item;
    const QPointF local = item->mapFromScene(scenePos);
    item = item->childAt(local.x(), local.y());
  }
  return found;
}

}  // namespace

const std::vector<MainMenu::Item>& MainMenu::items() {
  static const std::vector<Item> table = {
      {"File", "Close Window", "performClose:", QKeySequence(Qt::CTRL | Qt::Key_W)},
      {"Edit", "Undo", "undo:", QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {"Edit", "Redo", "redo:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
      {"Edit", "", "", QKeySequence()},
      {"Edit", "Cut", "cut:", QKeySequence(Qt::CTRL | Qt::Key_X)},
      {"Edit", "Copy", "copy:", QKeySequence(Qt::CTRL | Qt::Key_C)},
      {"Edit", "Paste", "paste:", QKeySequence(Qt::CTRL | Qt::Key_V)},
      {"Edit", "Paste and Match Style", "pasteAsPlainText:",
       QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_V)},
      {"Edit", "Delete", "delete:", QKeySequence()},
      {"Edit", "Select All", "selectAll:", QKeySequence(Qt::CTRL | Qt::Key_A)},
  };
  return table;
}

MainMenu* MainMenu::install() {
  delete installed;
  installed = new MainMenu(qApp);
  qApp->installEventFilter(installed);
  return installed;
}

bool MainMenu::ordinary(const QWindow* window) {
  if (!window) return false;
  const Qt::WindowFlags f = window->flags();
  return !(f & Qt::X11BypassWindowManagerHint) && window->type() != Qt::Popup &&
         window->type() != Qt::ToolTip;
}

bool MainMenu::perform(const std::string& action) {
  if (action == "performClose:") {
    QWindow* w = QGuiApplication::focusWindow();
    if (!ordinary(w)) return false;
    return w->close();
  }
  QObject* field = QGuiApplication::focusObject();
  if (!isTextField(field)) return false;
  if (action == "undo:") return call(field, "undo");
  if (action == "redo:") return call(field, "redo");
  if (action == "cut:") return call(field, "cut");
  if (action == "copy:") return call(field, "copy");
  if (action == "paste:") return call(field, "paste");
  if (action == "pasteAsPlainText:") return pastePlain(field);
  if (action == "delete:") return removeSelection(field);
  if (action == "selectAll:") return call(field, "selectAll");
  return false;
}

QMenu* MainMenu::editMenu() {
  auto* menu = new QMenu;
  for (const Item& item : items()) {
    if (std::string(item.menu) != "Edit") continue;
    if (!*item.title) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(QString::fromUtf8(item.title));
    a->setShortcut(item.key);
    a->setShortcutVisibleInContextMenu(true);
    const std::string action = item.action;
    connect(a, &QAction::triggered, menu, [action] { perform(action); });
  }
  return menu;
}

bool MainMenu::contextMenu(QWindow* window, QPoint local, QPoint global) {
  auto* quick = qobject_cast<QQuickWindow*>(window);
  if (!quick || !qobject_cast<QApplication*>(qApp)) return false;
  QQuickItem* field = textItemAt(quick->contentItem(), QPointF(local));
  if (!field) return false;
  field->forceActiveFocus(Qt::MouseFocusReason);
  QMenu* menu = editMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(global);
  return true;
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
  auto* window = qobject_cast<QWindow*>(watched);
  if (!window || !ordinary(window)) return false;
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeySequence pressed(QKeyCombination(mods, Qt::Key(key->key())));
    for (const Item& item : items()) {
      if (item.key.isEmpty() || item.key != pressed) continue;
      // Keys nothing takes go on to the window, as without a menu.
      return perform(item.action);
    }
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton) return false;
    return contextMenu(window, mouse->position().toPoint(), mouse->globalPosition().toPoint());
  }
  return false;
}

}  // namespace vd
