#include "core/text/LineDiff.h"

#include <algorithm>
#include <unordered_map>

#include "core/text/UnicodeText.h"

namespace vd::LineDiff {
namespace {

// Equal lines get equal numbers, so the table is filled by integer compares.
std::vector<std::uint32_t> number(const std::vector<std::string_view>& lines,
                                  std::unordered_map<std::string, std::uint32_t>& ids) {
  std::vector<std::uint32_t> out;
  out.reserve(lines.size());
  for (std::string_view line : lines) {
    auto [it, added] = ids.try_emplace(UnicodeText::nfc(line), static_cast<std::uint32_t>(ids.size()));
    out.push_back(it->second);
  }
  return out;
}

}  // namespace

std::vector<Op> diff(std::string_view first, std::string_view second, std::int64_t cap) {
  // Clip texts are UTF-8; anything else is shown with replacement characters.
  const std::string a = UnicodeText::repaired(first);
  const std::string b = UnicodeText::repaired(second);
  const std::vector<std::string_view> la = UnicodeText::lines(a);
  const std::vector<std::string_view> lb = UnicodeText::lines(b);
  const auto n = static_cast<std::int64_t>(la.size());
  const auto m = static_cast<std::int64_t>(lb.size());
  if (n > cap || m > cap) {
    return {Op::removed("(too long to compare: more than " + std::to_string(cap) + " lines)")};
  }

  std::unordered_map<std::string, std::uint32_t> ids;
  const std::vector<std::uint32_t> x = number(la, ids);
  const std::vector<std::uint32_t> y = number(lb, ids);

  // L[i][j]: length of the longest common subsequence of x[i..] and y[j..].
  const std::size_t w = static_cast<std::size_t>(m) + 1;
  std::vector<std::uint32_t> L((static_cast<std::size_t>(n) + 1) * w, 0);
  auto at = [&](std::int64_t i, std::int64_t j) -> std::uint32_t& {
    return L[static_cast<std::size_t>(i) * w + static_cast<std::size_t>(j)];
  };
  for (std::int64_t i = n - 1; i >= 0; --i) {
    for (std::int64_t j = m - 1; j >= 0; --j) {
      at(i, j) = x[i] == y[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
  }

  std::vector<Op> out;
  out.reserve(static_cast<std::size_t>(n + m));
  std::int64_t i = 0, j = 0;
  while (i < n && j < m) {
    if (x[i] == y[j]) {
      out.push_back(Op::same(std::string(la[i])));
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      // Removal first on a tie, so a changed line reads old then new.
      out.push_back(Op::removed(std::string(la[i])));
      ++i;
    } else {
      out.push_back(Op::added(std::string(lb[j])));
      ++j;
    }
  }
  for (; i < n; ++i) out.push_back(Op::removed(std::string(la[i])));
  for (; j < m; ++j) out.push_back(Op::added(std::string(lb[j])));
  return out;
}

}  // namespace vd::LineDiff
