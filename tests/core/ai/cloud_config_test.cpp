// Providers, configurations and schema stripping.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/ai/AIStructured.h"
#include "core/ai/CloudConfig.h"
#include "core/ai/JSONSchemaTools.h"

using namespace vd;
using json = nlohmann::ordered_json;

namespace {

const ProviderDefaults testDefaults{"https://api.anthropic.test", "https://api.openai.test:8443"};
const std::string invalid = "The address isn't valid. It should look like https://api.example.com.";
const std::string noModel = "Type a model name in Settings > AI.";

}  // namespace

TEST(CloudProvider, ParsesStoredTextsAndListsBothInOrder) {
  EXPECT_EQ(cloudProviderFrom("anthropic"), CloudProvider::anthropic);
  EXPECT_EQ(cloudProviderFrom("openAICompatible"), CloudProvider::openAICompatible);
  EXPECT_EQ(cloudProviderFrom("openaicompatible"), std::nullopt);
  EXPECT_EQ(cloudProviderFrom("Anthropic"), std::nullopt);
  EXPECT_EQ(cloudProviderFrom(""), std::nullopt);
  ASSERT_EQ(allCloudProviders.size(), 2u);
  EXPECT_EQ(allCloudProviders[0], CloudProvider::anthropic);
  EXPECT_EQ(label(CloudProvider::anthropic), "Anthropic");
  EXPECT_EQ(label(CloudProvider::openAICompatible), "OpenAI-compatible");
  EXPECT_EQ(defaultModel(CloudProvider::anthropic), "claude-haiku-5-5");
  EXPECT_EQ(defaultModel(CloudProvider::openAICompatible), "gpt-6-luna");
}

TEST(CloudProvider, BuildDefaultsAreHttpsSchemeAndHostOnly) {
  EXPECT_EQ(ProviderDefaults::build().anthropicBase, "https://api.anthropic.com");
  EXPECT_EQ(ProviderDefaults::build().openAIBase, "https://api.openai.com");
  for (CloudProvider p : allCloudProviders) {
    CloudConfig c(p);
    EXPECT_EQ(c.validate(), std::nullopt);
    EXPECT_EQ(c.url(), ProviderDefaults::build().base(p));
    EXPECT_FALSE(c.isThisMac());
  }
}

TEST(CloudConfig, BlanksTakeTheDefaultsAndValuesAreTrimmed) {
  CloudConfig blank(CloudProvider::anthropic, "   ", std::nullopt, testDefaults);
  EXPECT_EQ(blank.baseURL, "https://api.anthropic.test");
  EXPECT_EQ(blank.model, "claude-haiku-5-5");
  CloudConfig padded(CloudProvider::openAICompatible, " \thttps://llm.example.org/v1\n", "\n my-model \u00a0",
                     testDefaults);
  EXPECT_EQ(padded.baseURL, "https://llm.example.org/v1");
  EXPECT_EQ(padded.model, "my-model");
  CloudConfig emptyModel(CloudProvider::openAICompatible, std::nullopt, "", testDefaults);
  EXPECT_EQ(emptyModel.model, "gpt-6-luna");
  EXPECT_EQ(blank, CloudConfig(CloudProvider::anthropic, "https://api.anthropic.test", "claude-haiku-5-5"));
  EXPECT_FALSE(blank == CloudConfig(CloudProvider::openAICompatible, "https://api.anthropic.test",
                                    "claude-haiku-5-5"));
}

TEST(CloudConfig, AddressCases) {
  struct Case {
    std::string base;
    std::optional<std::string> validate;  // the sentence, or none when valid
    std::string host;
    bool thisComputer;
    std::vector<std::string> loopback;
    std::optional<std::string> openAIEndpoint;
    std::optional<std::string> anthropicEndpoint;
  };
  const std::string insecure = AIError::insecureAddress().sentence();
  const std::vector<Case> cases = {
      {"https://llm.example.org/v1/", std::nullopt, "llm.example.org", false, {},
       "https://llm.example.org/v1/chat/completions", "https://llm.example.org/v1/messages"},
      {"http://127.0.0.1:8080", std::nullopt, "127.0.0.1", true, {"127.0.0.1"},
       "http://127.0.0.1:8080/v1/chat/completions", "http://127.0.0.1:8080/v1/messages"},
      {"https://llm.example.org/V1", std::nullopt, "llm.example.org", false, {},
       "https://llm.example.org/V1/v1/chat/completions", "https://llm.example.org/V1/v1/messages"},
      {"http://LOCALHOST:11434", std::nullopt, "LOCALHOST", true, {"127.0.0.1", "::1"},
       "http://LOCALHOST:11434/v1/chat/completions", "http://LOCALHOST:11434/v1/messages"},
      {"http://[::1]:8080/", std::nullopt, "::1", true, {"::1"}, "http://[::1]:8080/v1/chat/completions",
       "http://[::1]:8080/v1/messages"},
      {"http://192.168.1.5:8080", insecure, "192.168.1.5", false, {}, "http://192.168.1.5:8080/v1/chat/completions",
       "http://192.168.1.5:8080/v1/messages"},
      {"ftp://localhost/v1", insecure, "localhost", true, {"127.0.0.1", "::1"}, "ftp://localhost/v1/chat/completions",
       "ftp://localhost/v1/messages"},
      {"HTTPS://llm.example.org", std::nullopt, "llm.example.org", false, {},
       "HTTPS://llm.example.org/v1/chat/completions", "HTTPS://llm.example.org/v1/messages"},
      {"127.0.0.1:8080", invalid, "127.0.0.1:8080", false, {}, std::nullopt, std::nullopt},
      {"localhost.evil.example", invalid, "localhost.evil.example", false, {}, std::nullopt, std::nullopt},
      {"http://localhost.", insecure, "localhost.", false, {}, "http://localhost./v1/chat/completions",
       "http://localhost./v1/messages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    for (CloudProvider p : allCloudProviders) {
      CloudConfig config(p, c.base, "m", testDefaults);
      const auto error = config.validate();
      if (c.validate) {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->sentence(), *c.validate);
      } else {
        EXPECT_EQ(error, std::nullopt) << error->sentence();
      }
      EXPECT_EQ(config.host(), c.host);
      EXPECT_EQ(config.isThisMac(), c.thisComputer);
      EXPECT_EQ(config.loopbackAddresses(), c.loopback);
      EXPECT_EQ(config.endpoint(), p == CloudProvider::anthropic ? c.anthropicEndpoint : c.openAIEndpoint);
    }
  }
}

TEST(CloudConfig, ModelChecksComeAfterTheAddress) {
  CloudConfig c(CloudProvider::openAICompatible, "https://llm.example.org", "m", testDefaults);
  c.model = "";
  ASSERT_TRUE(c.validate());
  EXPECT_EQ(*c.validate(), AIError::notConfigured(noModel));
  c.baseURL = "not an address";
  EXPECT_EQ(*c.validate(), AIError::notConfigured(invalid));
  c.baseURL = "http://example.org";
  EXPECT_EQ(*c.validate(), AIError::insecureAddress());
}

TEST(CloudConfig, BadAddressesAreNotValid) {
  const std::vector<std::string> bad = {
      "https://" + std::string(100 * 1024, 'a') + ".example.org",
      "https://" + std::string(300, 'a'),
      std::string("https://api.exa\0mple.com", 24),
      "https://api.\xff\xfe.com",
      "http://[::1",
      "https://",
      "https://:443",
      "https://api.example.com:99999",
      "https://api.example.com:0",
      "https://api.example.com:",
      "https://%6cocalhost",
      "https://api.example.com/a b",
      "",
  };
  for (const std::string& base : bad) {
    CloudConfig c(CloudProvider::openAICompatible, std::nullopt, "m", testDefaults);
    c.baseURL = base;
    const auto error = c.validate();
    ASSERT_TRUE(error.has_value()) << base.substr(0, 60);
    EXPECT_EQ(error->sentence(), invalid) << base.substr(0, 60);
    EXPECT_EQ(c.url(), std::nullopt);
    EXPECT_EQ(c.endpoint(), std::nullopt);
    EXPECT_EQ(c.host(), base);
  }
}

TEST(JSONSchemaTools, StripsTheBoundsOfEachSchemaAndKeepsTheRestInOrder) {
  const std::vector<std::pair<AIStructured, std::string>> cases = {
      {AIStructured::label,
       R"({"type":"object","properties":{"title":{"type":"string","description":"2 to 6 words saying what the clip is, in the clip's language, no quotes, no trailing period"},"tags":{"type":"array","items":{"type":"string"},"description":"lowercase, one word each"}},"required":["title","tags"],"additionalProperties":false})"},
      {AIStructured::plan,
       R"({"type":"object","properties":{"keywords":{"type":"array","items":{"type":"string"}},"kind":{"type":"string","enum":["any","link","email","phone","number","code","address"]},"daysBack":{"type":"integer"}},"required":["keywords","kind","daysBack"],"additionalProperties":false})"},
      {AIStructured::answer,
       R"({"type":"object","properties":{"clip":{"type":"integer","description":"number of the clip that answers the question, 0 if none"},"answer":{"type":"string","description":"the answer copied exactly from that clip, empty if clip is 0"}},"required":["clip","answer"],"additionalProperties":false})"},
  };
  for (const auto& [s, stripped] : cases) {
    EXPECT_EQ(JSONSchemaTools::strip(json::parse(schema(s))).dump(), stripped) << schemaName(s);
  }
}

TEST(JSONSchemaTools, DropsAPropertyNamedLikeABoundAndKeepsDescriptions) {
  const json in = json::parse(
      R"({"properties":{"maximum":{"type":"integer"},"name":{"type":"string","maxLength":5,"description":"who"},"list":[{"multipleOf":2,"exclusiveMinimum":1,"exclusiveMaximum":9,"minLength":1,"minItems":1,"x":null}]},"description":{"minimum":1,"text":"kept"}})");
  EXPECT_EQ(JSONSchemaTools::strip(in).dump(),
            R"({"properties":{"name":{"type":"string","description":"who"},"list":[{"x":null}]},"description":{"text":"kept"}})");
  EXPECT_EQ(JSONSchemaTools::strip(json("maximum")), json("maximum"));
  EXPECT_EQ(JSONSchemaTools::strip(json(3.5)), json(3.5));
}
