#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/ai/AIActionRunner.h"
#include "app/ai/AskState.h"
#include "core/ai/AIError.h"
#include "core/ai/AILabel.h"
#include "core/ai/LocalRuntime.h"
#include "core/model/ClipRecord.h"

namespace vd {

class HistoryStore;

// What the application model asks of the AI coordinator. The AI subsystem
// implements it; until it exists the application wires AIOff, which is what
// the coordinator does with AI switched off. Main thread only.
class AICoordinator {
 public:
  using ServiceResult = std::variant<std::shared_ptr<AIActionRunner>, AIError>;
  using LabelResult = std::variant<std::optional<AILabel>, AIError>;

  static constexpr const char* kAIOff = "AI is off. Turn it on in Settings > AI.";
  static constexpr const char* kNoEngine = "Choose an engine in Settings > AI.";
  static constexpr const char* kTurnOn = "Turn on AI in Settings > AI.";

  virtual ~AICoordinator() = default;

  // A clip was saved under its store id. The coordinator may give it a title
  // and tags (by rules at once, or later by a model, writing through the
  // store) and then calls `changed` on the main thread. It ignores secrets
  // and ids below 1, returns at once and reports no errors.
  virtual void clipSaved(const ClipRecord& record, HistoryStore& store,
                         std::function<void()> changed) = 0;

  // At launch: ends a local model server that an earlier process left
  // running, without waiting for it to end. Nothing by default.
  virtual void appLaunched() {}

  // The local model server started in this process; none by default.
  virtual LocalRuntime* runtime() { return nullptr; }
  // The operations below answer as with AI switched off by default.

  // A service over the chosen engine, or why there is none: AI off
  // (kAIOff), no engine chosen (kNoEngine), the engine not ready (its
  // status sentence).
  virtual ServiceResult service() { return AIError::blocked(kAIOff); }

  // Suggests a title and tags for the clip now: gets the service first (its
  // error comes before anything else), runs while `running()`, writes a
  // returned title (source "ai") and then its tags through the store, and
  // calls `done` once on the main thread with the label, nothing, or the
  // error.
  virtual void suggestLabel(const ClipRecord& clip, HistoryStore& store,
                            std::function<void(LabelResult)> done) {
    (void)clip;
    (void)store;
    done(AIError::blocked(kAIOff));
  }

  // Why no AI action may run on the clip now, or nothing: AI off
  // (kTurnOn), no engine chosen (kNoEngine), the engine not ready (its
  // status sentence), else the AI gate's refusal. The menu only shows it;
  // every run asks again.
  virtual std::optional<std::string> blockReason(const ClipRecord& clip) const {
    (void)clip;
    return std::string(kTurnOn);
  }

  // True while the local model server is starting.
  virtual bool modelStarting() const { return false; }
  // Where a cloud engine sends clip text (the host of its address), "this
  // computer" for the others.
  virtual std::string chosenDestination() const { return "this computer"; }
  // The chosen engine's id: "apple", "local", "cloud", or empty.
  virtual std::string engine() const { return {}; }

  // Answers a question about the history, asynchronously: trims blanks and
  // line breaks, ignores two characters or fewer, else sets askState to
  // working at once and later to done or failed. Nothing by default.
  virtual void ask(const std::string& question, HistoryStore& store) {
    (void)question;
    (void)store;
  }

  // The question the ask card shows; none while no card shows.
  const std::optional<AskState>& askState() const { return askState_; }
  void setAskState(std::optional<AskState> state) {
    askState_ = std::move(state);
    if (askStateChanged) askStateChanged();
  }
  // Called after every change of askState; set by whoever draws the card.
  std::function<void()> askStateChanged;

  // True while an AI action or an on-demand suggestion runs. Tasks are
  // counted, so the first of two overlapping ones to end does not clear it.
  bool running() const { return runningTasks_ > 0; }
  void taskStarted() { ++runningTasks_; }
  void taskEnded() {
    if (runningTasks_ > 0) --runningTasks_;
  }

 private:
  int runningTasks_ = 0;
  std::optional<AskState> askState_;
};

// AI switched off: nothing is labelled and nothing is sent anywhere.
class AIOff final : public AICoordinator {
 public:
  void clipSaved(const ClipRecord&, HistoryStore&, std::function<void()>) override {}
};

}  // namespace vd
