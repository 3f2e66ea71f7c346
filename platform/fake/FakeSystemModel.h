#pragma once

#include <deque>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/SystemModel.h"
#include "platform/SystemModelError.h"

namespace vd {

// A system language model for tests: reports the availability and languages
// it is given and answers each request with the next scripted reply (a
// response or an error), else with `fallback`. Records every request.
class FakeSystemModel final : public SystemModel {
 public:
  using Reply = std::variant<Response, SystemModelError>;

  Availability available = Availability::available;
  std::vector<std::string> languages = {"en", "de", "fr", "es", "it", "ja"};
  Response fallback;

  void script(Reply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
  }
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int availabilityCalls() const {
    std::lock_guard lock(mutex_);
    return availabilityCalls_;
  }

  Availability availability() override {
    std::lock_guard lock(mutex_);
    ++availabilityCalls_;
    return available;
  }
  std::vector<std::string> supportedLanguages() override {
    std::lock_guard lock(mutex_);
    return languages;
  }
  Response respond(const Request& request, std::stop_token stop) override {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (stop.stop_requested()) throw SystemModelError(SystemModelError::Kind::cancelled);
    if (replies_.empty()) return fallback;
    Reply next = std::move(replies_.front());
    replies_.pop_front();
    if (auto* error = std::get_if<SystemModelError>(&next)) throw *error;
    return std::get<Response>(std::move(next));
  }

 private:
  mutable std::mutex mutex_;
  std::deque<Reply> replies_;
  std::vector<Request> requests_;
  int availabilityCalls_ = 0;
};

}  // namespace vd
