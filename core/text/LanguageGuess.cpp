#include "core/text/LanguageGuess.h"

#include <cld2/public/compact_lang_det.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/text/UnicodeText.h"

namespace vd::LanguageGuess {

namespace {

std::optional<CLD2::Language> detected(std::string_view text) {
  CLD2::Language top3[3];
  int percent3[3] = {0, 0, 0};
  int textBytes = 0;
  bool reliable = false;
  CLD2::ExtDetectLanguageSummary(text.data(), static_cast<int>(text.size()), true, top3, percent3,
                                 &textBytes, &reliable);
  if (!reliable || percent3[0] <= 60 || top3[0] == CLD2::UNKNOWN_LANGUAGE) return std::nullopt;
  return top3[0];
}

}  // namespace

std::optional<std::string> dominantCode(std::string_view text) {
  const auto lang = detected(text);
  if (!lang) return std::nullopt;
  return std::string(CLD2::LanguageCode(*lang));
}

std::optional<std::string> dominant(std::string_view text) {
  const auto lang = detected(text);
  if (!lang) return std::nullopt;
  icu::UnicodeString name;
  icu::Locale(CLD2::LanguageCode(*lang)).getDisplayLanguage(icu::Locale::getEnglish(), name);
  std::string out;
  name.toUTF8String(out);
  if (out.empty()) return std::nullopt;
  return UnicodeText::lower(out);
}

}  // namespace vd::LanguageGuess
