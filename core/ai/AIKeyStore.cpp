#include "core/ai/AIKeyStore.h"

#include "core/text/UnicodeText.h"

namespace vd::AIKeys {

std::string trimmed(std::string_view key) {
  if (!UnicodeText::isValidUtf8(key)) return {};
  return std::string(UnicodeText::trim(key, UnicodeText::isWhiteOrLineBreak));
}

bool hasControlCharacter(std::string_view key) {
  if (!UnicodeText::isValidUtf8(key)) return true;
  std::size_t pos = 0;
  while (pos < key.size()) {
    const char32_t cp = UnicodeText::decode(key, pos);
    if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029) return true;
  }
  return false;
}

}  // namespace vd::AIKeys
