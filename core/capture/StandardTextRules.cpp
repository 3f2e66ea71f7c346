#include "core/capture/TextRules.h"
#include "core/policy/LinkCleaner.h"
#include "core/policy/SecretDetector.h"
#include "core/policy/TextSniffer.h"
#include "core/policy/UrlParts.h"
#include "core/text/UnicodeText.h"

namespace vd {

const TextRules& TextRules::standard() {
  static const TextRules rules = [] {
    TextRules r;
    r.verdict = [](std::string_view text) {
      const SecretVerdict v = SecretDetector::verdict(text);
      switch (v.kind) {
        case SecretVerdict::Kind::secret: return Verdict{Verdict::Kind::secret, v.label};
        case SecretVerdict::Kind::oneTimeCode: return Verdict{Verdict::Kind::oneTimeCode, {}};
        default: return Verdict{};
      }
    };
    r.codeValue = [](std::string_view text) { return SecretDetector::codeValue(text); };
    r.colorHex = [](std::string_view text) { return TextSniffer::colorHex(text); };
    r.isURL = [](std::string_view text) { return TextSniffer::isURL(text); };
    r.isJSON = [](std::string_view text) { return TextSniffer::isJSON(text); };
    r.looksLikeCode = [](std::string_view text) { return TextSniffer::looksLikeCode(text); };
    r.cleanLink = [](std::string_view text) -> std::optional<Cleaned> {
      auto c = LinkCleaner::clean(text);
      if (!c) return std::nullopt;
      return Cleaned{c->cleaned, c->removed.size()};
    };
    r.urlHost = [](std::string_view text) -> std::optional<std::string> {
      if (!UnicodeText::isValidUtf8(text)) return std::nullopt;
      auto parts = UrlParts::parse(text);
      if (!parts || parts->host.empty()) return std::nullopt;
      return std::string(parts->host);
    };
    return r;
  }();
  return rules;
}

}  // namespace vd
