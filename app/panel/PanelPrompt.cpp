#include "app/panel/PanelPrompt.h"

#include <utility>

namespace vd {

PanelPrompt::PanelPrompt(std::function<bool()> open, AlertService* elsewhere, QObject* parent)
    : QObject(parent), open_(std::move(open)), elsewhere_(elsewhere) {}

void PanelPrompt::ask(const Alert& alert, std::function<void(AlertAnswer)> answered) {
  if (!open_ || !open_()) {
    if (elsewhere_) elsewhere_->ask(alert, std::move(answered));
    else if (answered) answered({-1, {}});
    return;
  }
  waiting_.push_back({alert, std::move(answered)});
  if (waiting_.size() == 1) {
    setText({});
    setSuppressed(false);
    emit changed();
  }
}

void PanelPrompt::answer(int button) {
  if (waiting_.empty()) return;
  Waiting done = std::move(waiting_.front());
  waiting_.pop_front();
  const bool field = bool(done.alert.field);
  AlertAnswer a{button, field ? text_.toStdString() : std::string(),
                suppressed_ && done.alert.suppression.has_value()};
  setText({});
  setSuppressed(false);
  emit changed();
  // Last: an answer may well ask again.
  if (done.answered) done.answered(std::move(a));
}

void PanelPrompt::dismissAll() {
  while (!waiting_.empty()) answer(-1);
}

void PanelPrompt::setText(const QString& t) {
  if (t == text_) return;
  text_ = t;
  emit textChanged();
}

QString PanelPrompt::message() const { return alert() ? QString::fromStdString(alert()->message) : QString(); }
QString PanelPrompt::informative() const {
  return alert() ? QString::fromStdString(alert()->informative) : QString();
}
QStringList PanelPrompt::buttons() const {
  QStringList out;
  if (alert())
    for (const auto& b : alert()->buttons) out << QString::fromStdString(b);
  return out;
}
void PanelPrompt::setSuppressed(bool on) {
  if (on == suppressed_) return;
  suppressed_ = on;
  emit suppressedChanged();
}

QString PanelPrompt::preview() const {
  return hasPreview() ? QString::fromStdString(alert()->preview->text) : QString();
}
QString PanelPrompt::suppression() const {
  return alert() && alert()->suppression ? QString::fromStdString(*alert()->suppression) : QString();
}

QString PanelPrompt::placeholder() const {
  return hasField() ? QString::fromStdString(alert()->field->placeholder) : QString();
}

}  // namespace vd
