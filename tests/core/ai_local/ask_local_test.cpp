// A question over a real encrypted history answered by the local engine
// through the runtime and the stand-in server: nothing leaves this
// computer, so nobody is asked and nothing is counted.
#include <nlohmann/json.hpp>

#include "../ai/AskStore.h"
#include "LocalRig.h"
#include "core/ai/AIService.h"
#include "core/ai/LocalBackend.h"
#include "core/policy/PasteboardPolicy.h"
#include "support/AdversarialSet.h"

using namespace vd;
using namespace vd::test;
using json = nlohmann::json;

namespace {

class LocalAsk : public LocalRig {};

}  // namespace

TEST_F(LocalAsk, NoConsentNoUsageTwoRequestsAndCleanDumps) {
  AskStore h;
  h.addAdversarial("roof ");
  h.add("roof invoice 7002 open");
  const json script = {{"replies", json::array({chat(R"({"keywords":["roof"],"kind":"any","daysBack":0})"),
                                                chat(R"({"clip":1,"answer":"7002"})")})}};
  auto runtime = std::make_shared<LocalRuntime>(config(model(script)), LocalRuntime::Seams{manual_});
  auto usage = std::make_shared<AIUsage>();
  auto backend = std::make_shared<LocalBackend>(runtime, usage);
  int asked = 0;
  AIService service(backend,
                    [&](const AIConsentRequest&, std::stop_token) {
                      ++asked;
                      return true;
                    },
                    PasteboardPolicy::defaultExcludedApps());

  const auto r = service.ask("which roof invoice is open", h.search(), h.clock + 5, {});
  EXPECT_EQ(r.answer, "7002");
  EXPECT_EQ(r.how, AskResult::How::model);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(usage->last(), std::nullopt);
  EXPECT_EQ(usage->requestsToday(), 0);

  const auto requests = dumps("request-");
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& req : requests) {
    const std::string body = req["body"].get<std::string>();
    for (const auto& a : AdversarialSet::clips()) EXPECT_FALSE(AdversarialSet::leak(a, body)) << a.name;
  }
  // The plan request holds the question only; the pick, the candidates.
  EXPECT_EQ(requests[0]["body"].get<std::string>().find("7002"), std::string::npos);
  EXPECT_NE(requests[1]["body"].get<std::string>().find("7002"), std::string::npos);
  runtime->stopAndWait();
}
