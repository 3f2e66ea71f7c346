#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/Subscription.h"

namespace vd {

// Handlers of one kind, visited in the order they were added. A handler
// may add or cancel others, or itself, while it runs: one cancelled on the
// way is not visited any more, one added on the way waits for the next
// visit. Main thread only.
template <class Handler>
class HandlerList {
 public:
  HandlerList() : state_(std::make_shared<State>()) {}
  HandlerList(const HandlerList&) = delete;
  HandlerList& operator=(const HandlerList&) = delete;

  Subscription add(Handler handler) {
    if (!handler) return {};
    const std::uint64_t id = state_->next++;
    state_->handlers.emplace(id, std::make_shared<Handler>(std::move(handler)));
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) s->handlers.erase(id);
    });
  }

  template <class Visit>
  void forEach(Visit&& visit) const {
    std::vector<std::uint64_t> ids;
    ids.reserve(state_->handlers.size());
    for (const auto& [id, h] : state_->handlers) ids.push_back(id);
    auto keep = state_;  // a handler may destroy the owner on the way
    for (std::uint64_t id : ids) {
      auto it = keep->handlers.find(id);
      if (it == keep->handlers.end()) continue;
      auto h = it->second;
      visit(*h);
    }
  }

  bool empty() const { return state_->handlers.empty(); }

 private:
  struct State {
    std::uint64_t next = 1;
    std::map<std::uint64_t, std::shared_ptr<Handler>> handlers;
  };
  std::shared_ptr<State> state_;
};

}  // namespace vd
