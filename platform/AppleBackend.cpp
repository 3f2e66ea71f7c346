#include "platform/AppleBackend.h"

#include <array>
#include <exception>

#include "core/ai/AIError.h"
#include "core/ai/AskKind.h"
#include "core/text/LanguageGuess.h"
#include "core/text/Utf8Text.h"
#include "platform/SystemModelError.h"

namespace vd {
namespace {

using Property = SystemModel::Property;
using Type = Property::Type;

std::vector<std::string> askKindTexts() {
  std::vector<std::string> out;
  for (AskKind k : allAskKinds) out.emplace_back(id(k));
  return out;
}

const std::array<SystemModel::Schema, 3>& schemas() {
  static const std::array<SystemModel::Schema, 3> table = {{
      {"AppleLabel",
       {
           {"title", Type::text,
            "A title of 2 to 6 words saying what this clip is about, in the clip's language. No quotes, no "
            "trailing period.",
            std::nullopt,
            {}},
           {"tags", Type::texts,
            "1 to 3 lowercase tags, each one word, chosen to help the user find this clip later.", 3, {}},
       }},
      {"ApplePlan",
       {
           {"keywords", Type::texts,
            "1 to 4 keywords likely to appear in the wanted clip. Names, numbers, nouns, not question words.", 4,
            {}},
           {"kind", Type::choice, "What kind of data the question wants.", std::nullopt, askKindTexts()},
           {"daysBack", Type::integer, "How many days back to look. 0 if the question gives no time.",
            std::nullopt,
            {}},
       }},
      {"AppleAnswer",
       {
           {"clip", Type::integer, "Number of the clip that answers the question, or 0 if none of them does.",
            std::nullopt,
            {}},
           {"answer", Type::text,
            "The answer copied exactly, character for character, from that clip. Empty if clip is 0.",
            std::nullopt,
            {}},
       }},
  }};
  return table;
}

[[noreturn]] void decodingFailed() { throw SystemModelError(SystemModelError::Kind::decodingFailure); }

// Reads one property of the generated content as its declared type, the
// way the platform's generable conversion would; anything else is a
// decoding failure.
nlohmann::json decoded(const nlohmann::json& content, const Property& p) {
  if (!content.is_object()) decodingFailed();
  auto it = content.find(p.name);
  if (it == content.end()) decodingFailed();
  const nlohmann::json& v = *it;
  switch (p.type) {
    case Type::text:
      if (!v.is_string()) decodingFailed();
      return v;
    case Type::integer:
      if (!v.is_number_integer()) decodingFailed();
      if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        decodingFailed();
      }
      return v;
    case Type::texts:
      if (!v.is_array()) decodingFailed();
      for (const auto& e : v) {
        if (!e.is_string()) decodingFailed();
      }
      return v;
    case Type::choice:
      if (!v.is_string()) decodingFailed();
      for (const auto& c : p.choices) {
        if (v.get<std::string>() == c) return v;
      }
      decodingFailed();
  }
  decodingFailed();
}

AIError mapped(const SystemModelError& e) {
  using K = SystemModelError::Kind;
  switch (e.kind()) {
    case K::exceededContextWindowSize: return AIError::blocked(AppleBackend::tooLongSentence);
    case K::guardrailViolation:
    case K::refusal: return AIError::declined();
    case K::unsupportedLanguageOrLocale: return AIError::languageUnsupported();
    default: return AIError::unavailable(AppleBackend::noAnswerSentence);
  }
}

// Runs the model call, turning every failure into the engine's error.
template <class Body>
auto mapping(Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const SystemModelError& e) {
    throw mapped(e);
  } catch (const AIError&) {
    throw;
  } catch (const std::exception&) {
    throw AIError::unavailable(AppleBackend::noAnswerSentence);
  }
}

// The language part of a code: "zh" of "zh-Hant".
std::string_view baseLanguage(std::string_view code) { return code.substr(0, code.find('-')); }

}  // namespace

const SystemModel::Schema& AppleBackend::schemaFor(AIStructured as) {
  return schemas()[static_cast<std::size_t>(as)];
}

SystemModel::Request AppleBackend::start(const AIRequest& request) {
  const SystemModel::Availability a = model_->availability();
  if (a != SystemModel::Availability::available) throw AIError::unavailable(std::string(SystemModel::statusText(a)));

  // A text with no clearly dominant language passes; the model's own
  // unsupported-language failure still catches what slips through.
  if (auto code = LanguageGuess::dominantCode(Utf8Text(request.user).view())) {
    bool supported = false;
    for (const std::string& lang : model_->supportedLanguages()) {
      if (baseLanguage(lang) == baseLanguage(*code)) supported = true;
    }
    if (!supported) throw AIError::languageUnsupported();
  }

  SystemModel::Request r;
  r.useCase = SystemModel::UseCase::general;
  r.guardrails = SystemModel::Guardrails::permissiveContentTransformations;
  r.instructions = request.system;
  r.prompt = request.user;
  r.temperature = request.temperature;
  r.maximumResponseTokens = request.maxTokens;
  return r;
}

std::string AppleBackend::text(const AIRequest& request, std::stop_token stop) {
  SystemModel::Request r = start(request);
  return mapping([&] { return model_->respond(r, stop).text; });
}

std::string AppleBackend::structured(const AIRequest& request, AIStructured as, std::stop_token stop) {
  SystemModel::Request r = start(request);
  r.schema = schemaFor(as);
  r.includeSchemaInPrompt = true;
  return mapping([&] {
    const nlohmann::json content = model_->respond(r, stop).content;
    nlohmann::json out = nlohmann::json::object();
    for (const Property& p : r.schema->properties) out[p.name] = decoded(content, p);
    return out.dump();
  });
}

}  // namespace vd
