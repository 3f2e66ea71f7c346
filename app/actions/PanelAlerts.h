#pragma once

#include <QObject>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>

#include "app/panel/AlertService.h"

namespace vd {

// Alerts drawn as a modal card inside the open panel: a window of their own
// would be activated and take the paste target's place. While the panel is
// not open the fallback asks instead. Questions asked while a card shows
// wait their turn; a card left when the panel closes ends as dismissed.
// Main thread only.
class PanelAlerts : public QObject, public AlertService {
  Q_OBJECT
  // The alert on show as {message, informative, buttons, placeholder,
  // fieldWidth, fieldHeight}, or nothing.
  Q_PROPERTY(QVariant current READ currentVariant NOTIFY currentChanged)

 public:
  PanelAlerts(std::function<bool()> panelOpen, AlertService* fallback, QObject* parent = nullptr);

  void ask(const Alert& alert, std::function<void(AlertAnswer)> answered) override;

  // The card ended with that button (-1: dismissed) and the field's text.
  Q_INVOKABLE void answer(int button, const QString& text);
  // Every card still waiting ends as dismissed.
  Q_INVOKABLE void dismissAll();

  const std::optional<Alert>& current() const { return current_; }
  QVariant currentVariant() const;

 signals:
  void currentChanged();

 private:
  struct Waiting {
    Alert alert;
    std::function<void(AlertAnswer)> answered;
  };
  void showNext();

  std::function<bool()> panelOpen_;
  AlertService* fallback_;
  std::optional<Alert> current_;
  std::function<void(AlertAnswer)> answered_;
  std::deque<Waiting> waiting_;
};

}  // namespace vd
