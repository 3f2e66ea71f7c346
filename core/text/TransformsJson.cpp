#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "core/text/TransformFunctions.h"
#include "core/text/Transforms.h"
#include "core/text/UnicodeText.h"

namespace vd {
namespace {

using namespace UnicodeText;

struct JsonValue {
  enum class Type : std::uint8_t { null, boolean, number, string, array, object };
  Type type = Type::null;
  std::string text;               // a number as written, a string's content, true/false
  std::vector<JsonValue> items;   // array elements, or object member values
  std::vector<std::string> keys;  // object member names, parallel to items
};

// Deeper nesting than this is refused: it keeps the recursive reader and
// writer far from the end of the stack on hostile input.
constexpr int kMaxDepth = 512;

// A strict RFC 8259 reader. Numbers keep their written form, so large
// integers and long fractions come out exactly as they went in.
class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}

  std::optional<JsonValue> document() {
    JsonValue v;
    if (!value(v, 0)) return std::nullopt;
    skipSpace();
    if (pos_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  void skipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }

  bool literal(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool value(JsonValue& out, int depth) {
    skipSpace();
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_];
    switch (c) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': out.type = JsonValue::Type::string; return string(out.text);
      case 't': out.type = JsonValue::Type::boolean; out.text = "true"; return literal("true");
      case 'f': out.type = JsonValue::Type::boolean; out.text = "false"; return literal("false");
      case 'n': out.type = JsonValue::Type::null; return literal("null");
      default: out.type = JsonValue::Type::number; return number(out.text);
    }
  }

  bool digits() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  bool number(std::string& out) {
    const std::size_t start = pos_;
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (!digits()) return false;
    }
    out.assign(s_.substr(start, pos_ - start));
    return true;
  }

  bool hex4(char32_t& v) {
    if (pos_ + 4 > s_.size()) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[pos_++];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return false;
      v = v * 16 + static_cast<char32_t>(d);
    }
    return true;
  }

  bool string(std::string& out) {
    ++pos_;  // opening quote
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        // Copy the run up to the next quote, escape or control character.
        std::size_t end = pos_ + 1;
        while (end < s_.size() && s_[end] != '"' && s_[end] != '\\' &&
               static_cast<unsigned char>(s_[end]) >= 0x20)
          ++end;
        out.append(s_, pos_, end - pos_);
        pos_ = end;
        continue;
      }
      if (++pos_ >= s_.size()) return false;
      const char e = s_[pos_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          char32_t v;
          if (!hex4(v)) return false;
          if (v >= 0xDC00 && v <= 0xDFFF) return false;  // a lone low surrogate
          if (v >= 0xD800 && v <= 0xDBFF) {
            char32_t low;
            if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(out, v);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  bool array(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return false;
    out.type = JsonValue::Type::array;
    ++pos_;
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      out.items.emplace_back();
      if (!value(out.items.back(), depth)) return false;
      skipSpace();
      if (pos_ >= s_.size()) return false;
      if (s_[pos_] == ']') {
        ++pos_;
        return true;
      }
      if (s_[pos_++] != ',') return false;
    }
  }

  bool object(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return false;
    out.type = JsonValue::Type::object;
    ++pos_;
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == '}') {
      ++pos_;
      return true;
    }
    // A repeated name keeps its first place and takes the later value.
    std::unordered_map<std::string, std::size_t> index;
    while (true) {
      skipSpace();
      if (pos_ >= s_.size() || s_[pos_] != '"') return false;
      std::string key;
      if (!string(key)) return false;
      skipSpace();
      if (pos_ >= s_.size() || s_[pos_++] != ':') return false;
      JsonValue v;
      if (!value(v, depth)) return false;
      auto [it, added] = index.try_emplace(key, out.keys.size());
      if (added) {
        out.keys.push_back(std::move(key));
        out.items.push_back(std::move(v));
      } else {
        out.items[it->second] = std::move(v);
      }
      skipSpace();
      if (pos_ >= s_.size()) return false;
      if (s_[pos_] == '}') {
        ++pos_;
        return true;
      }
      if (s_[pos_++] != ',') return false;
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

void appendString(std::string& out, std::string_view s) {
  out.push_back('"');
  TransformFunctions::appendJsonEscaped(out, s);
  out.push_back('"');
}

std::vector<std::size_t> memberOrder(const JsonValue& v, bool sorted) {
  std::vector<std::size_t> order(v.keys.size());
  std::iota(order.begin(), order.end(), 0);
  if (sorted) {
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return v.keys[a] < v.keys[b]; });
  }
  return order;
}

void write(std::string& out, const JsonValue& v, bool pretty, bool sorted, int indent) {
  switch (v.type) {
    case JsonValue::Type::null: out += "null"; return;
    case JsonValue::Type::boolean:
    case JsonValue::Type::number: out += v.text; return;
    case JsonValue::Type::string: appendString(out, v.text); return;
    case JsonValue::Type::array:
    case JsonValue::Type::object: break;
  }
  const bool isObject = v.type == JsonValue::Type::object;
  out.push_back(isObject ? '{' : '[');
  if (v.items.empty()) {
    out.push_back(isObject ? '}' : ']');
    return;
  }
  const std::vector<std::size_t> order =
      isObject ? memberOrder(v, sorted) : std::vector<std::size_t>();
  for (std::size_t k = 0; k < v.items.size(); ++k) {
    if (k > 0) out.push_back(',');
    if (pretty) {
      out.push_back('\n');
      out.append(static_cast<std::size_t>(indent + 2), ' ');
    }
    const std::size_t i = isObject ? order[k] : k;
    if (isObject) {
      appendString(out, v.keys[i]);
      out += pretty ? " : " : ":";
    }
    write(out, v.items[i], pretty, sorted, indent + 2);
  }
  if (pretty) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(indent), ' ');
  }
  out.push_back(isObject ? '}' : ']');
}

std::optional<std::string> rewrite(std::string_view text, bool pretty, bool sorted) {
  if (!isValidUtf8(text)) return std::nullopt;
  std::optional<JsonValue> v = JsonReader(text).document();
  if (!v) return std::nullopt;
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  write(out, *v, pretty, sorted, 0);
  return out;
}

}  // namespace

std::optional<std::string> Transforms::prettyJSON(std::string_view text, bool sorted) {
  try {
    return rewrite(text, true, sorted);
  } catch (...) {
    return std::nullopt;
  }
}

namespace TransformFunctions {

Result jsonPretty(std::string_view text) { return rewrite(text, true, false); }
Result jsonSorted(std::string_view text) { return rewrite(text, true, true); }
Result jsonMinified(std::string_view text) { return rewrite(text, false, false); }

Result jwt(std::string_view text) {
  const std::string_view token = UnicodeText::trim(text, isWhiteOrLineBreak);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= token.size()) {
    std::size_t dot = token.find('.', start);
    if (dot == std::string_view::npos) dot = token.size();
    if (dot > start) parts.push_back(token.substr(start, dot - start));
    start = dot + 1;
  }
  if (parts.size() != 3) return std::nullopt;
  std::optional<std::string> header = decodeBase64Lenient(parts[0]);
  if (!header) return std::nullopt;
  std::optional<std::string> payload = decodeBase64Lenient(parts[1]);
  if (!payload || !isValidUtf8(*header) || !isValidUtf8(*payload)) return std::nullopt;
  // Either half may be something other than JSON; then it is shown as decoded.
  const std::string h = rewrite(*header, true, false).value_or(*header);
  const std::string p = rewrite(*payload, true, false).value_or(*payload);
  std::string out = "header\n" + h + "\n\npayload\n" + p + "\n\nsignature (not verified)\n";
  out.append(parts[2]);
  return out;
}

}  // namespace TransformFunctions
}  // namespace vd
