#pragma once

#include <optional>
#include <string>
#include <string_view>

// The catalogue's functions, one per transform, grouped as in the menu. They
// take valid UTF-8 (the catalogue checks) and may throw on allocation
// failure (the catalogue turns that into nothing).
namespace vd::TransformFunctions {

using Result = std::optional<std::string>;

// Case
Result upper(std::string_view);
Result lower(std::string_view);
Result title(std::string_view);
Result sentence(std::string_view);
Result camel(std::string_view);
Result pascal(std::string_view);
Result snake(std::string_view);
Result kebab(std::string_view);
Result constant(std::string_view);
Result dot(std::string_view);
Result slug(std::string_view);

// Lines
Result trim(std::string_view);
Result squeeze(std::string_view);
Result oneline(std::string_view);
Result blank(std::string_view);
Result sortLines(std::string_view);
Result sortDescending(std::string_view);
Result unique(std::string_view);
Result reverse(std::string_view);
Result numberLines(std::string_view);
Result quote(std::string_view);
Result bullets(std::string_view);
Result csvLine(std::string_view);
Result split(std::string_view);

// Encode
Result base64Encode(std::string_view);
Result base64Decode(std::string_view);
Result urlEncode(std::string_view);
Result urlDecode(std::string_view);
Result htmlEscape(std::string_view);
Result htmlUnescape(std::string_view);
Result hexEncode(std::string_view);
Result hexDecode(std::string_view);
Result jsonEscape(std::string_view);
Result unicodeEscape(std::string_view);

// JSON
Result jsonPretty(std::string_view);
Result jsonSorted(std::string_view);
Result jsonMinified(std::string_view);
Result jwt(std::string_view);

// Hash
Result sha256(std::string_view);
Result sha1(std::string_view);
Result md5(std::string_view);
Result uuid(std::string_view);

// Numbers
Result epoch(std::string_view);
Result toEpoch(std::string_view);
Result hexToDecimal(std::string_view);
Result decimalToHex(std::string_view);
Result binary(std::string_view);
Result count(std::string_view);
Result rgb(std::string_view);

// Shared by the decoders: Base64url or Base64, padding optional.
std::optional<std::string> decodeBase64Lenient(std::string_view text);
// The inside of a JSON string literal.
void appendJsonEscaped(std::string& out, std::string_view text);

}  // namespace vd::TransformFunctions
