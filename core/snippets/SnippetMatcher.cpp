#include "core/snippets/SnippetMatcher.h"

#include <unicode/uchar.h>

#include "core/text/Graphemes.h"
#include "core/text/UnicodeText.h"

namespace vd {
namespace {

bool isWhiteSpace(char32_t cp) {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE);
}

// A character counts as white space by its first scalar, so a space that
// carries a combining mark is still a space.
bool holdsWhiteSpace(std::string_view text) {
  Graphemes g(text);
  for (std::size_t pos = 0; pos < text.size(); pos = g.after(pos)) {
    std::size_t p = pos;
    if (isWhiteSpace(UnicodeText::decode(text, p))) return true;
  }
  return false;
}

bool holdsControl(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

}  // namespace

std::size_t SnippetMatch::deleteCount() const {
  return UnicodeText::characterCount(trigger) + UnicodeText::characterCount(terminator);
}

SnippetMatcher::SnippetMatcher(const std::vector<std::string>& triggers, std::size_t maxLength)
    : maxLength_(maxLength) {
  setTriggers(triggers);
}

void SnippetMatcher::setTriggers(const std::vector<std::string>& triggers) {
  std::set<std::string> kept;
  for (const std::string& t : triggers) {
    // A trigger that is not valid UTF-8 could never come out of a keyboard.
    if (t.empty() || !UnicodeText::isValidUtf8(t) || holdsWhiteSpace(t)) continue;
    kept.insert(UnicodeText::nfc(t));
  }
  triggers_ = std::move(kept);
  word_.clear();
}

bool SnippetMatcher::sameText(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (!UnicodeText::isValidUtf8(a) || !UnicodeText::isValidUtf8(b)) return false;
  return UnicodeText::nfc(a) == UnicodeText::nfc(b);
}

void SnippetMatcher::appendText(std::string_view s) {
  if (!UnicodeText::isValidUtf8(s) || holdsWhiteSpace(s) || holdsControl(s)) {
    word_.clear();
    return;
  }
  word_.append(s);
  // Counted over the whole word: a combining mark joins the character
  // before it.
  if (UnicodeText::characterCount(word_) > maxLength_) word_.clear();
}

std::optional<SnippetMatch> SnippetMatcher::feed(const SnippetKey& key) {
  switch (key.kind) {
    case SnippetKey::Kind::text:
      appendText(key.text);
      return std::nullopt;
    case SnippetKey::Kind::boundary: {
      std::optional<SnippetMatch> match;
      if (!word_.empty() && triggers_.count(UnicodeText::nfc(word_)))
        match = SnippetMatch{word_, key.text};
      word_.clear();
      return match;
    }
    case SnippetKey::Kind::backspace:
      if (!word_.empty()) {
        Graphemes g(word_);
        word_.resize(g.before(word_.size()));
      }
      return std::nullopt;
    case SnippetKey::Kind::reset:
      word_.clear();
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vd
