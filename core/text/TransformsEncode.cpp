#include <unicode/uchar.h>

#include "core/text/Graphemes.h"
#include "core/text/TransformFunctions.h"
#include "core/text/Transforms.h"
#include "core/text/UnicodeText.h"

namespace vd::TransformFunctions {
namespace {

using namespace UnicodeText;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict standard Base64: length a multiple of 4, padding only at the end.
std::optional<std::string> decodeBase64Strict(std::string_view s) {
  if (s.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(s.size() / 4 * 3);
  for (std::size_t i = 0; i < s.size(); i += 4) {
    const bool last = i + 4 == s.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s[i + k];
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // data after padding
      v[k] = base64Value(c);
      if (v[k] < 0) return std::nullopt;
    }
    const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>(n >> 16));
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xFF));
  }
  return out;
}

std::optional<std::string> ifUtf8(std::optional<std::string> bytes) {
  if (!bytes || !isValidUtf8(*bytes)) return std::nullopt;
  return bytes;
}

// Hex digits as a user types them: ASCII and the full-width forms.
bool isHexDigitCharacter(char32_t cp) {
  return hexValue(cp < 0x80 ? static_cast<char>(cp) : 'g') >= 0 || (cp >= 0xFF10 && cp <= 0xFF19) ||
         (cp >= 0xFF21 && cp <= 0xFF26) || (cp >= 0xFF41 && cp <= 0xFF46);
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(from, start);
    if (at == std::string::npos) break;
    out.append(s, start, at - start);
    out.append(to);
    start = at + from.size();
  }
  if (start == 0) return;
  out.append(s, start, std::string::npos);
  s = std::move(out);
}

}  // namespace

std::optional<std::string> decodeBase64Lenient(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  // Padding is counted in characters; anything non-ASCII fails decoding anyway.
  std::size_t chars = characterCount(s);
  while (chars % 4 != 0) {
    s.push_back('=');
    ++chars;
  }
  return decodeBase64Strict(s);
}

void appendJsonEscaped(std::string& out, std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out.push_back(digits[u >> 4]);
          out.push_back(digits[u & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
}

Result base64Encode(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= text.size(); i += 3) {
    const uint32_t n = (static_cast<uint8_t>(text[i]) << 16) | (static_cast<uint8_t>(text[i + 1]) << 8) |
                       static_cast<uint8_t>(text[i + 2]);
    out.push_back(kBase64[n >> 18]);
    out.push_back(kBase64[(n >> 12) & 63]);
    out.push_back(kBase64[(n >> 6) & 63]);
    out.push_back(kBase64[n & 63]);
  }
  const std::size_t rest = text.size() - i;
  if (rest > 0) {
    uint32_t n = static_cast<uint8_t>(text[i]) << 16;
    if (rest == 2) n |= static_cast<uint8_t>(text[i + 1]) << 8;
    out.push_back(kBase64[n >> 18]);
    out.push_back(kBase64[(n >> 12) & 63]);
    out.push_back(rest == 2 ? kBase64[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Result base64Decode(std::string_view text) {
  return ifUtf8(decodeBase64Lenient(UnicodeText::trim(text, isWhiteOrLineBreak)));
}

Result urlEncode(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = decode(text, pos);
    bool keep;
    if (cp < 0x80) {
      const char c = static_cast<char>(cp);
      keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
             c == '.' || c == '_' || c == '~';
    } else {
      const int32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
      keep = (U_GET_GC_MASK(static_cast<UChar32>(cp)) & mask) != 0;
    }
    if (keep) {
      out.append(text, start, pos - start);
      continue;
    }
    for (std::size_t k = start; k < pos; ++k) {
      const auto b = static_cast<uint8_t>(text[k]);
      out.push_back('%');
      out.push_back(digits[b >> 4]);
      out.push_back(digits[b & 0xF]);
    }
  }
  return out;
}

Result urlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return ifUtf8(std::move(out));
}

Result htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  // One pass is the four replacements in order: "&" first means no entity
  // written here is escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

Result htmlUnescape(std::string_view text) {
  std::string s(text);
  replaceAll(s, "&lt;", "<");
  replaceAll(s, "&gt;", ">");
  replaceAll(s, "&quot;", "\"");
  replaceAll(s, "&#39;", "'");
  // Last, so that "&amp;lt;" becomes "&lt;" and not "<".
  replaceAll(s, "&amp;", "&");
  return s;
}

Result hexEncode(std::string_view text) { return Transforms::hex(bytesOf(text)); }

Result hexDecode(std::string_view text) {
  std::string digits;
  Graphemes g(text);
  bool fullWidth = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t next = g.after(pos);
    std::size_t p = pos;
    const char32_t cp = decode(text, p);
    // A digit carrying a combining mark is not a digit.
    if (p == next && isHexDigitCharacter(cp)) {
      if (cp < 0x80) {
        digits.push_back(static_cast<char>(cp));
      } else {
        fullWidth = true;
        digits.push_back('?');
      }
    }
    pos = next;
  }
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  if (fullWidth) return std::nullopt;  // counted as digits, but no byte reads from them
  std::string out;
  out.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    out.push_back(static_cast<char>(hexValue(digits[i]) * 16 + hexValue(digits[i + 1])));
  }
  return ifUtf8(std::move(out));
}

Result jsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  appendJsonEscaped(out, text);
  return out;
}

Result unicodeEscape(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = decode(text, pos);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    out += "\\u{";
    char buf[8];
    int n = 0;
    for (char32_t v = cp; v > 0; v >>= 4) buf[n++] = digits[v & 0xF];
    while (n > 0) out.push_back(buf[--n]);
    out.push_back('}');
  }
  return out;
}

}  // namespace vd::TransformFunctions
