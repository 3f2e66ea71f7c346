#include "core/ai/CloudConfig.h"

#include <cctype>
#include <charconv>

#include "core/policy/UrlParts.h"
#include "core/text/UnicodeText.h"

namespace vd {
namespace {

// No chat API needs a longer base address; a longer one is a paste gone
// wrong, and the host is shown to the user.
constexpr std::size_t maxAddressBytes = 2048;
constexpr std::size_t maxHostBytes = 253;

std::string trimmedOrDefault(std::optional<std::string_view> text, std::string_view fallback) {
  if (!text) return std::string(fallback);
  // Ill-formed bytes cannot be trimmed as characters; they are kept, and
  // such an address fails as not valid.
  if (!UnicodeText::isValidUtf8(*text)) return std::string(*text);
  const std::string_view t = UnicodeText::trim(*text, UnicodeText::isWhiteOrLineBreak);
  return t.empty() ? std::string(fallback) : std::string(t);
}

std::string_view trimSlashesAndSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == '/' || s.front() == ' ')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '/' || s.back() == ' ')) s.remove_suffix(1);
  return s;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view unbracketed(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

struct Parsed {
  std::string text;
  std::string scheme;
  std::string host;
};

std::optional<Parsed> parse(const std::string& baseURL) {
  const std::string_view text = trimSlashesAndSpaces(baseURL);
  if (text.empty() || text.size() > maxAddressBytes || !UnicodeText::isValidUtf8(text)) return std::nullopt;
  const auto parts = UrlParts::parse(text);
  if (!parts || !parts->scheme || !parts->authority) return std::nullopt;
  const std::string_view host = unbracketed(parts->host);
  // A percent escape in a host name would be decoded by the transfer
  // library into a name other than the one shown and checked here.
  if (host.empty() || host.size() > maxHostBytes || host.find('%') != std::string_view::npos) {
    return std::nullopt;
  }
  if (parts->port) {
    const std::string_view port = *parts->port;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
      return std::nullopt;
    }
  }
  return Parsed{std::string(text), std::string(*parts->scheme), std::string(host)};
}

}  // namespace

CloudConfig::CloudConfig(CloudProvider provider, std::optional<std::string_view> baseURL,
                         std::optional<std::string_view> model, const ProviderDefaults& defaults)
    : provider(provider),
      baseURL(trimmedOrDefault(baseURL, defaults.base(provider))),
      model(trimmedOrDefault(model, defaultModel(provider))),
      defaults_(defaults) {}

std::optional<std::string> CloudConfig::url() const {
  auto p = parse(baseURL);
  if (!p) return std::nullopt;
  return std::move(p->text);
}

std::string CloudConfig::host() const {
  auto p = parse(baseURL);
  return p ? p->host : baseURL;
}

bool CloudConfig::isThisMac() const {
  const std::string h = lowered(host());
  return h == "localhost" || h == "127.0.0.1" || h == "::1" || h == "[::1]";
}

std::vector<std::string> CloudConfig::loopbackAddresses() const {
  const std::string h = lowered(host());
  if (h == "localhost") return {"127.0.0.1", "::1"};
  if (h == "127.0.0.1") return {"127.0.0.1"};
  if (h == "::1" || h == "[::1]") return {"::1"};
  return {};
}

std::optional<AIError> CloudConfig::validate() const {
  const auto p = parse(baseURL);
  if (!p) {
    return AIError::notConfigured(std::string("The address isn't valid. It should look like ") + exampleAddress +
                                  ".");
  }
  const std::string scheme = lowered(p->scheme);
  if (scheme != "https" && !(scheme == "http" && isThisMac())) return AIError::insecureAddress();
  if (model.empty()) return AIError::notConfigured("Type a model name in Settings > AI.");
  return std::nullopt;
}

std::optional<std::string> CloudConfig::endpoint() const {
  const auto u = url();
  if (!u) return std::nullopt;
  std::string text = *u;
  while (!text.empty() && text.back() == '/') text.pop_back();
  const bool anthropic = provider == CloudProvider::anthropic;
  if (text.ends_with("/v1")) {
    text += anthropic ? "/messages" : "/chat/completions";
  } else {
    text += anthropic ? "/v1/messages" : "/v1/chat/completions";
  }
  if (!UrlParts::parse(text)) return std::nullopt;
  return text;
}

}  // namespace vd
