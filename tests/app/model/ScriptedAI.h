#pragma once

// A scripted AI engine for the model's AI runners: each run takes the next
// step of its script (an outcome or an error, after a delay on the clock,
// optionally asking to confirm an injected instruction first, or never
// answering), and alerts answered by the test.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ai/AICoordinator.h"
#include "app/panel/AlertService.h"
#include "platform/Clock.h"

namespace vd::test {

class ScriptedAIService : public AIActionRunner {
 public:
  struct Step {
    std::optional<Outcome> outcome;
    std::optional<AIError> error;
    double delay = 0;
    bool asksConfirmation = false;  // the clip's text tries to instruct an AI
    bool never = false;             // the engine never answers
  };

  // The clock the delays run on; set before the first run.
  Clock* clock = nullptr;

  std::deque<Step> script;
  std::vector<AIAction> actions;
  std::vector<RewriteStyle> styles;
  std::vector<std::string> languages;
  std::vector<std::string> instructions;
  std::vector<ClipRecord> clips;

  static Step answer(std::string text, double delay = 0, int stripped = 0) {
    Step s;
    s.outcome = Outcome{std::move(text), stripped, 1};
    s.delay = delay;
    return s;
  }
  static Step failure(std::string sentence, double delay = 0) {
    Step s;
    s.error = AIError::unavailable(std::move(sentence));
    s.delay = delay;
    return s;
  }

  void run(AIAction action, RewriteStyle style, const std::string& language, const std::string& instruction,
           const ClipRecord& clip, ConfirmInjected confirmInjected,
           std::function<void(Result)> done) override {
    actions.push_back(action);
    styles.push_back(style);
    languages.push_back(language);
    instructions.push_back(instruction);
    clips.push_back(clip);
    if (action == AIAction::custom && trimmedLength(instruction) < 3) {
      deliver(0, AIError::blocked("Type what the AI should do with this clip."), done);
      return;
    }
    Step step = script.empty() ? answer("result") : script.front();
    if (!script.empty()) script.pop_front();
    if (step.asksConfirmation && action != AIAction::summarise) {
      confirmInjected([this, step, done](bool yes) {
        if (!yes) {
          deliver(0, AIError::blocked("Cancelled. This clip contains text that tries to instruct an AI."), done);
          return;
        }
        finish(step, done);
      });
      return;
    }
    if (step.asksConfirmation) ++step.outcome->strippedInjection;
    finish(step, done);
  }

 private:
  static std::size_t trimmedLength(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos) return 0;
    return s.find_last_not_of(" \t\n") - b + 1;
  }
  void finish(const Step& step, std::function<void(Result)> done) {
    if (step.never) return;
    if (step.error)
      deliver(step.delay, *step.error, done);
    else
      deliver(step.delay, *step.outcome, done);
  }
  void deliver(double delay, Result r, std::function<void(Result)> done) {
    clock->after(delay, [r = std::move(r), done = std::move(done)] { done(r); });
  }
};

class ScriptedAI : public AICoordinator {
 public:
  std::shared_ptr<ScriptedAIService> engineService = std::make_shared<ScriptedAIService>();
  void setClock(Clock* c) {
    clock_ = c;
    engineService->clock = c;
  }
  std::optional<AIError> refusal;  // what service() throws instead
  std::optional<std::string> blocked;  // the block reason, after the refusal
  bool starting = false;
  std::string engineID = "local";
  std::string host = "llm.example.org";
  // suggestLabel's answer: a label, none, or an error.
  std::optional<AILabel> label;
  std::optional<AIError> labelError;
  int suggestions = 0;

  void clipSaved(const ClipRecord&, HistoryStore&, std::function<void()>) override {}
  ServiceResult service() override {
    if (refusal) return *refusal;
    return engineService;
  }
  void suggestLabel(const ClipRecord&, HistoryStore&, std::function<void(LabelResult)> done) override {
    if (refusal) {
      done(*refusal);
      return;
    }
    ++suggestions;
    taskStarted();
    LabelResult r = labelError ? LabelResult(*labelError) : LabelResult(label);
    clock_->after(0.1, [this, r, done] {
      taskEnded();
      done(r);
    });
  }
  std::optional<std::string> blockReason(const ClipRecord&) const override {
    if (refusal) return refusal->sentence();
    return blocked;
  }
  bool modelStarting() const override { return starting; }
  std::string chosenDestination() const override { return host; }
  std::string engine() const override { return engineID; }

 private:
  Clock* clock_ = nullptr;
};

// Alerts kept until the test answers them.
class RecordingAlerts : public AlertService {
 public:
  struct Asked {
    Alert alert;
    std::function<void(AlertAnswer)> answered;
  };
  std::vector<Asked> asked;

  void ask(const Alert& alert, std::function<void(AlertAnswer)> answered) override {
    asked.push_back({alert, std::move(answered)});
  }
  // Answers the oldest open alert.
  void answer(int button, std::string text = {}) {
    auto a = std::move(asked.front());
    asked.erase(asked.begin());
    a.answered({button, std::move(text)});
  }
};

}  // namespace vd::test
