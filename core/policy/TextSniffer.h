#pragma once

#include <optional>
#include <string>
#include <string_view>

// Recognises what a copied text is: a link, JSON, a hex colour or source
// code. Every test but looksLikeCode first trims white space and line
// breaks. Ill-formed UTF-8 is none of these.
namespace vd::TextSniffer {

// An http, https or ftp link with a host, or a mailto link.
bool isURL(std::string_view text);
// An object or array that parses as JSON.
bool isJSON(std::string_view text);
// "#" and 3, 6 or 8 hex digits, given back upper-cased.
std::optional<std::string> colorHex(std::string_view text);
// Several lines with code markers, or one marker and indentation.
bool looksLikeCode(std::string_view text);

}  // namespace vd::TextSniffer
