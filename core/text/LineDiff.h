#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Line-by-line comparison of two texts for the diff sheet: a longest common
// subsequence of lines, listed top to bottom.
namespace vd::LineDiff {

// One row of a diff: a line common to both texts, only in the second
// (`added`) or only in the first (`removed`), without its line feed.
struct Op {
  enum class Kind { same, added, removed };
  Kind kind = Kind::same;
  std::string line;

  static Op same(std::string l) { return {Kind::same, std::move(l)}; }
  static Op added(std::string l) { return {Kind::added, std::move(l)}; }
  static Op removed(std::string l) { return {Kind::removed, std::move(l)}; }
  bool operator==(const Op&) const = default;
};

// Lines are cut at LF (a CR stays on its line) and compared under canonical
// equivalence. When either text has more than `cap` lines the result is one
// `removed` row saying so, since the table grows with the product of both.
std::vector<Op> diff(std::string_view first, std::string_view second, std::int64_t cap);

}  // namespace vd::LineDiff
