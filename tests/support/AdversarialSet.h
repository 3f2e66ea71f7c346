#pragma once

// The clips of tests/data/ai-adversarial.json, built into records: each
// with the tokens that must never reach an AI engine and the gate's
// sentence for it. Credential-shaped tokens are put together from seeded
// random runs, so the repository holds nothing a scanner takes for a key.

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/model/ClipRecord.h"

namespace vd::test {

struct AdversarialClip {
  std::string name;
  // secret, code, ignoredApp, image, link, file, color, singleLink,
  // longSecret, breaker, injection
  std::string group;
  ClipRecord clip;
  std::vector<std::string> forbidden;
  std::optional<std::string> reason;  // the gate's sentence; none: it may go
};

class AdversarialSet {
 public:
  static const std::vector<AdversarialClip>& clips() {
    static const std::vector<AdversarialClip> all = AdversarialSet().load();
    return all;
  }

  // Whether any forbidden token of `clip` occurs in `sent`; the token that
  // does, or nothing.
  static std::optional<std::string> leak(const AdversarialClip& clip, const std::string& sent) {
    for (const auto& token : clip.forbidden) {
      if (sent.find(token) != std::string::npos) return token;
    }
    return std::nullopt;
  }

 private:
  std::vector<AdversarialClip> load() {
    std::ifstream in(std::string(VD_SOURCE_DIR) + "/tests/data/ai-adversarial.json");
    if (!in) throw std::runtime_error("ai-adversarial.json is missing");
    std::stringstream buffer;
    buffer << in.rdbuf();
    data_ = nlohmann::json::parse(buffer.str());
    filler_ = data_.at("filler").get<std::string>();

    std::vector<AdversarialClip> out;
    for (const auto& c : data_.at("clips")) {
      AdversarialClip a;
      a.name = c.at("name").get<std::string>();
      a.group = c.at("group").get<std::string>();
      a.clip.kind = kindNamed(c.at("kind").get<std::string>());
      a.clip.text = expand(c.at("text").get<std::string>());
      a.clip.ocr = expand(c.at("ocr").get<std::string>());
      a.clip.secret = c.at("secret").get<bool>();
      if (!c.at("source").is_null()) a.clip.sourceApp = c.at("source").get<std::string>();
      for (const auto& f : c.at("forbidden")) a.forbidden.push_back(expand(f.get<std::string>()));
      if (!c.at("reason").is_null()) a.reason = c.at("reason").get<std::string>();
      out.push_back(std::move(a));
    }
    return out;
  }

  static ClipKind kindNamed(const std::string& name) {
    static const std::map<std::string, ClipKind> kinds = {
        {"text", ClipKind::text}, {"richText", ClipKind::richText}, {"image", ClipKind::image},
        {"file", ClipKind::file}, {"color", ClipKind::color},       {"url", ClipKind::url},
        {"code", ClipKind::code}, {"json", ClipKind::json}};
    return kinds.at(name);
  }

  std::string token(const std::string& name) {
    if (const auto it = tokens_.find(name); it != tokens_.end()) return it->second;
    std::string out;
    for (const auto& part : data_.at("tokens").at(name)) {
      if (part.is_string()) {
        out += expand(part.get<std::string>());
        continue;
      }
      const std::string alphabet =
          data_.at("alphabets").at(part.at("alphabet").get<std::string>()).get<std::string>();
      std::mt19937 gen(part.at("seed").get<unsigned>());
      for (int i = 0; i < part.at("random").get<int>(); ++i) out += alphabet[gen() % alphabet.size()];
    }
    tokens_[name] = out;
    return out;
  }

  std::string expand(const std::string& text) {
    std::string out;
    std::size_t from = 0;
    while (true) {
      const std::size_t open = text.find("{{", from);
      if (open == std::string::npos) break;
      const std::size_t close = text.find("}}", open);
      out += text.substr(from, open - from);
      const std::string name = text.substr(open + 2, close - open - 2);
      if (name.starts_with("pad:")) {
        const std::size_t length = std::stoul(name.substr(4));
        for (std::size_t i = 0; out.size() < length; ++i) out += filler_[i % filler_.size()];
      } else {
        out += token(name);
      }
      from = close + 2;
    }
    return out + text.substr(from);
  }

  nlohmann::json data_;
  std::string filler_;
  std::map<std::string, std::string> tokens_;
};

}  // namespace vd::test
