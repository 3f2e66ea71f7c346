#include "app/actions/PanelAlerts.h"

#include <QStringList>
#include <QVariantMap>

namespace vd {

PanelAlerts::PanelAlerts(std::function<bool()> panelOpen, AlertService* fallback, QObject* parent)
    : QObject(parent), panelOpen_(std::move(panelOpen)), fallback_(fallback) {}

void PanelAlerts::ask(const Alert& alert, std::function<void(AlertAnswer)> answered) {
  if (!panelOpen_ || !panelOpen_()) {
    if (fallback_)
      fallback_->ask(alert, std::move(answered));
    else
      answered({-1, {}});
    return;
  }
  waiting_.push_back({alert, std::move(answered)});
  if (!current_) showNext();
}

void PanelAlerts::showNext() {
  current_.reset();
  if (!waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    current_ = std::move(next.alert);
    answered_ = std::move(next.answered);
  }
  emit currentChanged();
}

void PanelAlerts::answer(int button, const QString& text) {
  if (!current_) return;
  const int buttons = int(current_->buttons.size());
  auto answered = std::move(answered_);
  answered_ = nullptr;
  // The next card first: the answer may ask again.
  showNext();
  if (answered) answered({button >= 0 && button < buttons ? button : -1, text.toStdString()});
}

void PanelAlerts::dismissAll() {
  std::vector<std::function<void(AlertAnswer)>> ends;
  if (answered_) ends.push_back(std::move(answered_));
  for (auto& w : waiting_) ends.push_back(std::move(w.answered));
  waiting_.clear();
  answered_ = nullptr;
  if (current_) {
    current_.reset();
    emit currentChanged();
  }
  for (auto& end : ends)
    if (end) end({-1, {}});
}

QVariant PanelAlerts::currentVariant() const {
  if (!current_) return {};
  QVariantMap m;
  m["message"] = QString::fromStdString(current_->message);
  m["informative"] = QString::fromStdString(current_->informative);
  QStringList buttons;
  for (const auto& b : current_->buttons) buttons << QString::fromStdString(b);
  m["buttons"] = buttons;
  m["hasField"] = current_->field.has_value();
  m["placeholder"] = current_->field ? QString::fromStdString(current_->field->placeholder) : QString();
  m["fieldWidth"] = current_->field ? current_->field->width : 0;
  m["fieldHeight"] = current_->field ? current_->field->height : 0;
  return m;
}

}  // namespace vd
