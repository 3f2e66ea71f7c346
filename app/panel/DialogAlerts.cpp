#include "app/panel/DialogAlerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vd {

void DialogAlerts::ask(const Alert& alert, std::function<void(AlertAnswer)> answered) {
  // Widgets need a widget application; without one nobody can be asked.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    answered({-1, {}});
    return;
  }
  auto* dialog = new QDialog;
  dialog->setObjectName(QStringLiteral("vd-alert"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Vandrel"));
  auto* layout = new QVBoxLayout(dialog);
  auto* message = new QLabel(QString::fromStdString(alert.message));
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  message->setWordWrap(true);
  layout->addWidget(message);
  auto* informative = new QLabel(QString::fromStdString(alert.informative));
  informative->setWordWrap(true);
  layout->addWidget(informative);

  QLineEdit* field = nullptr;
  if (alert.field) {
    field = new QLineEdit;
    field->setPlaceholderText(QString::fromStdString(alert.field->placeholder));
    field->setFixedSize(alert.field->width, alert.field->height);
    layout->addWidget(field);
  }

  if (alert.preview) {
    auto* preview = new QPlainTextEdit(QString::fromStdString(alert.preview->text));
    preview->setReadOnly(true);
    preview->setFixedSize(alert.preview->width, alert.preview->height);
    layout->addWidget(preview);
  }
  QCheckBox* check = nullptr;
  if (alert.suppression) {
    check = new QCheckBox(QString::fromStdString(*alert.suppression));
    layout->addWidget(check);
  }

  // The answer is given once, whichever way the dialog ends.
  auto pending = std::make_shared<std::function<void(AlertAnswer)>>(std::move(answered));
  auto finish = [pending, field, check](int button) {
    if (!*pending) return;
    auto answer = std::move(*pending);
    *pending = nullptr;
    answer({button, field ? field->text().toStdString() : std::string(), check && check->isChecked()});
  };

  auto* box = new QDialogButtonBox;
  for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
    auto* b = box->addButton(QString::fromStdString(alert.buttons[i]), QDialogButtonBox::ActionRole);
    if (i == 0) b->setDefault(true);
    QObject::connect(b, &QPushButton::clicked, dialog, [dialog, finish, i] {
      finish(int(i));
      dialog->close();
    });
  }
  layout->addWidget(box);
  QObject::connect(dialog, &QDialog::finished, dialog, [finish] { finish(-1); });

  dialog->open();
  if (field) field->setFocus();
}

}  // namespace vd
