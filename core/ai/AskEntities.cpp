#include "core/ai/AskEntities.h"

#include "core/ai/RuleLabels.h"
#include "core/text/AddressFinder.h"
#include "core/text/LinkFinder.h"
#include "core/text/PhoneFinder.h"
#include "core/text/Regex.h"
#include "core/text/UnicodeText.h"

namespace vd::AskEntities {
namespace {

std::string trimmed(std::string_view text) {
  return std::string(UnicodeText::trim(text, UnicodeText::isWhiteOrLineBreak));
}

std::optional<std::string> firstOf(const Regex& re, std::string_view text) {
  const auto wide = utf16(text);
  const auto found = re.find(wide);
  if (!found.match) return std::nullopt;
  return trimmed(utf8(wide, found.match->start, found.match->end));
}

std::optional<std::string> slice(std::string_view text, std::size_t start, std::size_t end) {
  if (start > end || end > text.size()) return std::nullopt;
  return trimmed(text.substr(start, end - start));
}

}  // namespace

const Regex& vin() {
  static const Regex r(R"(\b[A-HJ-NPR-Z0-9]{17}\b)");
  return r;
}
const Regex& iban() {
  static const Regex r(R"(\b[A-Z]{2}\d{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,3})?\b)");
  return r;
}
const Regex& number() {
  static const Regex r(R"((?<![\w.,])\d[\d.,' ]{1,18}\d(?![\w])|(?<![\w])\d{2,}(?![\w]))");
  return r;
}

std::optional<std::string> extract(std::string_view kind, std::string_view text) {
  // The finders take valid UTF-8 only.
  std::string repaired;
  if (!UnicodeText::isValidUtf8(text)) {
    repaired = UnicodeText::repaired(text);
    text = repaired;
  }
  if (kind == "phone") {
    static const std::string region = PhoneFinder::defaultRegion();
    const auto r = PhoneFinder::first(text, region);
    if (!r) return std::nullopt;
    return slice(text, r->start, r->end);
  }
  if (kind == "link") {
    const auto links = LinkFinder::find(text);
    if (links.empty() || links.front().scheme == "mailto") return std::nullopt;
    return slice(text, links.front().start, links.front().end);
  }
  if (kind == "address") {
    const auto r = AddressFinder::first(text);
    if (!r) return std::nullopt;
    return slice(text, r->start, r->end);
  }
  if (kind == "email") return firstOf(RuleLabels::emailRe(), text);
  if (kind == "vin") return firstOf(vin(), text);
  if (kind == "iban") return firstOf(iban(), text);
  if (kind == "number") return firstOf(number(), text);
  return std::nullopt;
}

}  // namespace vd::AskEntities
