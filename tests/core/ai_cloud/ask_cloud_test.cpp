#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ai/AskStore.h"
#include "CloudRig.h"
#include "core/ai/AIService.h"
#include "core/ai/CloudBackend.h"
#include "core/policy/PasteboardPolicy.h"
#include "support/AdversarialSet.h"

using namespace vd;
using namespace vd::test;
using json = nlohmann::json;

namespace {

class CloudAsk : public CloudRig {};

}  // namespace

// A question over a real encrypted history, sent to a cloud engine over
// TLS: two consents, two recorded requests, and nothing forbidden in what
// the server received.
TEST_F(CloudAsk, TwoConsentsTwoRequestsAndCleanDumps) {
  AskStore h;
  h.addAdversarial("roof ");
  h.add("roof invoice 7002 open");
  auto s = server(json::array({reply(openAIReply(R"({"keywords":["roof"],"kind":"any","daysBack":0})")),
                               reply(openAIReply(R"({"clip":1,"answer":"7002"})"))}),
                  true);
  const std::string base = "https://api.chat.test:" + std::to_string(s->port());
  auto backend = std::make_shared<CloudBackend>(engine(CloudProvider::openAICompatible, base, client(*s)));
  std::vector<AIConsentRequest> asked;
  AIService service(backend,
                    [&](const AIConsentRequest& r, std::stop_token) {
                      asked.push_back(r);
                      return true;
                    },
                    PasteboardPolicy::defaultExcludedApps());
  const auto r = service.ask("which roof invoice is open", h.search(), h.clock + 5, {});
  EXPECT_EQ(r.answer, "7002");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_FALSE(asked[0].alwaysAsk);
  EXPECT_TRUE(asked[1].alwaysAsk);
  EXPECT_EQ(asked[0].destination, "api.chat.test");
  const auto got = s->requests();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& req : got) {
    std::string sent;
    for (const auto& m : req.json().at("messages")) sent += m.at("content").get<std::string>() + "\n";
    for (const auto& a : AdversarialSet::clips()) {
      EXPECT_FALSE(AdversarialSet::leak(a, sent)) << a.name;
      EXPECT_FALSE(AdversarialSet::leak(a, req.body)) << a.name;
    }
  }
  EXPECT_EQ(got[0].body.find("7002"), std::string::npos);
  EXPECT_NE(got[1].body.find("7002"), std::string::npos);
  EXPECT_EQ(usage_->requestsToday(), 2);
}
