#pragma once

#include <string>
#include <utility>

namespace vd {

// Why AI work did not happen or failed, with the sentence to show. The
// application never looks at the kind to word anything: it shows the
// sentence.
struct AIError {
  enum class Kind {
    blocked,        // AI off, a clip refused, an instruction refused, a cancelled confirmation
    notConfigured,  // no engine chosen
    unavailable,    // the chosen engine is not ready
    engine,         // the engine failed while working
  };

  Kind kind = Kind::engine;
  std::string sentence;

  static AIError blocked(std::string s) { return {Kind::blocked, std::move(s)}; }
  static AIError notConfigured(std::string s) { return {Kind::notConfigured, std::move(s)}; }
  static AIError unavailable(std::string s) { return {Kind::unavailable, std::move(s)}; }
  static AIError engine(std::string s) { return {Kind::engine, std::move(s)}; }

  bool operator==(const AIError&) const = default;
};

}  // namespace vd
