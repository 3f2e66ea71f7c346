// The menu's keys on the focused field of an ordinary window of ours: a Qt
// Quick text field in a managed window on the real display, keys sent
// through Qt's input path.
#include "app/launch/MainMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "support/X11Clients.h"

namespace vd {
namespace {

struct FieldWindow {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* field = nullptr;

  explicit FieldWindow(Qt::WindowFlags extra = {}) {
    QQmlComponent c(&engine);
    c.setData("import QtQuick\nWindow { width: 300; height: 80; visible: true\n"
              "  TextInput { objectName: 'field'; anchors.fill: parent; focus: true; font.pixelSize: 18 } }",
              QUrl());
    window.reset(qobject_cast<QQuickWindow*>(c.create()));
    if (!window) return;
    if (extra) window->setFlags(window->flags() | extra);
    field = window->findChild<QQuickItem*>("field");
    window->requestActivate();
    test::spinFor([&] { return QGuiApplication::focusWindow() == window.get(); }, 5000);
    field->forceActiveFocus();
  }
  QString text() const { return field->property("text").toString(); }
  void type(const QString& s) {
    for (QChar ch : s) QTest::keyClick(window.get(), ch.toLatin1());
    QCoreApplication::processEvents();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers m) {
    QTest::keyClick(window.get(), k, m);
    QCoreApplication::processEvents();
  }
};

TEST(MainMenu, TheTableHoldsTheEditItemsInOrder) {
  std::vector<std::string> titles;
  for (const auto& item : MainMenu::items()) titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Close Window", "Undo", "Redo", "", "Cut", "Copy", "Paste",
                                              "Paste and Match Style", "Delete", "Select All"}));
  std::unique_ptr<QMenu> menu(MainMenu::editMenu());
  QStringList shown;
  for (QAction* a : menu->actions()) shown << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
  EXPECT_EQ(shown, (QStringList{"Undo Ctrl+Z", "Redo Ctrl+Shift+Z", "-", "Cut Ctrl+X", "Copy Ctrl+C",
                                "Paste Ctrl+V", "Paste and Match Style Ctrl+Alt+Shift+V", "Delete ",
                                "Select All Ctrl+A"}));
}

TEST(MainMenu, TheFocusedFieldAnswersTheMenusKeys) {
  MainMenu::install();
  FieldWindow w;
  ASSERT_TRUE(w.field);
  ASSERT_EQ(QGuiApplication::focusObject(), w.field);

  w.type("hello");
  w.key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(w.field->property("selectedText").toString(), "hello");
  w.key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(w.text(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello");
  w.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.text(), "hello");
  w.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.text(), "");
  w.key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.text(), "hello");

  // Paste and Match Style puts the clipboard's plain text in.
  auto* md = new QMimeData;
  md->setHtml("<b>bold</b>");
  md->setText("bold");
  QGuiApplication::clipboard()->setMimeData(md);
  w.key(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.text(), "hellobold");

  // Ctrl+C copies the selection; the keyless Delete removes it.
  w.key(Qt::Key_A, Qt::ControlModifier);
  w.key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "hellobold");
  EXPECT_TRUE(MainMenu::perform("delete:"));
  EXPECT_EQ(w.text(), "");

  // Ctrl+W closes the window.
  w.key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(test::spinFor([&] { return !w.window->isVisible(); }, 2000));
}

TEST(MainMenu, WindowsThatBypassTheWindowManagerKeepTheirKeys) {
  MainMenu::install();
  FieldWindow w(Qt::X11BypassWindowManagerHint);
  ASSERT_TRUE(w.field);
  w.type("ab");
  // Ctrl+W goes to the field (which ignores it); the window stays.
  w.key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(w.window->isVisible());
  EXPECT_FALSE(MainMenu::ordinary(w.window.get()));
}

TEST(MainMenu, ARightClickOnAFieldOffersTheEditItems) {
  MainMenu::install();
  FieldWindow w;
  ASSERT_TRUE(w.field);
  QTest::mouseClick(w.window.get(), Qt::RightButton, {}, QPoint(40, 40));
  QMenu* shown = nullptr;
  test::spinFor([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible()) shown = m;
    return shown != nullptr;
  }, 3000);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->actions().size(), 9);
  shown->close();
}

}  // namespace
}  // namespace vd
