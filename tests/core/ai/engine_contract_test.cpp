// The engine contract's value types: kinds, structured outputs and errors.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/ai/AIEngineKind.h"
#include "core/ai/AIError.h"
#include "core/ai/AIStructured.h"

using namespace vd;

TEST(AIEngineKind, ParsesOnlyTheThreeStoredTexts) {
  struct Case {
    const char* text;
    std::optional<AIEngineKind> kind;
  };
  for (const Case& c : std::vector<Case>{{"apple", AIEngineKind::apple},
                                         {"local", AIEngineKind::local},
                                         {"cloud", AIEngineKind::cloud},
                                         {"Cloud", std::nullopt},
                                         {"openai", std::nullopt},
                                         {"", std::nullopt},
                                         {"cloud ", std::nullopt}}) {
    EXPECT_EQ(engineKindFrom(c.text), c.kind) << c.text;
  }
}

TEST(AIEngineKind, ListsKindsInPickerOrderWithTheirTexts) {
  ASSERT_EQ(allEngineKinds.size(), 3u);
  EXPECT_EQ(allEngineKinds[0], AIEngineKind::apple);
  EXPECT_EQ(allEngineKinds[1], AIEngineKind::local);
  EXPECT_EQ(allEngineKinds[2], AIEngineKind::cloud);
  EXPECT_EQ(id(AIEngineKind::apple), "apple");
  EXPECT_EQ(label(AIEngineKind::apple), "System language model");
  EXPECT_EQ(label(AIEngineKind::local), "Model on this computer");
  EXPECT_EQ(label(AIEngineKind::cloud), "Your API key");
  for (AIEngineKind k : allEngineKinds) EXPECT_EQ(engineKindFrom(id(k)), k);
}

TEST(AIStructured, SchemasAreStoredByteForByteAndParse) {
  struct Case {
    AIStructured s;
    const char* name;
    const char* text;
  };
  const std::vector<Case> cases = {
      {AIStructured::label, "clip_label",
       R"({"type":"object","properties":{"title":{"type":"string","description":"2 to 6 words saying what the clip is, in the clip's language, no quotes, no trailing period"},"tags":{"type":"array","maxItems":3,"items":{"type":"string"},"description":"lowercase, one word each"}},"required":["title","tags"],"additionalProperties":false})"},
      {AIStructured::plan, "search_plan",
       R"({"type":"object","properties":{"keywords":{"type":"array","minItems":1,"maxItems":4,"items":{"type":"string"}},"kind":{"type":"string","enum":["any","link","email","phone","number","code","address"]},"daysBack":{"type":"integer","minimum":0}},"required":["keywords","kind","daysBack"],"additionalProperties":false})"},
      {AIStructured::answer, "clip_answer",
       R"({"type":"object","properties":{"clip":{"type":"integer","minimum":0,"description":"number of the clip that answers the question, 0 if none"},"answer":{"type":"string","description":"the answer copied exactly from that clip, empty if clip is 0"}},"required":["clip","answer"],"additionalProperties":false})"},
  };
  ASSERT_EQ(allStructured.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(allStructured[i], c.s);
    EXPECT_EQ(schemaName(c.s), c.name);
    EXPECT_EQ(schema(c.s), c.text);
    const auto parsed = nlohmann::ordered_json::parse(schema(c.s));
    EXPECT_TRUE(parsed.is_object());
    EXPECT_EQ(parsed.dump(), c.text) << "no white space outside the strings";
  }
  const auto plan = nlohmann::json::parse(schema(AIStructured::plan));
  EXPECT_EQ(plan["properties"]["kind"]["enum"],
            nlohmann::json({"any", "link", "email", "phone", "number", "code", "address"}));
}

TEST(AIError, EachCaseHasItsSentence) {
  struct Case {
    AIError error;
    std::string sentence;
  };
  const std::string h = "api.example.com";
  const std::vector<Case> cases = {
      {AIError::notConfigured("Type a model name in Settings > AI."), "Type a model name in Settings > AI."},
      {AIError::notConfigured(""), ""},
      {AIError::unavailable("The model is loading."), "The model is loading."},
      {AIError::blocked("AI is off."), "AI is off."},
      {AIError::http(401, h), h + " didn't accept the API key (error 401). Check the key in Settings > AI."},
      {AIError::http(403, h), h + " didn't accept the API key (error 403). Check the key in Settings > AI."},
      {AIError::http(404, h),
       h + " doesn't know that model name (error 404). Check the model name in Settings > AI."},
      {AIError::http(429, h),
       h + " says you've hit a rate limit or ran out of credit (error 429). Try again later."},
      {AIError::http(402, h), h + " couldn't answer (error 402)."},
      {AIError::http(500, h), h + " couldn't answer (error 500)."},
      {AIError::http(301, h), h + " couldn't answer (error 301)."},
      {AIError::network(h), "Couldn't reach " + h + ". Check the connection and the address in Settings > AI."},
      {AIError::missingKey(), "No API key is saved. Add one in Settings > AI."},
      {AIError::insecureAddress(), "Only https addresses are allowed, except an address on this computer."},
      {AIError::badResponse(), "The engine's answer couldn't be read."},
      {AIError::timeout(), "The engine took too long and was stopped."},
      {AIError::languageUnsupported(), "This engine doesn't support the language of this clip."},
      {AIError::declined(), "The model declined this text."},
      {AIError::cancelled(), "Cancelled."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.sentence(), c.sentence);
    EXPECT_STREQ(c.error.what(), c.sentence.c_str());
  }
}

TEST(AIError, EqualWhenSameCaseAndSameValues) {
  EXPECT_EQ(AIError::http(401, "a"), AIError::http(401, "a"));
  EXPECT_NE(AIError::http(401, "a"), AIError::http(403, "a"));
  EXPECT_NE(AIError::http(401, "a"), AIError::http(401, "b"));
  EXPECT_NE(AIError::network("a"), AIError::http(0, "a"));
  EXPECT_NE(AIError::notConfigured("x"), AIError::unavailable("x"));
  EXPECT_NE(AIError::notConfigured("x"), AIError::notConfigured("y"));
  EXPECT_NE(AIError::blocked(""), AIError::notConfigured(""));
  EXPECT_EQ(AIError::cancelled(), AIError::cancelled());
  EXPECT_NE(AIError::timeout(), AIError::cancelled());
}
