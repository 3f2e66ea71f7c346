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
  Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
  Q_PROPERTY(QString preview READ preview NOTIFY changed)
  Q_PROPERTY(int previewWidth READ previewWidth NOTIFY changed)
  Q_PROPERTY(int previewHeight READ previewHeight NOTIFY changed)
  // The checkbox's title; empty: no checkbox.
  Q_PROPERTY(QString suppression READ suppression NOTIFY changed)
  // Whether the checkbox is ticked; the card writes it.
  Q_PROPERTY(bool suppressed READ suppressed WRITE setSuppressed NOTIFY suppressedChanged)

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
  bool hasPreview() const { return alert() && alert()->preview; }
  QString preview() const;
  int previewWidth() const { return hasPreview() ? alert()->preview->width : 0; }
  int previewHeight() const { return hasPreview() ? alert()->preview->height : 0; }
  QString suppression() const;
  bool suppressed() const { return suppressed_; }
  void setSuppressed(bool on);

 signals:
  void changed();
  void textChanged();
  void suppressedChanged();

 private:
  struct Waiting {
    Alert alert;
    std::function<void(AlertAnswer)> answered;
  };

  std::function<bool()> open_;
  AlertService* elsewhere_;
  std::deque<Waiting> waiting_;
  QString text_;
  bool suppressed_ = false;
};

}  // namespace vd
