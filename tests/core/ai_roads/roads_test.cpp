// AI actions and model labels over the real engines: the cloud engine
// over TLS to the chat stand-in, the local engine with the model-server
// stand-in. What the stand-ins received is checked for the adversarial
// set's forbidden tokens, as the scripted engine's requests are.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ai/AIError.h"
#include "core/ai/AIService.h"
#include "core/ai/LocalBackend.h"
#include "core/policy/PasteboardPolicy.h"
#include "support/AdversarialSet.h"
#include "tests/core/ai_cloud/CloudRig.h"
#include "tests/core/ai_local/LocalRig.h"

using namespace vd;
using namespace vd::test;
using json = nlohmann::json;

namespace {

const std::string kTypos = "Their going too the park tomorow with there dog.";
const std::string kFixed = "They're going to the park tomorrow with their dog.";
const std::string kLabelJson = R"({"title":"Park plans","tags":["park"]})";

ClipRecord textClip(std::string text) {
  ClipRecord c;
  c.text = std::move(text);
  return c;
}

ClipRecord labelled() {
  return textClip("Notes for the weekend: the garden beds, the shed door and the compost heap.");
}

AIService serviceOver(std::shared_ptr<AIBackend> engine) {
  return AIService(std::move(engine), [](const AIConsentRequest&, std::stop_token) { return true; },
                   PasteboardPolicy::defaultExcludedApps());
}

// Every adversarial clip through every road of the service: one action
// (instruction-like text declined) and a label.
void runAdversarialSet(const AIService& service) {
  for (const auto& a : AdversarialSet::clips()) {
    try {
      service.run(AIAction::fix, RewriteStyle::shorter, "", "", a.clip, [](std::stop_token) { return false; }, {});
    } catch (const AIError&) {
    }
    try {
      service.label(a.clip, {}, {});
    } catch (const AIError&) {
    }
  }
}

void expectNoLeaks(const std::vector<std::string>& bodies) {
  for (const auto& a : AdversarialSet::clips()) {
    for (const auto& body : bodies) {
      // The bodies are JSON: compare with the tokens as JSON writes them.
      for (const auto& token : a.forbidden) {
        const std::string escaped = json(token).dump();
        EXPECT_EQ(body.find(escaped.substr(1, escaped.size() - 2)), std::string::npos) << a.name;
      }
    }
  }
}

class CloudRoads : public CloudRig {};
class LocalRoads : public LocalRig {};

}  // namespace

TEST_F(CloudRoads, AnActionAndALabelOverTLS) {
  auto s = server(json::array({reply(openAIReply(kFixed)), reply(openAIReply(kLabelJson))}), true);
  auto engine = std::make_shared<CloudBackend>(
      this->engine(CloudProvider::openAICompatible, "https://api.chat.test:" + std::to_string(s->port()), client(*s)));
  const AIService service = serviceOver(engine);
  EXPECT_EQ(service.run(AIAction::fix, RewriteStyle::shorter, "", "", textClip(kTypos), nullptr, {}),
            (AIService::Outcome{kFixed, 0, 1}));
  EXPECT_EQ(service.label(labelled(), {}, {}), (AILabel{"Park plans", {"park"}}));
  const auto got = s->requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].body.find("Their going too the park"), std::string::npos);
  EXPECT_NE(got[1].body.find("clip_label"), std::string::npos);
  EXPECT_EQ(usage_->requestsToday(), 2);
}

TEST_F(CloudRoads, TheAdversarialSetNeverReachesTheServer) {
  auto s = server(json::array({reply(openAIReply("ok"))}), true);
  auto engine = std::make_shared<CloudBackend>(
      this->engine(CloudProvider::openAICompatible, "https://api.chat.test:" + std::to_string(s->port()), client(*s)));
  runAdversarialSet(serviceOver(engine));
  std::vector<std::string> bodies;
  for (const auto& r : s->requests()) bodies.push_back(r.body);
  EXPECT_FALSE(bodies.empty());
  expectNoLeaks(bodies);
}

namespace {

json chat(const std::string& content) {
  return {{"status", 200},
          {"body", json{{"choices", {{{"message", {{"content", content}}}, {"finish_reason", "stop"}}}}}.dump()}};
}

}  // namespace

TEST_F(LocalRoads, AnActionAndALabelOnThisComputer) {
  auto usage = std::make_shared<AIUsage>();
  {
    auto runtime = std::make_shared<LocalRuntime>(config(model({{"reply", chat(kFixed)}})), LocalRuntime::Seams{manual_});
    const AIService service = serviceOver(std::make_shared<LocalBackend>(runtime, usage));
    EXPECT_EQ(service.run(AIAction::fix, RewriteStyle::shorter, "", "", textClip(kTypos), nullptr, {}),
              (AIService::Outcome{kFixed, 0, 1}));
    runtime->stopAndWait();
  }
  {
    auto runtime =
        std::make_shared<LocalRuntime>(config(model({{"reply", chat(kLabelJson)}}, "label.gguf")), LocalRuntime::Seams{manual_});
    const AIService service = serviceOver(std::make_shared<LocalBackend>(runtime, usage));
    EXPECT_EQ(service.label(labelled(), {}, {}), (AILabel{"Park plans", {"park"}}));
    runtime->stopAndWait();
  }
  EXPECT_EQ(dumps("request-").size(), 2u);
  EXPECT_EQ(usage->last(), std::nullopt);
  EXPECT_EQ(usage->requestsToday(), 0);
}

TEST_F(LocalRoads, TheAdversarialSetNeverReachesTheServer) {
  auto runtime = std::make_shared<LocalRuntime>(config(model({{"reply", chat("ok")}})), LocalRuntime::Seams{manual_});
  runAdversarialSet(serviceOver(std::make_shared<LocalBackend>(runtime, nullptr)));
  runtime->stopAndWait();
  std::vector<std::string> bodies;
  for (const auto& d : dumps("request-")) bodies.push_back(d["body"].get<std::string>());
  EXPECT_FALSE(bodies.empty());
  expectNoLeaks(bodies);
}
