#include "core/policy/UrlParts.h"

namespace vd {
namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

// Whether every character of `part` is unreserved, a sub-delimiter, one of
// `extra`, a non-ASCII character or a well-formed percent escape.
bool allowed(std::string_view part, std::string_view extra) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (static_cast<unsigned char>(c) >= 0x80 || isUnreserved(c) || isSubDelim(c)) continue;
    if (extra.find(c) != std::string_view::npos) continue;
    if (c == '%' && i + 2 < part.size() && isHex(part[i + 1]) && isHex(part[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

bool validScheme(std::string_view s) {
  if (s.empty() || !isAlpha(s[0])) return false;
  for (char c : s) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool validIpLiteral(std::string_view inner) {
  if (inner.empty()) return false;
  for (char c : inner) {
    if (!isHex(c) && c != ':' && c != '.' && c != 'v' && c != 'V' && !isUnreserved(c) &&
        !isSubDelim(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<UrlParts> UrlParts::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  UrlParts u;
  std::string_view rest = text;

  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    u.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    if (!allowed(*u.fragment, ":@/?")) return std::nullopt;
  }
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    u.query = rest.substr(question + 1);
    rest = rest.substr(0, question);
    if (!allowed(*u.query, ":@/?")) return std::nullopt;
  }

  const std::size_t colon = rest.find(':');
  const std::size_t slash = rest.find('/');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    const auto scheme = rest.substr(0, colon);
    // A first segment with a colon that is no scheme is no reference either.
    if (!validScheme(scheme)) return std::nullopt;
    u.scheme = scheme;
    rest = rest.substr(colon + 1);
  }

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t end = rest.find('/');
    const auto authority = rest.substr(0, end);
    u.authority = authority;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);

    std::string_view hostPort = authority;
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      u.userinfo = authority.substr(0, at);
      hostPort = authority.substr(at + 1);
      if (!allowed(u.userinfo, ":")) return std::nullopt;
    }
    if (hostPort.starts_with('[')) {
      const std::size_t close = hostPort.find(']');
      if (close == std::string_view::npos || !validIpLiteral(hostPort.substr(1, close - 1))) {
        return std::nullopt;
      }
      u.host = hostPort.substr(0, close + 1);
      const auto after = hostPort.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return std::nullopt;
        u.port = after.substr(1);
      }
    } else {
      const std::size_t portColon = hostPort.rfind(':');
      u.host = hostPort.substr(0, portColon);
      if (portColon != std::string_view::npos) u.port = hostPort.substr(portColon + 1);
      if (!allowed(u.host, "")) return std::nullopt;
    }
    if (u.port) {
      for (char c : *u.port) {
        if (!isDigit(c)) return std::nullopt;
      }
    }
  }
  u.path = rest;
  if (!allowed(u.path, ":@/")) return std::nullopt;
  return u;
}

}  // namespace vd
