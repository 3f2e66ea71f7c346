// The engine over the system language model, driven through a scripted
// model: what it asks, what it returns and how failures read.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "core/ai/AIError.h"
#include "platform/AppleBackend.h"
#include "platform/SystemModelError.h"
#include "platform/fake/FakeSystemModel.h"
#include "platform/x11/LinuxSystemModel.h"

using namespace vd;
using A = SystemModel::Availability;
using json = nlohmann::json;

namespace {

const AIRequest englishRequest{"Summarise the clip.", "<clip>Please bring the quarterly report to the meeting "
                                                      "on Monday morning, we will go through it together.</clip>",
                               200, 0.3};

struct AppleBackendOverAModel : ::testing::Test {
  std::shared_ptr<FakeSystemModel> model = std::make_shared<FakeSystemModel>();
  AppleBackend engine{model};
};

AIError thrownBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const AIError& e) {
    return e;
  }
  ADD_FAILURE() << "no AIError thrown";
  return AIError::badResponse();
}

}  // namespace

TEST_F(AppleBackendOverAModel, ContractValues) {
  EXPECT_EQ(engine.kind(), AIEngineKind::apple);
  EXPECT_EQ(engine.maxChunkChars(), 2500);
  EXPECT_EQ(engine.destination(), "this computer");
}

TEST_F(AppleBackendOverAModel, PlainRequestMakesOneSessionWithTheRequestsValues) {
  model->script(SystemModel::Response{"A short summary.", {}});
  EXPECT_EQ(engine.text(englishRequest, {}), "A short summary.");
  const auto reqs = model->requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].useCase, SystemModel::UseCase::general);
  EXPECT_EQ(reqs[0].guardrails, SystemModel::Guardrails::permissiveContentTransformations);
  EXPECT_EQ(reqs[0].instructions, englishRequest.system);
  EXPECT_EQ(reqs[0].prompt, englishRequest.user);
  EXPECT_DOUBLE_EQ(reqs[0].temperature, 0.3);
  EXPECT_EQ(reqs[0].maximumResponseTokens, 200);
  EXPECT_FALSE(reqs[0].schema.has_value());
}

TEST_F(AppleBackendOverAModel, EveryUnavailableStateThrowsItsStatusSentenceBeforeAnything) {
  const std::vector<std::pair<A, const char*>> cases = {
      {A::needsNewerSystem, "Needs macOS 26 or later"},
      {A::notEnabled, "Turn on the system language model in System Settings"},
      {A::modelNotReady, "The system language model is still getting ready. Try again later."},
      {A::deviceNotEligible, "This computer can't run the system language model"},
      {A::unavailable, "The system language model isn't available right now"},
  };
  // A text in a language the model doesn't list would fail the language
  // check: the status comes first.
  model->languages = {};
  for (const auto& [state, sentence] : cases) {
    model->available = state;
    EXPECT_EQ(thrownBy([&] { engine.text(englishRequest, {}); }), AIError::unavailable(sentence)) << sentence;
    EXPECT_EQ(thrownBy([&] { engine.structured(englishRequest, AIStructured::label, {}); }),
              AIError::unavailable(sentence));
  }
  EXPECT_TRUE(model->requests().empty());
}

TEST(LinuxSystemModel, ThisComputerIsNotEligibleAndTheEngineSaysSo) {
  auto linux = std::make_shared<LinuxSystemModel>();
  EXPECT_EQ(linux->availability(), A::deviceNotEligible);
  EXPECT_TRUE(linux->supportedLanguages().empty());
  AppleBackend engine(linux);
  const AIError e = thrownBy([&] { engine.text(englishRequest, {}); });
  EXPECT_EQ(e.kind(), AIError::Kind::unavailable);
  EXPECT_EQ(e.sentence(), "This computer can't run the system language model");
}

TEST_F(AppleBackendOverAModel, LanguageCheck) {
  struct Case {
    const char* name;
    std::string user;
    std::vector<std::string> languages;
    bool passes;
  };
  const std::string german =
      "Bitte bring den Quartalsbericht zur Besprechung am Montagmorgen mit, wir gehen ihn dann gemeinsam durch "
      "und besprechen die nächsten Schritte.";
  const std::string chinese = "我們明天上午十點在會議室開會，請大家準時參加並帶上上個季度的報告。謝謝大家的配合和支持。";
  const std::vector<Case> cases = {
      {"listed language", englishRequest.user, {"en"}, true},
      {"unlisted language", german, {"en", "fr"}, false},
      {"listed with a region", german, {"de-DE"}, true},
      {"no dominant language", "x1 42 ::", {}, true},
      {"script subtag of the guess", chinese, {"zh"}, true},
      {"empty text", "", {}, true},
      {"not UTF-8", std::string("\xff\xfe abc", 6), {}, true},
  };
  for (const Case& c : cases) {
    model->languages = c.languages;
    const std::size_t before = model->requests().size();
    AIRequest r = englishRequest;
    r.user = c.user;
    if (c.passes) {
      EXPECT_NO_THROW(engine.text(r, {})) << c.name;
      EXPECT_EQ(model->requests().size(), before + 1) << c.name;
    } else {
      EXPECT_EQ(thrownBy([&] { engine.text(r, {}); }), AIError::languageUnsupported()) << c.name;
      EXPECT_EQ(model->requests().size(), before) << c.name << ": no session made";
    }
  }
}

TEST_F(AppleBackendOverAModel, StructuredRequestsCarryTheirSchemaAndReturnExactlyTheirKeys) {
  struct Case {
    AIStructured as;
    json content;
    json expected;
  };
  const std::vector<Case> cases = {
      {AIStructured::label, {{"title", "Quarterly report meeting"}, {"tags", {"work", "report"}}, {"extra", 1}},
       {{"title", "Quarterly report meeting"}, {"tags", {"work", "report"}}}},
      // The guides set no lower bounds and the engine cleans nothing.
      {AIStructured::plan, {{"keywords", json::array()}, {"kind", "phone"}, {"daysBack", -3}},
       {{"keywords", json::array()}, {"kind", "phone"}, {"daysBack", -3}}},
      {AIStructured::answer, {{"clip", 2}, {"answer", "+49 30 1234567"}},
       {{"clip", 2}, {"answer", "+49 30 1234567"}}},
  };
  for (const Case& c : cases) {
    model->script(SystemModel::Response{{}, c.content});
    const json out = json::parse(engine.structured(englishRequest, c.as, {}));
    EXPECT_EQ(out, c.expected) << schemaName(c.as);
    const auto req = model->requests().back();
    ASSERT_TRUE(req.schema.has_value());
    EXPECT_EQ(*req.schema, AppleBackend::schemaFor(c.as));
    EXPECT_TRUE(req.includeSchemaInPrompt);
    EXPECT_EQ(req.prompt, englishRequest.user);
  }
}

TEST(AppleBackendSchemas, PropertiesInOrderWithGuidesAndLimits) {
  using T = SystemModel::Property::Type;
  const auto& label = AppleBackend::schemaFor(AIStructured::label).properties;
  ASSERT_EQ(label.size(), 2u);
  EXPECT_EQ(label[0].name, "title");
  EXPECT_EQ(label[0].guide,
            "A title of 2 to 6 words saying what this clip is about, in the clip's language. No quotes, no trailing "
            "period.");
  EXPECT_EQ(label[1].name, "tags");
  EXPECT_EQ(label[1].type, T::texts);
  EXPECT_EQ(label[1].maximumCount, 3);
  EXPECT_EQ(label[1].guide, "1 to 3 lowercase tags, each one word, chosen to help the user find this clip later.");

  const auto& plan = AppleBackend::schemaFor(AIStructured::plan).properties;
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].name, "keywords");
  EXPECT_EQ(plan[0].maximumCount, 4);
  EXPECT_EQ(plan[0].guide,
            "1 to 4 keywords likely to appear in the wanted clip. Names, numbers, nouns, not question words.");
  EXPECT_EQ(plan[1].name, "kind");
  EXPECT_EQ(plan[1].type, T::choice);
  EXPECT_EQ(plan[1].choices,
            (std::vector<std::string>{"any", "link", "email", "phone", "number", "code", "address"}));
  EXPECT_EQ(plan[1].guide, "What kind of data the question wants.");
  EXPECT_EQ(plan[2].name, "daysBack");
  EXPECT_EQ(plan[2].type, T::integer);
  EXPECT_EQ(plan[2].guide, "How many days back to look. 0 if the question gives no time.");

  const auto& answer = AppleBackend::schemaFor(AIStructured::answer).properties;
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0].name, "clip");
  EXPECT_EQ(answer[0].type, T::integer);
  EXPECT_EQ(answer[0].guide, "Number of the clip that answers the question, or 0 if none of them does.");
  EXPECT_EQ(answer[1].name, "answer");
  EXPECT_EQ(answer[1].guide, "The answer copied exactly, character for character, from that clip. Empty if clip is 0.");
}

TEST_F(AppleBackendOverAModel, ContentThatDoesNotDecodeCannotBeAnswered) {
  struct Case {
    AIStructured as;
    json content;
  };
  const std::vector<Case> cases = {
      {AIStructured::plan, {{"keywords", {"a"}}, {"kind", "Phone"}, {"daysBack", 0}}},
      {AIStructured::plan, {{"keywords", {"a"}}, {"kind", "date"}, {"daysBack", 0}}},
      {AIStructured::plan, {{"keywords", {"a", 3}}, {"kind", "any"}, {"daysBack", 0}}},
      {AIStructured::plan, {{"keywords", {"a"}}, {"kind", "any"}, {"daysBack", 1.5}}},
      {AIStructured::label, {{"title", "A"}}},
      {AIStructured::label, {{"title", 5}, {"tags", json::array()}}},
      {AIStructured::answer, {{"clip", "2"}, {"answer", "x"}}},
      {AIStructured::answer, {{"clip", 18446744073709551615ull}, {"answer", "x"}}},
      {AIStructured::answer, json::array({1, "x"})},
      {AIStructured::answer, json()},
  };
  for (const Case& c : cases) {
    model->script(SystemModel::Response{{}, c.content});
    EXPECT_EQ(thrownBy([&] { engine.structured(englishRequest, c.as, {}); }),
              AIError::unavailable("The system language model couldn't answer that."))
        << c.content.dump();
  }
}

TEST_F(AppleBackendOverAModel, ModelFailuresMapToSentencesTheUserCanActOn) {
  using K = SystemModelError::Kind;
  const std::vector<std::pair<K, AIError>> cases = {
      {K::exceededContextWindowSize, AIError::blocked("That clip is too long for the system language model.")},
      {K::guardrailViolation, AIError::declined()},
      {K::refusal, AIError::declined()},
      {K::unsupportedLanguageOrLocale, AIError::languageUnsupported()},
      {K::cancelled, AIError::unavailable("The system language model couldn't answer that.")},
      {K::rateLimited, AIError::unavailable("The system language model couldn't answer that.")},
      {K::assetsUnavailable, AIError::unavailable("The system language model couldn't answer that.")},
      {K::other, AIError::unavailable("The system language model couldn't answer that.")},
  };
  for (const auto& [kind, error] : cases) {
    model->script(SystemModelError(kind));
    EXPECT_EQ(thrownBy([&] { engine.text(englishRequest, {}); }), error);
    model->script(SystemModelError(kind));
    EXPECT_EQ(thrownBy([&] { engine.structured(englishRequest, AIStructured::answer, {}); }), error);
  }
  EXPECT_EQ(AIError::declined().sentence(), "The model declined this text.");
}

TEST_F(AppleBackendOverAModel, AStoppedRequestCannotBeAnswered) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(thrownBy([&] { engine.text(englishRequest, stop.get_token()); }),
            AIError::unavailable("The system language model couldn't answer that."));
}

TEST_F(AppleBackendOverAModel, ContentTheJsonWriterRefusesCannotBeAnswered) {
  model->script(SystemModel::Response{{}, {{"title", std::string("\xff")}, {"tags", json::array()}}});
  EXPECT_EQ(thrownBy([&] { engine.structured(englishRequest, AIStructured::label, {}); }),
            AIError::unavailable("The system language model couldn't answer that."));
}
