#pragma once

#include <string>

namespace vd {

// What is wrong with a model's reply, as the output guards judge it.
struct GuardFailure {
  enum class Kind { droppedToken, empty, notShorter, truncated, placeholder };

  Kind kind = Kind::empty;
  std::string token;  // only for droppedToken: the link or number token lost

  static GuardFailure droppedToken(std::string token) { return {Kind::droppedToken, std::move(token)}; }
  static GuardFailure empty() { return {Kind::empty, {}}; }
  static GuardFailure notShorter() { return {Kind::notShorter, {}}; }
  static GuardFailure truncated() { return {Kind::truncated, {}}; }
  static GuardFailure placeholder() { return {Kind::placeholder, {}}; }

  // "dropped " and the token, "empty", "not shorter", "truncated" or
  // "placeholder".
  std::string description() const {
    switch (kind) {
      case Kind::droppedToken: return "dropped " + token;
      case Kind::empty: return "empty";
      case Kind::notShorter: return "not shorter";
      case Kind::truncated: return "truncated";
      case Kind::placeholder: return "placeholder";
    }
    return {};
  }

  friend bool operator==(const GuardFailure&, const GuardFailure&) = default;
};

}  // namespace vd
