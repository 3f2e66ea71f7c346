// The cloud engine's pure parts: request bodies, headers, reply parsing and
// the JSON object taken out of a reply.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ai/AIKeyStoreError.h"
#include "core/ai/CloudBackend.h"
#include "core/ai/JSONSchemaTools.h"

using namespace vd;
using json = nlohmann::ordered_json;

namespace {

const ProviderDefaults defaults{"https://api.anthropic.test", "https://api.openai.test:8443"};

CloudBackend engine(CloudProvider p, const std::string& base, const std::string& model,
                    std::optional<std::string> key = std::string("sk-test")) {
  return CloudBackend(CloudConfig(p, base, model, defaults), [key] { return key; }, nullptr);
}

std::string stripped(AIStructured s) { return JSONSchemaTools::strip(json::parse(schema(s))).dump(); }

AIError failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const AIError& e) {
    return e;
  }
  ADD_FAILURE() << "no AIError";
  return AIError::cancelled();
}

}  // namespace

TEST(CloudBackendBody, OpenAICompatibleCases) {
  struct Case {
    std::string base;
    bool thinkingOff;
    std::optional<AIStructured> schema;
    std::string body;
  };
  const std::string head = R"({"model":"m","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],)";
  const std::vector<Case> cases = {
      {"https://api.openai.test:8443", false, std::nullopt,
       head + R"("max_completion_tokens":1620,"reasoning_effort":"low"})"},
      {"https://api.openai.test/v1", false, std::nullopt,
       head + R"("max_completion_tokens":1620,"reasoning_effort":"low"})"},
      {"https://API.openai.test", false, std::nullopt, head + R"("temperature":0.2,"max_tokens":120})"},
      {"https://llm.example.org", false, std::nullopt, head + R"("temperature":0.2,"max_tokens":120})"},
      {"http://127.0.0.1:8080", true, std::nullopt,
       head + R"("temperature":0.2,"max_tokens":120,"chat_template_kwargs":{"enable_thinking":false}})"},
      {"http://127.0.0.1:8080", true, AIStructured::plan,
       head + R"("temperature":0.2,"max_tokens":120,"chat_template_kwargs":{"enable_thinking":false},)" +
           R"("response_format":{"type":"json_schema","json_schema":{"name":"search_plan","strict":true,"schema":)" +
           stripped(AIStructured::plan) + "}}}"},
      {"https://api.openai.test:8443", false, AIStructured::label,
       head + R"("max_completion_tokens":1620,"reasoning_effort":"low",)" +
           R"("response_format":{"type":"json_schema","json_schema":{"name":"clip_label","strict":true,"schema":)" +
           stripped(AIStructured::label) + "}}}"},
  };
  for (const Case& c : cases) {
    CloudBackend e = engine(CloudProvider::openAICompatible, c.base, "m");
    e.setLocalThinkingOff(c.thinkingOff);
    EXPECT_EQ(e.body({"S", "U", 120, 0.2}, c.schema).dump(), c.body) << c.base;
  }
}

TEST(CloudBackendBody, AnthropicTokenStepsAndModelPattern) {
  struct Case {
    std::string model;
    std::int64_t maxTokens;
    std::optional<AIStructured> schema;
    std::string tail;  // after "system"
  };
  const std::vector<Case> cases = {
      {"claude-haiku-5-5", 120, std::nullopt,
       R"("max_tokens":256,"thinking":{"type":"disabled"},"output_config":{"effort":"low"}})"},
      {"claude-sonnet-5", 120, std::nullopt, R"("max_tokens":2304,"output_config":{"effort":"low"}})"},
      {"claude-sonnet-5", 1000, std::nullopt, R"("max_tokens":3048,"output_config":{"effort":"low"}})"},
      {"claude-opus-5-1", 256, std::nullopt, R"("max_tokens":2304,"output_config":{"effort":"low"}})"},
      {"claude-mythos-5", 257, std::nullopt, R"("max_tokens":2305,"output_config":{"effort":"low"}})"},
      {"Claude-Sonnet-5", 120, std::nullopt, R"("max_tokens":256})"},
      {"claude-3-opus", 120, std::nullopt, R"("max_tokens":256})"},
      {"claude-3-opus", 4000, std::nullopt, R"("max_tokens":4000})"},
      {"xclaude-sonnet-5", 120, std::nullopt, R"("max_tokens":256})"},
      {"claude-3-opus", 120, AIStructured::answer,
       R"("max_tokens":256,"output_config":{"format":{"type":"json_schema","schema":)" +
           stripped(AIStructured::answer) + "}}}"},
      {"claude-haiku-5-5", 120, AIStructured::label,
       R"("max_tokens":256,"thinking":{"type":"disabled"},"output_config":{"effort":"low","format":{"type":"json_schema","schema":)" +
           stripped(AIStructured::label) + "}}}"},
  };
  for (const Case& c : cases) {
    CloudBackend e = engine(CloudProvider::anthropic, "https://api.anthropic.test", c.model);
    const std::string expected = R"({"model":")" + c.model +
                                 R"(","messages":[{"role":"user","content":"U"}],"system":"S",)" + c.tail;
    EXPECT_EQ(e.body({"S", "U", c.maxTokens, 0.7}, c.schema).dump(), expected) << c.model;
  }
}

TEST(CloudBackendBody, OddTextsAreEscapedOrReplacedNeverThrown) {
  CloudBackend e = engine(CloudProvider::openAICompatible, "https://llm.example.org", "my \"model\"\nv2");
  const HttpRequest r = e.request({"S", std::string("bad \xff byte"), 10, 0}, std::nullopt);
  const json sent = json::parse(r.body);
  EXPECT_EQ(sent["model"], "my \"model\"\nv2");
  EXPECT_EQ(sent["messages"][1]["content"], "bad \xef\xbf\xbd byte");
  EXPECT_NE(r.body.find(R"("my \"model\"\nv2")"), std::string::npos) << r.body;
}

TEST(CloudBackendRequest, HeadersInOrderForEachProviderAndPlace) {
  struct Case {
    CloudProvider provider;
    std::string base;
    std::optional<std::string> key;
    std::string url;
    HttpHeaders headers;
    std::vector<std::string> loopback;
  };
  const std::vector<Case> cases = {
      {CloudProvider::anthropic, "https://api.anthropic.test", "  sk-ant \n", "https://api.anthropic.test/v1/messages",
       {{"content-type", "application/json"}, {"x-api-key", "sk-ant"}, {"anthropic-version", "2026-10-21"}}, {}},
      {CloudProvider::openAICompatible, "https://llm.example.org/v1/", "sk-oai",
       "https://llm.example.org/v1/chat/completions",
       {{"content-type", "application/json"}, {"Authorization", "Bearer sk-oai"}}, {}},
      {CloudProvider::openAICompatible, "http://localhost:8080", std::nullopt,
       "http://localhost:8080/v1/chat/completions",
       {{"content-type", "application/json"}, {"Connection", "close"}}, {"127.0.0.1", "::1"}},
      {CloudProvider::anthropic, "http://[::1]:9000", std::string("   "), "http://[::1]:9000/v1/messages",
       {{"content-type", "application/json"}, {"Connection", "close"}, {"anthropic-version", "2026-10-21"}},
       {"::1"}},
  };
  for (const Case& c : cases) {
    CloudBackend e = engine(c.provider, c.base, "m", c.key);
    e.setTimeout(12.5);
    const HttpRequest r = e.request({"S", "U", 10, 0}, std::nullopt);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, c.url);
    EXPECT_EQ(r.headers, c.headers) << c.base;
    EXPECT_EQ(r.loopbackAddresses, c.loopback);
    EXPECT_EQ(r.timeout, 12.5);
  }
}

TEST(CloudBackendRequest, AddressChecksComeBeforeTheKey) {
  int asked = 0;
  auto counting = [&asked] {
    ++asked;
    return std::optional<std::string>("sk");
  };
  for (const std::string& base : {"not an address", "http://example.org", "ftp://localhost"}) {
    CloudBackend e(CloudConfig(CloudProvider::openAICompatible, base, "m", defaults), counting, nullptr);
    EXPECT_NE(failureOf([&] { e.request({"S", "U", 1, 0}, std::nullopt); }).kind(), AIError::Kind::missingKey);
  }
  CloudConfig noModel(CloudProvider::openAICompatible, "https://llm.example.org", "m", defaults);
  noModel.model.clear();
  CloudBackend e(noModel, counting, nullptr);
  EXPECT_EQ(failureOf([&] { e.request({"S", "U", 1, 0}, std::nullopt); }),
            AIError::notConfigured("Type a model name in Settings > AI."));
  EXPECT_EQ(asked, 0);

  CloudBackend remote = engine(CloudProvider::anthropic, "https://api.anthropic.test", "m", std::nullopt);
  EXPECT_EQ(failureOf([&] { remote.request({"S", "U", 1, 0}, std::nullopt); }), AIError::missingKey());
  CloudBackend blank = engine(CloudProvider::anthropic, "https://api.anthropic.test", "m", std::string(" \n"));
  EXPECT_EQ(failureOf([&] { blank.request({"S", "U", 1, 0}, std::nullopt); }), AIError::missingKey());
  CloudBackend twoLines = engine(CloudProvider::anthropic, "https://api.anthropic.test", "m", std::string("a\nb"));
  EXPECT_EQ(failureOf([&] { twoLines.request({"S", "U", 1, 0}, std::nullopt); }),
            AIError::notConfigured(AIKeyStoreError::invalidKeySentence));
}

TEST(CloudBackend, KindChunkAndDestinationFollowThePlace) {
  struct Case {
    std::string base;
    AIEngineKind kind;
    int chunk;
    std::string destination;
  };
  for (const Case& c : std::vector<Case>{{"https://llm.example.org", AIEngineKind::cloud, 100000, "llm.example.org"},
                                         {"http://127.0.0.1:8080", AIEngineKind::local, 6000, "this computer (127.0.0.1)"},
                                         {"http://LocalHost", AIEngineKind::local, 6000, "this computer (LocalHost)"},
                                         {"http://[::1]:1", AIEngineKind::local, 6000, "this computer (::1)"}}) {
    CloudBackend e = engine(CloudProvider::openAICompatible, c.base, "m");
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.maxChunkChars(), c.chunk);
    EXPECT_EQ(e.destination(), c.destination);
  }
}

TEST(CloudBackendParse, OpenAICompatibleReplies) {
  struct Case {
    std::string body;
    std::optional<std::string> text;  // none: the error below
    AIError error = AIError::badResponse();
  };
  const std::vector<Case> cases = {
      {R"({"choices":[{"message":{"content":"  hi  "},"finish_reason":"stop"}]})", "  hi  "},
      {R"({"choices":[{"message":{"content":"cut"},"finish_reason":"length"}]})", std::nullopt},
      {R"({"choices":[{"message":{"content":null,"refusal":"I can't."}}]})", std::nullopt, AIError::declined()},
      {R"({"choices":[{"message":{"content":"ok","refusal":""}}]})", "ok"},
      {R"({"choices":[{"message":{"content":"","refusal":null}}]})", std::nullopt},
      {R"({"choices":[]})", std::nullopt},
      {R"({"choices":["x"]})", std::nullopt},
      {R"({"choices":[{"message":"x"}]})", std::nullopt},
      {R"({"choices":[{"message":{"content":["a"]}}]})", std::nullopt},
      {R"({"choices":[{"message":{"content":5}}]})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([{"choices":[]}])", std::nullopt},
      {"not json", std::nullopt},
      {"{\"choices\":[{\"message\":{\"content\":\"\xff\"}}]}", std::nullopt},
      {std::string(100000, '[') + std::string(100000, ']'), std::nullopt},
      {std::string(100000, '{'), std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.text) {
      EXPECT_EQ(CloudBackend::parse(CloudProvider::openAICompatible, c.body), *c.text);
    } else {
      EXPECT_EQ(failureOf([&] { CloudBackend::parse(CloudProvider::openAICompatible, c.body); }), c.error)
          << c.body.substr(0, 80);
    }
  }
}

TEST(CloudBackendParse, AnthropicReplies) {
  struct Case {
    std::string body;
    std::optional<std::string> text;
    AIError error = AIError::badResponse();
  };
  const std::vector<Case> cases = {
      {R"({"content":[{"type":"thinking","thinking":"hm"},{"type":"text","text":"one "},{"type":"text","text":"two"}]})",
       "one two"},
      {R"({"stop_reason":"refusal","content":[{"type":"text","text":"no"}]})", std::nullopt, AIError::declined()},
      {R"({"stop_reason":"max_tokens","content":[{"type":"text","text":"cut"}]})", std::nullopt},
      {R"({"stop_reason":"end_turn","content":[{"type":"text","text":5},"x",{"type":"text","text":"y"}]})", "y"},
      {R"({"content":"text"})", std::nullopt},
      {R"({"content":[]})", std::nullopt},
      {R"({"content":[{"type":"text","text":""}]})", std::nullopt},
      {R"({})", std::nullopt},
      {R"(["a"])", std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.text) {
      EXPECT_EQ(CloudBackend::parse(CloudProvider::anthropic, c.body), *c.text);
    } else {
      EXPECT_EQ(failureOf([&] { CloudBackend::parse(CloudProvider::anthropic, c.body); }), c.error) << c.body;
    }
  }
}

TEST(CloudBackendParse, ExtractsTheObjectBetweenTheOuterBraces) {
  struct Case {
    std::string reply;
    std::optional<std::string> object;
  };
  const std::vector<Case> cases = {
      {R"({"title":"a","tags":[]})", R"({"title":"a","tags":[]})"},
      {"Here it is:\n```json\n{\"title\": \"a {b}\", \"tags\": [\"x\"]}\n```\nDone.",
       R"({"title": "a {b}", "tags": ["x"]})"},
      {"no braces at all", std::nullopt},
      {"} before {", std::nullopt},
      {"{ broken", std::nullopt},
      {"{\"a\":1} and {\"b\":2}", std::nullopt},
      {"{}", "{}"},
  };
  for (const Case& c : cases) EXPECT_EQ(CloudBackend::extractJSON(c.reply), c.object) << c.reply;
}
