#include "core/capture/TextClassifier.h"

#include "core/capture/Color.h"
#include "core/text/Graphemes.h"
#include "core/text/Plural.h"
#include "core/text/UnicodeText.h"

namespace vd::TextClassifier {

std::size_t lineCount(std::string_view text) {
  // A line feed right after a carriage return is part of one character,
  // which is no line feed of its own.
  std::size_t n = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++n;
  return n;
}

std::size_t wordCount(std::string_view text) {
  std::size_t words = 0;
  bool inWord = false;
  Graphemes g(text);
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t next = g.after(pos);
    if (next == Graphemes::npos) next = text.size();
    const bool blank = UnicodeText::allOf(text.substr(pos, next - pos), UnicodeText::isWhiteOrLineBreak);
    if (!blank && !inWord) ++words;
    inWord = !blank;
    pos = next;
  }
  return words;
}

ClipRecord classify(std::string_view input, const std::optional<std::string>& app,
                    const std::optional<std::string>& name, const std::optional<std::string>& rtfHash,
                    const Options& options, const TextRules& rules) {
  // The rules and the store want well-formed UTF-8; a lying owner may send
  // anything.
  std::string repaired;
  if (!UnicodeText::isValidUtf8(input)) {
    repaired = UnicodeText::repaired(input);
    input = repaired;
  }

  ClipRecord r;
  r.kind = ClipKind::text;
  r.created = options.now;
  r.text = std::string(input);
  r.sourceApp = app;
  r.sourceName = name;

  const TextRules::Verdict verdict = rules.verdict(input);
  if (verdict.kind == TextRules::Verdict::Kind::oneTimeCode) {
    r.text = rules.codeValue(input);
    r.meta = "One-time code";
    r.expires = options.now + options.codeSeconds;
    r.secret = true;
    return r;
  }
  if (verdict.kind == TextRules::Verdict::Kind::secret) {
    r.secret = true;
    r.meta = verdict.label;
    r.expires = options.now + options.secretHours * 3600.0;
    return r;
  }

  if (auto hex = rules.colorHex(input)) {
    r.kind = ClipKind::color;
    r.text = *hex;
    if (auto c = Color::fromHex(*hex)) r.meta = c->rgbString();
    return r;
  }

  if (!rules.isURL(input)) {
    if (rules.isJSON(input)) {
      r.kind = ClipKind::json;
      r.meta = plural(static_cast<long long>(lineCount(input)), "line");
    } else if (rules.looksLikeCode(input)) {
      r.kind = ClipKind::code;
      r.meta = plural(static_cast<long long>(lineCount(input)), "line");
    } else {
      if (rtfHash) {
        r.kind = ClipKind::richText;
        r.blobHash = "rtf:" + *rtfHash;
      }
      r.meta = plural(static_cast<long long>(wordCount(input)), "word");
    }
    return r;
  }

  r.kind = ClipKind::url;
  const std::string_view trimmed = UnicodeText::trim(input, UnicodeText::isWhiteOrLineBreak);
  r.text = std::string(trimmed);
  std::optional<TextRules::Cleaned> cleaned;
  if (options.cleanLinks) cleaned = rules.cleanLink(trimmed);
  if (cleaned) {
    r.original = r.text;
    r.text = cleaned->link;
    r.meta = "Removed " + std::to_string(cleaned->removed) + " tracker" + (cleaned->removed == 1 ? "" : "s");
  } else {
    r.meta = rules.urlHost(trimmed).value_or("");
  }
  return r;
}

}  // namespace vd::TextClassifier
