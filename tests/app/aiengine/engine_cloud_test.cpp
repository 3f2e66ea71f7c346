// The coordinator against a chat stand-in over TLS on 127.0.0.1, under a
// remote name: the cloud test's sentences, and what consent lets through.
#include <gtest/gtest.h>

#include "AIEngineRig.h"
#include "core/ai_cloud/CloudRig.h"

using namespace vd;
using namespace vd::test;
using json = nlohmann::json;

namespace {

class CloudCoordinator : public CloudRig {
 protected:
  AIEngineRig r;
  std::unique_ptr<ChatServer> chat;

  AIEngine& over(const json& replies) {
    chat = server(replies, true);
    r.cloudSession = client(*chat);
    r.settings.setAiEnabled(true);
    r.prefs.setEngine("cloud");
    r.prefs.setCloudBase(QString::fromStdString("https://api.chat.test:" + std::to_string(chat->port())));
    r.keys->inner.setKey("sk-cloud", CloudProvider::anthropic);
    AIEngine& e = r.make();
    EXPECT_TRUE(r.waitFor([&] { return e.keySaved(); }));
    return e;
  }
};

}  // namespace

TEST_F(CloudCoordinator, TheCloudTestSaysWhetherTheKeyAndModelWork) {
  AIEngine& e = over(json::array({reply(anthropicReply("OK")), reply(json{{"error", "bad key"}}, 401)}));
  e.testCloud();
  EXPECT_TRUE(e.cloudTesting());
  ASSERT_TRUE(r.waitFor([&] { return !e.cloudTesting(); }));
  EXPECT_EQ(e.cloudTest(), "It works. api.chat.test accepted the API key and the model name.");
  const auto sent = chat->requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("x-api-key"), "sk-cloud");
  EXPECT_NE(sent[0].body.find("Test message from Vandrel. No clip is included."), std::string::npos);
  EXPECT_EQ(e.usage()->requestsToday(), 1) << "the test is a cloud request like any other";

  e.testCloud();
  ASSERT_TRUE(r.waitFor([&] { return !e.cloudTesting(); }));
  EXPECT_EQ(e.cloudTest(),
            "api.chat.test didn't accept the API key (error 401). Check the key in Settings > AI.");
  e.saveKey("sk-other");
  EXPECT_EQ(e.cloudTest(), std::nullopt) << "a key change clears the last test";
}

TEST_F(CloudCoordinator, SendPostsOneRequestWithTheClipAndCancelNone) {
  AIEngine& e = over(json::array({reply(anthropicReply("The launch moves to Thursday."))}));
  const ClipRecord clip = prose("Teh launch moves to Thursday.");
  std::optional<AIActionRunner::Result> result;
  auto run = [&] {
    result.reset();
    auto got = e.service();
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<AIActionRunner>>(got));
    std::get<std::shared_ptr<AIActionRunner>>(got)->run(AIAction::fix, RewriteStyle::shorter, "English", "", clip, {},
                                                         [&](AIActionRunner::Result res) { result = res; });
  };
  run();
  ASSERT_TRUE(r.waitFor([&] { return !r.alerts.asked.empty(); }));
  r.alerts.answer(1);
  ASSERT_TRUE(r.waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(std::get<AIError>(*result).sentence(), "Cancelled.");
  EXPECT_TRUE(chat->requests().empty());

  run();
  ASSERT_TRUE(r.waitFor([&] { return !r.alerts.asked.empty(); }));
  r.alerts.answer(0);
  ASSERT_TRUE(r.waitFor([&] { return result.has_value(); }));
  if (auto* e = std::get_if<AIError>(&*result)) FAIL() << "failed: " << e->sentence() << " kind " << int(e->kind());
  EXPECT_EQ(std::get<AIActionRunner::Outcome>(*result).text, "The launch moves to Thursday.");
  const auto sent = chat->requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find("Teh launch moves to Thursday."), std::string::npos);
}
