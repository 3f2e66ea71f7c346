#pragma once

#include <QObject>
#include <QString>

#include "app/round/RoundMenuController.h"

namespace vd {

// The round menu view's way back to its controller.
class RoundActions : public QObject {
  Q_OBJECT
 public:
  explicit RoundActions(RoundMenuController::Callbacks callbacks, QObject* parent = nullptr)
      : QObject(parent), callbacks_(std::move(callbacks)) {}

  Q_INVOKABLE void pick(int id) {
    if (callbacks_.onPick) callbacks_.onPick(id);
  }
  // An unknown title does nothing.
  Q_INVOKABLE void tab(const QString& title) {
    const auto t = RoundTabs::fromTitle(title.toStdString());
    if (t && callbacks_.onTab) callbacks_.onTab(*t);
  }
  Q_INVOKABLE void close() {
    if (callbacks_.onClose) callbacks_.onClose();
  }

 private:
  RoundMenuController::Callbacks callbacks_;
};

}  // namespace vd
