#include "core/ai/AIGate.h"

#include <algorithm>
#include <vector>

#include "core/policy/SecretDetector.h"
#include "core/policy/SecretPatterns.h"
#include "core/policy/UrlParts.h"
#include "core/text/Graphemes.h"
#include "core/text/LinkFinder.h"
#include "core/text/UnicodeText.h"
#include "core/text/Utf8Text.h"

namespace vd::AIGate {
namespace {

// The detector judges texts up to this many characters. Longer ones are
// read in windows of that size, each overlapping the one before by more
// than any secret the pattern rows match is long, so that a secret across
// a window's edge lies whole in the next one.
constexpr std::size_t kWindow = 20'000;
constexpr std::size_t kOverlap = 2'000;

std::string_view trimmed(std::string_view text) {
  return UnicodeText::trim(text, UnicodeText::isWhiteOrLineBreak);
}

bool hasAtLeast(std::string_view text, std::size_t characters) {
  if (characters == 0) return true;
  Graphemes g(text);
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); pos = g.after(pos)) {
    if (++n >= characters) return true;
  }
  return false;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A row whose literals all miss the text cannot match; most texts skip
// most rows this way.
bool mayMatch(const SecretPatterns::Row& row, std::string_view text) {
  if (row.literals.empty()) return true;
  for (const auto& literal : row.literals) {
    const auto it =
        row.anyCase ? std::search(text.begin(), text.end(), literal.begin(), literal.end(),
                                  [](char a, char b) { return asciiLower(a) == b; })
                    : std::search(text.begin(), text.end(), literal.begin(), literal.end());
    if (it != text.end()) return true;
  }
  return false;
}

bool windowHoldsSecret(std::string_view window) {
  std::optional<icu::UnicodeString> wide;
  for (const auto& row : SecretPatterns::table()) {
    if (!mayMatch(row, window)) continue;
    if (!wide) wide = utf16(window);
    if (SecretPatterns::rowMatches(row, *wide)) return true;
  }
  return false;
}

// `t` is valid, trimmed and longer than one window.
bool longTextHoldsSecret(std::string_view t) {
  // Windows start every (kWindow - kOverlap) characters and are kWindow
  // long, so the byte offset of every kOverlap-th character is enough.
  static_assert(kWindow % kOverlap == 0 && (kWindow - kOverlap) % kOverlap == 0);
  constexpr std::size_t stride = (kWindow - kOverlap) / kOverlap;
  constexpr std::size_t span = kWindow / kOverlap;
  std::vector<std::size_t> marks;
  Graphemes g(t);
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < t.size(); pos = g.after(pos)) {
    if (count % kOverlap == 0) marks.push_back(pos);
    ++count;
  }
  if (count <= kWindow) return false;
  for (std::size_t k = 0; k < marks.size(); k += stride) {
    const std::size_t start = marks[k];
    const std::size_t end = k + span < marks.size() ? marks[k + span] : t.size();
    if (windowHoldsSecret(t.substr(start, end - start))) return true;
    if (end == t.size()) break;
  }
  return false;
}

}  // namespace

std::optional<std::string> reason(const ClipRecord& clip,
                                  const std::set<std::string, std::less<>>& ignoredApps,
                                  int minChars) {
  if (clip.secret) return std::string(secretsSentence);
  if (clip.sourceApp && ignoredApps.contains(*clip.sourceApp)) {
    return std::string(ignoredAppSentence);
  }
  switch (clip.kind) {
    case ClipKind::file:
    case ClipKind::color:
      return std::string(textOnlySentence);
    case ClipKind::image:
      return std::string(imagesSentence);
    case ClipKind::url:
      return std::string(linksSentence);
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::code:
    case ClipKind::json:
      break;
  }
  const Utf8Text u(clip.text);
  const std::string_view t = trimmed(u.view());
  if (isSingleLink(t)) return std::string(linksSentence);
  if (!hasAtLeast(t, static_cast<std::size_t>(std::max(minChars, 0)))) {
    return std::string(nothingSentence);
  }
  if (containsSecret(t)) return std::string(secretsSentence);
  return std::nullopt;
}

bool isSingleLink(std::string_view text) {
  const Utf8Text u(text);
  const std::string_view s = u.view();
  for (std::size_t pos = 0; pos < s.size();) {
    if (UnicodeText::isWhiteOrLineBreak(UnicodeText::decode(s, pos))) return false;
  }
  const auto url = UrlParts::parse(s);
  if (!url || !url->scheme || !url->authority || url->host.empty()) return false;
  std::string scheme(*url->scheme);
  for (char& c : scheme) c = asciiLower(c);
  return scheme == "http" || scheme == "https" || scheme == "ftp";
}

std::string maskLinks(std::string_view text) {
  const Utf8Text u(text);
  const std::string_view s = u.view();
  std::string out;
  out.reserve(s.size());
  std::size_t from = 0;
  for (const auto& link : LinkFinder::find(s)) {
    if (link.scheme == "mailto") continue;
    out.append(s, from, link.start - from);
    out += linkMask;
    from = link.end;
  }
  out.append(s, from, s.size() - from);
  return out;
}

bool containsSecret(std::string_view text) {
  const Utf8Text u(text);
  const std::string_view t = trimmed(u.view());
  if (SecretDetector::verdict(t).kind != SecretVerdict::Kind::normal) return true;
  // A character is at least one byte.
  return t.size() > kWindow && longTextHoldsSecret(t);
}

bool looksSecret(std::string_view text) { return containsSecret(text); }

}  // namespace vd::AIGate
