#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vd {

// Which clips the panel lists. A board scope carries its board id and a tag
// scope its tag text; the payload of every other case is ignored, so two
// scopes compare by case and, for board and tag, by payload.
struct Scope {
  enum class Kind { recent, pinned, board, tag, snippets, queue };

  Kind kind = Kind::recent;
  std::int64_t boardID = 0;
  std::string tag;

  static Scope recent() { return {}; }
  static Scope pinned() { return {Kind::pinned}; }
  static Scope board(std::int64_t id) { return {Kind::board, id}; }
  static Scope tagged(std::string t) { return {Kind::tag, 0, std::move(t)}; }
  static Scope snippets() { return {Kind::snippets}; }
  static Scope queue() { return {Kind::queue}; }

  bool operator==(const Scope& o) const {
    if (kind != o.kind) return false;
    if (kind == Kind::board) return boardID == o.boardID;
    if (kind == Kind::tag) return tag == o.tag;
    return true;
  }
};

}  // namespace vd

template <>
struct std::hash<vd::Scope> {
  std::size_t operator()(const vd::Scope& s) const noexcept {
    std::size_t h = std::hash<int>()(static_cast<int>(s.kind));
    if (s.kind == vd::Scope::Kind::board) h ^= std::hash<std::int64_t>()(s.boardID) * 31;
    if (s.kind == vd::Scope::Kind::tag) h ^= std::hash<std::string>()(s.tag) * 31;
    return h;
  }
};
