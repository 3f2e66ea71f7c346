#pragma once

#include <optional>

#include "app/panel/Alert.h"
#include "core/model/ClipRecord.h"

namespace vd {

class AppModel;

// Asks for a new board's name over the open panel and makes the board, with
// a clip on it when one is given. The answer comes later; meanwhile the
// panel stays open and clicks outside it do nothing.
namespace NewBoardPrompt {

// "New board", "Name the board.", an empty 240 x 24 field, "Create" and
// "Cancel".
Alert alert();

// "Create" with a name that is more than blanks and tabs makes the board
// (AppModel::newBoard trims the name); anything else does nothing.
void ask(AppModel& model, std::optional<ClipRecord> adding);

}  // namespace NewBoardPrompt
}  // namespace vd
