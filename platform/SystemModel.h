#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

// The operating system's own language model, where the system has one.
// Each call makes its own session, so nothing carries over between calls.
// `respond` blocks until the model answers; it may be called from several
// threads at once. Failures are thrown as SystemModelError.
class SystemModel {
 public:
  // Whether the model can be used, in the order the engine's status reads it.
  enum class Availability { available, needsNewerSystem, notEnabled, modelNotReady, deviceNotEligible, unavailable };

  enum class UseCase { general, contentTagging };
  enum class Guardrails { standard, permissiveContentTransformations };

  // One property of a structured answer, in declaration order.
  struct Property {
    enum class Type { text, integer, texts, choice };
    std::string name;
    Type type = Type::text;
    std::string guide;
    // The most elements of a `texts` property.
    std::optional<int> maximumCount;
    // The only texts a `choice` property admits.
    std::vector<std::string> choices;

    bool operator==(const Property&) const = default;
  };

  // The shape of a structured answer. The model fills every property.
  struct Schema {
    std::string name;
    std::vector<Property> properties;

    bool operator==(const Schema&) const = default;
  };

  struct Request {
    UseCase useCase = UseCase::general;
    Guardrails guardrails = Guardrails::standard;
    std::string instructions;
    std::string prompt;
    double temperature = 0;
    std::int64_t maximumResponseTokens = 0;
    // Set for a structured answer; the schema is also put into the prompt
    // when `includeSchemaInPrompt` is true.
    std::optional<Schema> schema;
    bool includeSchemaInPrompt = false;
  };

  // The reply: `text` for a plain request; for a structured one `content`,
  // an object keyed by the schema's property names as the model filled it.
  struct Response {
    std::string text;
    nlohmann::json content;
  };

  virtual ~SystemModel() = default;

  virtual Availability availability() = 0;
  // The codes of the languages the model supports ("en", "de"...).
  virtual std::vector<std::string> supportedLanguages() = 0;
  virtual Response respond(const Request& request, std::stop_token stop) = 0;

  // What the user is told for each availability: the status sentence.
  static std::string_view statusText(Availability a) {
    switch (a) {
      case Availability::available: return "The system language model is ready";
      case Availability::needsNewerSystem: return "Needs macOS 26 or later";
      case Availability::notEnabled: return "Turn on the system language model in System Settings";
      case Availability::modelNotReady: return "The system language model is still getting ready. Try again later.";
      case Availability::deviceNotEligible: return "This computer can't run the system language model";
      case Availability::unavailable: return "The system language model isn't available right now";
    }
    return "The system language model isn't available right now";
  }
};

}  // namespace vd
