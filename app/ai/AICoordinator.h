#pragma once

#include <functional>

#include "core/model/ClipRecord.h"

namespace vd {

class HistoryStore;
class LocalRuntime;

// What the application model asks of the AI coordinator. The AI subsystem
// implements it; until it exists the application wires AIOff, which is what
// the coordinator does with AI switched off.
class AICoordinator {
 public:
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
};

// AI switched off: nothing is labelled and nothing is sent anywhere.
class AIOff final : public AICoordinator {
 public:
  void clipSaved(const ClipRecord&, HistoryStore&, std::function<void()>) override {}
};

}  // namespace vd
