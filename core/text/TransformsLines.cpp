#include <algorithm>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/text/Graphemes.h"
#include "core/text/TransformFunctions.h"
#include "core/text/UnicodeText.h"

namespace vd::TransformFunctions {
namespace {

using namespace UnicodeText;

// The order of a file browser: case and accents only break ties, runs of
// digits compare by value, the user's locale decides the rest. The POSIX
// locale means no choice was made; its collation is plain code-point order,
// so the root collation stands in for it.
std::unique_ptr<icu::Collator> lineCollator() {
  static const std::unique_ptr<icu::Collator> prototype = []() -> std::unique_ptr<icu::Collator> {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX" || std::string_view(locale.getLanguage()).empty())
      locale = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !c) {
      status = U_ZERO_ERROR;
      c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (U_FAILURE(status) || !c) return nullptr;
    c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return c;
  }();
  if (!prototype) throw std::bad_alloc();
  std::unique_ptr<icu::Collator> copy(prototype->clone());
  if (!copy) throw std::bad_alloc();
  return copy;
}

Result sorted(std::string_view text, bool descending) {
  const std::vector<std::string_view> lines = UnicodeText::lines(text);
  // Sort keys once per distinct line; then a stable counting pass by rank, so
  // that many repeated lines cost no more than one.
  std::unordered_map<std::string_view, std::size_t> ids;
  std::vector<std::size_t> idOfLine;
  idOfLine.reserve(lines.size());
  std::vector<std::string_view> distinct;
  for (std::string_view l : lines) {
    auto [it, added] = ids.try_emplace(l, distinct.size());
    if (added) distinct.push_back(l);
    idOfLine.push_back(it->second);
  }
  auto collator = lineCollator();
  std::vector<std::string> keys(distinct.size());
  std::vector<uint8_t> buffer(256);
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(distinct[i].data(), static_cast<int32_t>(distinct[i].size())));
    int32_t n = collator->getSortKey(u, buffer.data(), static_cast<int32_t>(buffer.size()));
    if (n > static_cast<int32_t>(buffer.size())) {
      buffer.resize(static_cast<std::size_t>(n));
      n = collator->getSortKey(u, buffer.data(), n);
    }
    keys[i].assign(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(std::max(n, 0)));
  }
  std::vector<std::size_t> order(distinct.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<std::size_t> rank(distinct.size());
  std::size_t r = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && keys[order[i]] != keys[order[i - 1]]) ++r;
    rank[order[i]] = r;
  }
  const std::size_t ranks = distinct.empty() ? 0 : r + 1;
  if (descending) {
    for (auto& x : rank) x = ranks - 1 - x;
  }
  std::vector<std::size_t> start(ranks + 1, 0);
  for (std::size_t id : idOfLine) ++start[rank[id] + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::string_view> out(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) out[start[rank[idOfLine[i]]]++] = lines[i];
  return join(out, "\n");
}

std::string prefixed(std::string_view text, std::string_view prefix) {
  std::string out;
  out.reserve(text.size() + prefix.size() * 8);
  bool first = true;
  for (std::string_view l : lines(text)) {
    if (!first) out.push_back('\n');
    first = false;
    out.append(prefix);
    out.append(l);
  }
  return out;
}

}  // namespace

Result trim(std::string_view text) { return std::string(UnicodeText::trim(text, isWhiteOrLineBreak)); }

Result squeeze(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Graphemes g(text);
  bool inRun = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t next = g.after(pos);
    const std::string_view ch = text.substr(pos, next - pos);
    // Only a bare space or tab; one carrying a combining mark is a letter of
    // its own.
    const bool blank = ch == " " || ch == "\t";
    if (!blank) {
      out.append(ch);
    } else if (!inRun) {
      out.push_back(' ');
    }
    inRun = blank;
    pos = next;
  }
  return out;
}

Result oneline(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t pos = 0;
  // Every line-break character stands alone as a character (only CR LF pairs
  // up), so cutting at code points is cutting at characters; empty pieces
  // are dropped, which also covers the LF of a CR LF.
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t cp = decode(text, pos);
    if (isLineBreak(cp)) {
      if (at > start) pieces.push_back(text.substr(start, at - start));
      start = pos;
    }
  }
  if (text.size() > start) pieces.push_back(text.substr(start));
  for (auto& p : pieces) p = UnicodeText::trim(p, isSpaceOrTab);
  return join(pieces, " ");
}

Result blank(std::string_view text) {
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  // A CR LF pair is one character and not an LF, so it does not cut here.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool cut = i == text.size() || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'));
    if (!cut) continue;
    const std::string_view piece = text.substr(start, i - start);
    if (!piece.empty() && !UnicodeText::trim(piece, isSpaceOrTab).empty()) kept.push_back(piece);
    start = i + 1;
  }
  return join(kept, "\n");
}

Result sortLines(std::string_view text) { return sorted(text, false); }
Result sortDescending(std::string_view text) { return sorted(text, true); }

Result unique(std::string_view text) {
  std::unordered_set<std::string> seen;
  std::vector<std::string_view> kept;
  for (std::string_view l : lines(text)) {
    if (seen.insert(nfc(l)).second) kept.push_back(l);
  }
  return join(kept, "\n");
}

Result reverse(std::string_view text) {
  std::vector<std::string_view> l = lines(text);
  std::reverse(l.begin(), l.end());
  return join(l, "\n");
}

Result numberLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4 + 8);
  std::size_t n = 0;
  for (std::string_view l : lines(text)) {
    if (n > 0) out.push_back('\n');
    out += std::to_string(++n);
    out += ". ";
    out.append(l);
  }
  return out;
}

Result quote(std::string_view text) { return prefixed(text, "> "); }

Result bullets(std::string_view text) {
  std::vector<std::string_view> kept;
  for (std::string_view l : lines(text)) {
    if (!l.empty()) kept.push_back(l);
  }
  std::string out;
  out.reserve(text.size() + kept.size() * 3);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += "- ";
    out.append(kept[i]);
  }
  return out;
}

Result csvLine(std::string_view text) {
  std::vector<std::string_view> kept;
  for (std::string_view l : lines(text)) {
    const std::string_view t = UnicodeText::trim(l, isSpaceOrTab);
    if (!t.empty()) kept.push_back(t);
  }
  return join(kept, ", ");
}

Result split(std::string_view text) {
  std::vector<std::string_view> items;
  Graphemes g(text);
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t next = g.after(pos);
    if (next - pos == 1 && text[pos] == ',') {
      items.push_back(text.substr(start, pos - start));
      start = next;
    }
    pos = next;
  }
  items.push_back(text.substr(start));
  for (auto& item : items) item = UnicodeText::trim(item, isSpaceOrTab);
  return join(items, "\n");
}

}  // namespace vd::TransformFunctions
