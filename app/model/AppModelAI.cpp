// AI actions on one clip, started from the preview: the work is the AI
// coordinator's and its service's; every outcome reaches the user as a
// toast, and a result becomes a new clip.
#include <QPointer>

#include <memory>
#include <variant>

#include "app/ai/AICoordinator.h"
#include "app/model/AppModel.h"
#include "app/panel/AlertService.h"
#include "platform/Clock.h"

namespace vd {

namespace {

constexpr const char* kWorking = "Working on it…";
constexpr const char* kStarting = "Starting the model…";
constexpr double kStartingNoticeSeconds = 0.4;

}  // namespace

void AppModel::startingNotice() {
  if (!clock_ || !ai_) return;
  QPointer<AppModel> self(this);
  clock_->after(kStartingNoticeSeconds, [self] {
    if (self && self->ai_->modelStarting()) self->flash(kStarting);
  });
}

void AppModel::confirmInjected(std::function<void(bool)> answer) {
  if (!alerts_) {
    // Nobody can be asked: the text is not sent as it is.
    answer(false);
    return;
  }
  const std::string destination =
      ai_ && ai_->engine() == "cloud" ? ai_->chosenDestination() : std::string("the model on this computer");
  Alert alert;
  alert.message = "This clip contains text that tries to instruct an AI";
  alert.informative = "Vandrel passes the clip to " + destination + " unchanged for this action. Run it anyway?";
  alert.buttons = {"Run anyway", "Cancel"};
  alerts_->ask(alert, [answer = std::move(answer)](AlertAnswer a) { answer(a.button == 0); });
}

void AppModel::runAI(AIAction action, RewriteStyle style, const std::string& language,
                     const std::string& instruction, const ClipRecord& clip) {
  flash(kWorking);
  startingNotice();
  if (!ai_) {
    flash(AICoordinator::kAIOff);
    return;
  }
  AICoordinator::ServiceResult got = ai_->service();
  if (const auto* error = std::get_if<AIError>(&got)) {
    flash(error->sentence());
    return;
  }
  std::shared_ptr<AIActionRunner> service = std::get<std::shared_ptr<AIActionRunner>>(got);
  if (!service) {
    flash(AICoordinator::kAIOff);
    return;
  }
  // Asked again at the click: the menu that offered the action may have
  // been drawn before the gate or the engine changed its mind.
  if (std::optional<std::string> reason = ai_->blockReason(clip)) {
    flash(*reason);
    return;
  }

  QPointer<AppModel> self(this);
  AICoordinator* ai = ai_;
  auto confirm = [self](std::function<void(bool)> answer) {
    if (!self) {
      answer(false);
      return;
    }
    self->confirmInjected(std::move(answer));
  };
  // Counted: two overlapping actions keep the coordinator running until
  // the second one ends.
  ai->taskStarted();
  service->run(action, style, language, instruction, clip, confirm,
               [self, ai, service, clip](AIActionRunner::Result result) {
                 ai->taskEnded();
                 if (!self) return;
                 if (const auto* error = std::get_if<AIError>(&result)) {
                   self->flash(error->sentence());
                   return;
                 }
                 const auto& outcome = std::get<AIActionRunner::Outcome>(result);
                 if (!self->saveDerived(outcome.text, clip)) return;
                 self->flash(outcome.strippedInjection > 0
                                 ? "Done. A sentence that tried to instruct the AI was left out."
                                 : "Done. Saved as a new clip, badged Made by Vandrel.");
               });
}

void AppModel::runCustomAI(const ClipRecord& clip) {
  if (!alerts_) return;
  Alert alert;
  alert.message = "What should the AI do with this clip?";
  alert.informative =
      "For example: turn it into a bullet list. The clip stays as it is; the result becomes a new clip.";
  alert.buttons = {"Run", "Cancel"};
  alert.field = Alert::Field{"Type an instruction", 360, 24};
  QPointer<AppModel> self(this);
  alerts_->ask(alert, [self, clip](AlertAnswer a) {
    if (!self || a.button != 0) return;
    // Passed as typed: refusing a short instruction is the service's work.
    self->runAI(AIAction::custom, RewriteStyle::shorter, "English", a.text, clip);
  });
}

void AppModel::suggestLabel(const ClipRecord& clip) {
  flash(kWorking);
  startingNotice();
  if (!ai_) {
    flash(AICoordinator::kAIOff);
    return;
  }
  if (!store_) {
    sayUnavailable();
    return;
  }
  QPointer<AppModel> self(this);
  ai_->suggestLabel(clip, *store_, [self](AICoordinator::LabelResult result) {
    if (!self) return;
    if (const auto* error = std::get_if<AIError>(&result)) {
      self->flash(error->sentence());
      return;
    }
    const auto& label = std::get<std::optional<AILabel>>(result);
    if (!label) {
      self->flash("Nothing to add for this clip.");
      return;
    }
    self->reload();
    self->flash("Titled \u201C" + label->title + "\u201D");
  });
}

}  // namespace vd
