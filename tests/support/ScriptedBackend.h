#pragma once

// An AI engine whose answers a test writes in advance: replies, errors and
// pauses, one per call in the order the calls come, and a responder for
// calls beyond the script. It records every request it is sent, so a test
// can tell exactly what would have reached a model.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/ai/AIBackend.h"
#include "core/ai/AIError.h"

namespace vd::test {

class ScriptedBackend : public AIBackend {
 public:
  enum class Pause { no, untilReleased };

  struct Call {
    AIRequest request;
    std::optional<AIStructured> structured;  // none for a text call
  };

  using Responder = std::function<std::string(const AIRequest&, std::optional<AIStructured>)>;

  ScriptedBackend() : responder_(defaultResponder) {}

  // Engine traits as the callers read them.
  void setKind(AIEngineKind kind) {
    std::lock_guard lock(m_);
    kind_ = kind;
  }
  void setMaxChunkChars(int chars) {
    std::lock_guard lock(m_);
    maxChunkChars_ = chars;
  }
  void setDestination(std::string destination) {
    std::lock_guard lock(m_);
    destination_ = std::move(destination);
  }

  // The next unanswered call gets this reply, or fails with this error; a
  // paused one waits for release() first (or ends cancelled when its stop
  // is requested).
  ScriptedBackend& reply(std::string text, Pause pause = Pause::no) {
    std::lock_guard lock(m_);
    script_.push_back(Step{std::move(text), std::nullopt, pause});
    return *this;
  }
  ScriptedBackend& fail(AIError error, Pause pause = Pause::no) {
    std::lock_guard lock(m_);
    script_.push_back(Step{{}, std::move(error), pause});
    return *this;
  }
  // What answers calls once the script is used up. By default: "ok" to a
  // text call and the smallest valid object to a structured one.
  void setResponder(Responder responder) {
    std::lock_guard lock(m_);
    responder_ = std::move(responder);
  }

  // Lets one paused call go on.
  void release() {
    {
      std::lock_guard lock(m_);
      ++releases_;
    }
    changed_.notify_all();
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(m_);
    return calls_;
  }
  std::size_t callCount() const {
    std::lock_guard lock(m_);
    return calls_.size();
  }
  // Every system and user text sent so far, in order.
  std::vector<std::string> sentTexts() const {
    std::lock_guard lock(m_);
    std::vector<std::string> out;
    for (const auto& c : calls_) {
      out.push_back(c.request.system);
      out.push_back(c.request.user);
    }
    return out;
  }
  // Waits until `count` calls have begun (a paused call counts once it
  // waits); false when that does not happen within `limit`.
  bool waitForCalls(std::size_t count,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
    std::unique_lock lock(m_);
    return changed_.wait_for(lock, limit, [&] { return calls_.size() >= count; });
  }

  AIEngineKind kind() const override {
    std::lock_guard lock(m_);
    return kind_;
  }
  int maxChunkChars() const override {
    std::lock_guard lock(m_);
    return maxChunkChars_;
  }
  std::string destination() const override {
    std::lock_guard lock(m_);
    return destination_;
  }

  std::string text(const AIRequest& request, std::stop_token stop) override {
    return answer(request, std::nullopt, stop);
  }
  std::string structured(const AIRequest& request, AIStructured as, std::stop_token stop) override {
    return answer(request, as, stop);
  }

  static std::string defaultResponder(const AIRequest&, std::optional<AIStructured> as) {
    if (!as) return "ok";
    switch (*as) {
      case AIStructured::label: return R"({"title":"Clip","tags":[]})";
      case AIStructured::plan: return R"({"keywords":["clip"],"kind":"any","daysBack":0})";
      case AIStructured::answer: return R"({"clip":0,"answer":""})";
    }
    return "{}";
  }

 private:
  struct Step {
    std::string reply;
    std::optional<AIError> error;
    Pause pause = Pause::no;
  };

  std::string answer(const AIRequest& request, std::optional<AIStructured> as, std::stop_token stop) {
    std::unique_lock lock(m_);
    calls_.push_back(Call{request, as});
    std::optional<Step> step;
    if (!script_.empty()) {
      step = std::move(script_.front());
      script_.pop_front();
    }
    changed_.notify_all();
    if (step && step->pause == Pause::untilReleased) {
      const bool released = changed_.wait(lock, stop, [&] { return releases_ > 0; });
      if (!released) throw AIError::cancelled();
      --releases_;
    }
    if (stop.stop_requested()) throw AIError::cancelled();
    if (!step) {
      const Responder responder = responder_;
      lock.unlock();
      return responder(request, as);
    }
    if (step->error) throw *step->error;
    return step->reply;
  }

  mutable std::mutex m_;
  mutable std::condition_variable_any changed_;
  AIEngineKind kind_ = AIEngineKind::cloud;
  int maxChunkChars_ = 100'000;
  std::string destination_ = "api.example.com";
  std::deque<Step> script_;
  Responder responder_;
  std::vector<Call> calls_;
  int releases_ = 0;
};

}  // namespace vd::test
