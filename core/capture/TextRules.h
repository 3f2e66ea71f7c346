#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

// The text rules that decide a captured text's kind, gathered in one place
// so the classification can be tested against the real rules or scripted
// ones. standard() is the application's.
struct TextRules {
  // What the secret detector says of a text.
  struct Verdict {
    enum class Kind { normal, secret, oneTimeCode };
    Kind kind = Kind::normal;
    std::string label;  // for a secret
  };
  // A link without its tracking parameters.
  struct Cleaned {
    std::string link;
    std::size_t removed = 0;
  };

  std::function<Verdict(std::string_view)> verdict;
  std::function<std::string(std::string_view)> codeValue;
  std::function<std::optional<std::string>(std::string_view)> colorHex;
  std::function<bool(std::string_view)> isURL;
  std::function<bool(std::string_view)> isJSON;
  std::function<bool(std::string_view)> looksLikeCode;
  std::function<std::optional<Cleaned>(std::string_view)> cleanLink;
  // The host of a URL text; nothing when it does not parse or has none.
  std::function<std::optional<std::string>(std::string_view)> urlHost;

  // The application's own rule sets: SecretDetector, TextSniffer,
  // LinkCleaner.
  static const TextRules& standard();
};

}  // namespace vd
