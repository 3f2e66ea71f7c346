#include "core/text/Transforms.h"

#include <exception>

#include "core/crypto/Hashing.h"
#include "core/text/TransformFunctions.h"
#include "core/text/UnicodeText.h"

namespace vd::Transforms {
namespace {

namespace F = TransformFunctions;
using Fn = F::Result (*)(std::string_view);

// Texts above this are refused rather than risk the 32-bit offsets of the
// Unicode library; no clip comes near it.
constexpr std::size_t kMaxInput = std::size_t{1} << 30;

Transform make(const char* id, const char* title, const char* group, Fn fn,
               bool readsInput = true) {
  return Transform{id, title, group,
                   [fn, readsInput](std::string_view text) -> std::optional<std::string> {
                     if (readsInput && (text.size() > kMaxInput || !UnicodeText::isValidUtf8(text)))
                       return std::nullopt;
                     try {
                       return fn(text);
                     } catch (...) {
                       return std::nullopt;
                     }
                   }};
}

}  // namespace

const std::vector<Transform>& all() {
  static const std::vector<Transform> catalogue = {
      make("upper", "UPPERCASE", "Case", F::upper),
      make("lower", "lowercase", "Case", F::lower),
      make("title", "Title Case", "Case", F::title),
      make("sentence", "Sentence case", "Case", F::sentence),
      make("camel", "camelCase", "Case", F::camel),
      make("pascal", "PascalCase", "Case", F::pascal),
      make("snake", "snake_case", "Case", F::snake),
      make("kebab", "kebab-case", "Case", F::kebab),
      make("constant", "CONSTANT_CASE", "Case", F::constant),
      make("dot", "dot.case", "Case", F::dot),
      make("slug", "URL slug", "Case", F::slug),
      make("trim", "Trim whitespace", "Lines", F::trim),
      make("squeeze", "Collapse spaces", "Lines", F::squeeze),
      make("oneline", "Join into one line", "Lines", F::oneline),
      make("blank", "Remove blank lines", "Lines", F::blank),
      make("sortlines", "Sort lines A to Z", "Lines", F::sortLines),
      make("sortdesc", "Sort lines Z to A", "Lines", F::sortDescending),
      make("unique", "Remove duplicate lines", "Lines", F::unique),
      make("reverse", "Reverse lines", "Lines", F::reverse),
      // The id is historical: this numbers the lines, it does not reorder.
      make("shuffle", "Number the lines", "Lines", F::numberLines),
      make("quote", "Quote each line (> )", "Lines", F::quote),
      make("bullets", "Make a bullet list", "Lines", F::bullets),
      make("csvline", "Lines to comma list", "Lines", F::csvLine),
      make("split", "Comma list to lines", "Lines", F::split),
      make("b64e", "Base64 encode", "Encode", F::base64Encode),
      make("b64d", "Base64 decode", "Encode", F::base64Decode),
      make("urle", "URL encode", "Encode", F::urlEncode),
      make("urld", "URL decode", "Encode", F::urlDecode),
      make("htmle", "HTML escape", "Encode", F::htmlEscape),
      make("htmld", "HTML unescape", "Encode", F::htmlUnescape),
      make("hexe", "Text to hex", "Encode", F::hexEncode),
      make("hexd", "Hex to text", "Encode", F::hexDecode),
      make("jsone", "JSON string escape", "Encode", F::jsonEscape),
      make("unicodee", "Escape as \\u unicode", "Encode", F::unicodeEscape),
      make("jsonpretty", "Format JSON", "JSON", F::jsonPretty),
      make("jsonsort", "Format JSON, sort keys", "JSON", F::jsonSorted),
      make("jsonmin", "Minify JSON", "JSON", F::jsonMinified),
      make("jwt", "Decode JWT", "JSON", F::jwt),
      make("sha256", "SHA-256", "Hash", F::sha256),
      make("sha1", "SHA-1", "Hash", F::sha1),
      make("md5", "MD5", "Hash", F::md5),
      make("uuid", "New UUID", "Hash", F::uuid, /*readsInput=*/false),
      make("epoch", "Unix time to date", "Numbers", F::epoch),
      make("toepoch", "ISO date to Unix time", "Numbers", F::toEpoch),
      make("hex2dec", "Hex number to decimal", "Numbers", F::hexToDecimal),
      make("dec2hex", "Decimal to hex number", "Numbers", F::decimalToHex),
      make("bin", "Decimal to binary", "Numbers", F::binary),
      make("count", "Count words, lines, characters", "Numbers", F::count),
      make("rgb", "Hex colour to rgb()", "Numbers", F::rgb),
  };
  return catalogue;
}

const Transform* find(std::string_view id) {
  for (const Transform& t : all()) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

std::vector<std::string> groups() {
  std::vector<std::string> out;
  for (const Transform& t : all()) {
    if (out.empty() || out.back() != t.group) {
      bool seen = false;
      for (const auto& g : out) seen = seen || g == t.group;
      if (!seen) out.push_back(t.group);
    }
  }
  return out;
}

std::string hex(const Bytes& bytes) { return Hashing::hex(bytes.data(), bytes.size()); }

}  // namespace vd::Transforms
