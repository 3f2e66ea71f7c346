#include "app/model/Toast.h"

#include <QUuid>

namespace vd {

Toast Toast::make(std::string text, std::optional<int> undoID) {
  return {std::move(text), undoID, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()};
}

}  // namespace vd
