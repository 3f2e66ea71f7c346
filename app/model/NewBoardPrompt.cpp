#include "app/model/NewBoardPrompt.h"

#include <QPointer>

#include "app/model/AppModel.h"
#include "app/panel/AlertService.h"

namespace vd::NewBoardPrompt {

Alert alert() {
  Alert a;
  a.message = "New board";
  a.informative = "Name the board.";
  a.buttons = {"Create", "Cancel"};
  a.field = Alert::Field{"", 240, 24};
  return a;
}

void ask(AppModel& model, std::optional<ClipRecord> adding) {
  AlertService* alerts = model.alerts();
  if (!alerts) return;
  QPointer<AppModel> self(&model);
  alerts->ask(alert(), [self, adding = std::move(adding)](AlertAnswer a) {
    if (!self || a.button != 0) return;
    self->newBoard(a.text, adding);
  });
}

}  // namespace vd::NewBoardPrompt
