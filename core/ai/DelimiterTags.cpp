#include "core/ai/DelimiterTags.h"

#include "core/text/UnicodeText.h"

namespace vd::DelimiterTags {
namespace {

std::size_t skipBlanks(std::string_view t, std::size_t pos) {
  while (pos < t.size()) {
    std::size_t next = pos;
    if (!UnicodeText::isWhiteOrLineBreak(UnicodeText::decode(t, next))) break;
    pos = next;
  }
  return pos;
}

bool isAt(std::string_view t, std::size_t pos, std::string_view lowerWord) {
  if (t.size() - pos < lowerWord.size()) return false;
  for (std::size_t i = 0; i < lowerWord.size(); ++i) {
    char c = t[pos + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

// Whether what follows an opening bracket at `pos` makes it a wrapper tag:
// blanks, an optional "/", blanks, "clip" or "clips", blanks, ">".
bool closesTag(std::string_view t, std::size_t pos) {
  pos = skipBlanks(t, pos);
  if (pos < t.size() && t[pos] == '/') pos = skipBlanks(t, pos + 1);
  if (!isAt(t, pos, "clip")) return false;
  pos += 4;
  if (pos < t.size() && (t[pos] == 's' || t[pos] == 'S')) ++pos;
  pos = skipBlanks(t, pos);
  return pos < t.size() && t[pos] == '>';
}

// The text with each bracket `from` that opens a wrapper tag written as
// `to`; `count` says how many were found.
std::string replaced(std::string_view t, std::string_view from, std::string_view to,
                     std::size_t* count) {
  std::string out;
  out.reserve(t.size());
  std::size_t copied = 0;
  std::size_t found = 0;
  for (std::size_t at = t.find(from); at != std::string_view::npos; at = t.find(from, at + 1)) {
    if (!closesTag(t, at + from.size())) continue;
    out.append(t, copied, at - copied);
    out += to;
    copied = at + from.size();
    ++found;
  }
  out.append(t, copied, t.size() - copied);
  if (count) *count = found;
  return out;
}

}  // namespace

std::string neutralised(std::string_view text) { return replaced(text, "<", fullWidthLess, nullptr); }

std::string restored(std::string_view reply, std::string_view original) {
  std::size_t own = 0;
  replaced(original, fullWidthLess, fullWidthLess, &own);
  if (own > 0) return std::string(reply);
  return replaced(reply, fullWidthLess, "<", nullptr);
}

}  // namespace vd::DelimiterTags
