// The stand-in alert dialog on a real X server: its texts, the instruction
// field that has the keyboard first, and the answer it hands back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/panel/DialogAlerts.h"

namespace vd {
namespace {

template <class F>
bool spinFor(F done, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

QDialog* shownAlert() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "vd-alert" && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

Alert instructionAlert() {
  Alert a;
  a.message = "What should the AI do with this clip?";
  a.informative = "For example: turn it into a bullet list. The clip stays as it is; the result becomes a new clip.";
  a.buttons = {"Run", "Cancel"};
  a.field = Alert::Field{"Type an instruction", 360, 24};
  return a;
}

TEST(DialogAlerts, ShowsTheTextsAndHandsBackTheTypedInstruction) {
  DialogAlerts alerts;
  std::optional<AlertAnswer> answer;
  alerts.ask(instructionAlert(), [&](AlertAnswer a) { answer = a; });
  QDialog* dialog = nullptr;
  ASSERT_TRUE(spinFor([&] { return (dialog = shownAlert()) != nullptr; }));

  QStringList labels;
  for (auto* l : dialog->findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("What should the AI do with this clip?"));
  EXPECT_TRUE(labels.contains(
      "For example: turn it into a bullet list. The clip stays as it is; the result becomes a new clip."));
  auto* field = dialog->findChild<QLineEdit*>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->placeholderText(), "Type an instruction");
  EXPECT_EQ(field->size(), QSize(360, 24));
  ASSERT_TRUE(spinFor([&] { return field->hasFocus(); })) << "the field has the keyboard first";
  dialog->grab().save(QStringLiteral(VD_BINARY_DIR "/dialog_alert.png"));

  QTest::keyClicks(field, "turn it into a list");
  QPushButton* run = nullptr;
  for (auto* b : dialog->findChildren<QPushButton*>())
    if (b->text() == "Run") run = b;
  ASSERT_TRUE(run);
  run->click();
  ASSERT_TRUE(spinFor([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->button, 0);
  EXPECT_EQ(answer->text, "turn it into a list");
  EXPECT_TRUE(spinFor([] { return shownAlert() == nullptr; }));
}

TEST(DialogAlerts, ASecondButtonOrADismissalIsNoRun) {
  Alert a;
  a.message = "This clip contains text that tries to instruct an AI";
  a.informative = "Vandrel passes the clip to the model on this computer unchanged for this action. Run it anyway?";
  a.buttons = {"Run anyway", "Cancel"};
  for (bool dismiss : {false, true}) {
    DialogAlerts alerts;
    int answers = 0;
    AlertAnswer last;
    alerts.ask(a, [&](AlertAnswer x) {
      ++answers;
      last = x;
    });
    QDialog* dialog = nullptr;
    ASSERT_TRUE(spinFor([&] { return (dialog = shownAlert()) != nullptr; }));
    EXPECT_FALSE(dialog->findChild<QLineEdit*>());
    if (dismiss) {
      dialog->reject();
    } else {
      for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "Cancel") b->click();
    }
    ASSERT_TRUE(spinFor([&] { return answers > 0; }));
    spinFor([] { return false; }, 200);
    EXPECT_EQ(answers, 1) << "answered exactly once";
    EXPECT_EQ(last.button, dismiss ? -1 : 1);
  }
}

}  // namespace
}  // namespace vd

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
