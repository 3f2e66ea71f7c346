#pragma once

#include <stdexcept>
#include <string>

namespace vd {

// Why the local model server could not be started, with the sentence the
// user is shown.
class LocalRuntimeError : public std::runtime_error {
 public:
  enum class Kind { startFailed, exitedEarly, missingRuntime, missingModel, startTimeout };

  static LocalRuntimeError startFailed(const std::string& why) {
    return {Kind::startFailed, why, 0, "The model couldn't start: " + why};
  }
  // The exit code, or the number of the signal that ended it.
  static LocalRuntimeError exitedEarly(int code) {
    return {Kind::exitedEarly, {}, code,
            "The model program stopped while starting (exit code " + std::to_string(code) + ")."};
  }
  // No server program is shipped on Linux, so the sentence says where to
  // set one rather than blaming the build.
  static LocalRuntimeError missingRuntime() {
    return {Kind::missingRuntime, {}, 0, "llama-server wasn't found. Install it or set its path in Settings > AI."};
  }
  static LocalRuntimeError missingModel() {
    return {Kind::missingModel, {}, 0, "The model file isn't on this computer. Download it in Settings > AI."};
  }
  static LocalRuntimeError startTimeout() {
    return {Kind::startTimeout, {}, 0, "The model took too long to load and was stopped."};
  }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  int code() const { return code_; }
  const std::string& sentence() const { return sentence_; }

  bool operator==(const LocalRuntimeError& o) const {
    return kind_ == o.kind_ && text_ == o.text_ && code_ == o.code_;
  }

 private:
  LocalRuntimeError(Kind kind, std::string text, int code, std::string sentence)
      : std::runtime_error(sentence), kind_(kind), text_(std::move(text)), code_(code),
        sentence_(std::move(sentence)) {}

  Kind kind_;
  std::string text_;
  int code_;
  std::string sentence_;
};

}  // namespace vd
