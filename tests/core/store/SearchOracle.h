#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/ClipStore.h"
#include "core/text/UnicodeText.h"

namespace vd::testing {

// The search as the store's contract defines it, worked out in the test from
// the whole history (every clip, newest first by date, then by id) with no
// index at all. Good for texts whose only capitals are ASCII letters, where
// the trigram index's case folding and the pattern's agree.
class SearchOracle {
 public:
  explicit SearchOracle(ClipStore& store) : store_(store), all_(store.allClips()) {
    for (const auto& r : all_) boards_.push_back(store.boardIDs(r.id));
  }

  std::vector<std::int64_t> ids(std::string_view query, const ClipFilter& filter, int limit) const {
    const std::string trimmed = trim(query);
    const bool indexed = store_.ftsExpression(trimmed).has_value();
    std::vector<std::string> terms;
    if (indexed) terms = split(trimmed);
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < all_.size() && out.size() < std::size_t(limit); ++i) {
      const auto& r = all_[i];
      if (!filter.kinds.empty() && !filter.kinds.contains(r.kind)) continue;
      if (filter.app && r.sourceApp != filter.app) continue;
      if (filter.pinnedOnly && !r.pinned) continue;
      if (filter.boardID &&
          std::find(boards_[i].begin(), boards_[i].end(), *filter.boardID) == boards_[i].end()) {
        continue;
      }
      if (filter.tag && std::find(r.tags.begin(), r.tags.end(), *filter.tag) == r.tags.end()) {
        continue;
      }
      if (!trimmed.empty()) {
        const std::string text = lower(ClipStore::searchText(r));
        if (indexed) {
          bool all = true;
          for (const auto& t : terms) all = all && text.find(lower(t)) != std::string::npos;
          if (!all) continue;
        } else if (text.find(lower(trimmed)) == std::string::npos) {
          continue;
        }
      }
      out.push_back(r.id);
    }
    return out;
  }

  // ASCII letters only, as the pattern match folds them.
  static std::string lower(std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  }

 private:
  static std::string trim(std::string_view q) {
    if (!UnicodeText::isValidUtf8(q)) {
      const auto ascii = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
      while (!q.empty() && ascii(q.front())) q.remove_prefix(1);
      while (!q.empty() && ascii(q.back())) q.remove_suffix(1);
      return std::string(q);
    }
    return std::string(
        UnicodeText::trim(q, [](char32_t c) { return UnicodeText::isWhiteOrLineBreak(c); }));
  }
  static std::vector<std::string> split(const std::string& q) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t pos = 0; pos < q.size();) {
      const std::size_t at = pos;
      const char32_t cp = UnicodeText::decode(q, pos);
      if (UnicodeText::isWhiteOrLineBreak(cp)) {
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
      } else {
        cur += q.substr(at, pos - at);
      }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
  }

  ClipStore& store_;
  std::vector<ClipRecord> all_;
  std::vector<std::vector<std::int64_t>> boards_;
};

inline std::vector<std::int64_t> idsOf(const std::vector<ClipRecord>& records) {
  std::vector<std::int64_t> out;
  for (const auto& r : records) out.push_back(r.id);
  return out;
}

}  // namespace vd::testing
