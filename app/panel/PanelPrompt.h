#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

#include "app/panel/AlertService.h"

namespace vd {

// The alerts of the open panel, drawn as one modal card inside it: a
// window of their own would be activated by the window manager, and the
// application in front would stop being the paste target (and, coming
// back, close the panel). One card shows at a time; alerts asked meanwhile
// wait their turn. Alerts asked while the panel is not open go elsewhere.
// Main thread only.
class PanelPrompt final : public QObject, public AlertService {
  Q_OBJECT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString informative READ informative NOTIFY changed)
  Q_PROPERTY(QStringList buttons READ buttons NOTIFY changed)
  Q_PROPERTY(bool hasField READ hasField NOTIFY changed)
  Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
  Q_PROPERTY(int fieldWidth READ fieldWidth NOTIFY changed)
  Q_PROPERTY(int fieldHeight READ fieldHeight NOTIFY changed)
  // The field's text as typed; the card writes it on every edit.
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

 public:
  // `open`: whether the panel is open to show the card. `elsewhere` asks
  // when it is not; without it such an alert is answered as dismissed.
  PanelPrompt(std::function<bool()> open, AlertService* elsewhere, QObject* parent = nullptr);

  void ask(const Alert& alert, std::function<void(AlertAnswer)> answered) override;

  bool shown() const { return !waiting_.empty(); }
  const Alert* alert() const { return shown() ? &waiting_.front().alert : nullptr; }

  // Ends the card on show by a button; -1: dismissed. The next alert
  // waiting shows before the answer is handed over.
  Q_INVOKABLE void answer(int button);
  // Return: the first button. Esc: dismissed.
  void confirm() { answer(0); }
  void dismiss() { answer(-1); }
  // The panel closed: every alert shown or waiting is dismissed.
  void dismissAll();

  QString message() const;
  QString informative() const;
  QStringList buttons() const;
  bool hasField() const { return alert() && alert()->field; }
  QString placeholder() const;
  int fieldWidth() const { return hasField() ? alert()->field->width : 0; }
  int fieldHeight() const { return hasField() ? alert()->field->height : 0; }
  QString text() const { return text_; }
  void setText(const QString& t);

 signals:
  void changed();
  void textChanged();

 private:
  struct Waiting {
    Alert alert;
    std::function<void(AlertAnswer)> answered;
  };

  std::function<bool()> open_;
  AlertService* elsewhere_;
  std::deque<Waiting> waiting_;
  QString text_;
};

}  // namespace vd
