// The local engine through the runtime and the stand-in server.
#include "LocalRig.h"
#include "core/ai/AIError.h"
#include "core/ai/LocalBackend.h"

using namespace vd;
using namespace vd::test;
using json = nlohmann::json;

namespace {

AIError failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const AIError& e) {
    return e;
  }
  ADD_FAILURE() << "no AIError";
  return AIError::declined();
}

class LocalEngine : public LocalRig {};

}  // namespace

TEST_F(LocalEngine, SendsTheLocalRequestWithTheLaunchKeyAndRecordsNothing) {
  auto runtime = std::make_shared<LocalRuntime>(config(model({{"reply", chat("Sure: ```json\n{\"title\":\"t\",\"tags\":[]}\n``` done")}})),
                                                LocalRuntime::Seams{manual_});
  auto usage = std::make_shared<AIUsage>();
  LocalBackend engine(runtime, usage);
  EXPECT_EQ(engine.kind(), AIEngineKind::local);
  EXPECT_EQ(engine.maxChunkChars(), 3500);
  EXPECT_EQ(engine.destination(), "this computer");

  EXPECT_EQ(engine.structured({"S", "U", 80, 0.3}, AIStructured::label, {}), R"({"title":"t","tags":[]})");
  const std::string key = runtime->ensureRunning().key;
  const auto requests = dumps("request-");
  ASSERT_EQ(requests.size(), 1u);
  std::map<std::string, std::string> headers;
  for (const auto& h : requests[0]["headers"]) headers[h[0]] = h[1];
  EXPECT_EQ(headers["Connection"], "close");
  EXPECT_EQ(headers["Authorization"], "Bearer " + key);
  const auto body = json::parse(requests[0]["body"].get<std::string>());
  EXPECT_EQ(body["model"], "local");
  EXPECT_EQ(body["temperature"], 0.3);
  EXPECT_EQ(body["max_tokens"], 80);
  EXPECT_EQ(body["chat_template_kwargs"], json({{"enable_thinking", false}}));
  EXPECT_EQ(body["response_format"]["json_schema"]["name"], "clip_label");
  EXPECT_EQ(usage->last(), std::nullopt);
  runtime->stopAndWait();
}

TEST_F(LocalEngine, FailuresOfTheStartAndOfTheServer) {
  struct Case {
    std::string name;
    json script;
    AIError error;
  };
  const std::vector<Case> cases = {
      {"braces the wrong way", {{"reply", chat("} nothing {")}}, AIError::badResponse()},
      {"another key", {{"expectKey", "not the launch key"}}, AIError::http(401, "127.0.0.1")},
      {"server error", {{"reply", {{"status", 500}, {"body", "{}"}}}}, AIError::http(500, "127.0.0.1")},
      {"exits", {{"exitWhileLoading", 3}},
       AIError::unavailable("The model program stopped while starting (exit code 3).")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto runtime = std::make_shared<LocalRuntime>(config(model(c.script)), LocalRuntime::Seams{manual_});
    LocalBackend engine(runtime, nullptr);
    EXPECT_EQ(failureOf([&] { engine.structured({"S", "U", 10, 0}, AIStructured::answer, {}); }), c.error);
    runtime->stopAndWait();
  }
  auto runtime = std::make_shared<LocalRuntime>(config(dir_ / "missing.gguf"), LocalRuntime::Seams{manual_});
  LocalBackend engine(runtime, nullptr);
  const AIError e = failureOf([&] { engine.text({"S", "U", 10, 0}, {}); });
  EXPECT_EQ(e, AIError::unavailable("The model file isn't on this computer. Download it in Settings > AI."));
}

TEST_F(LocalEngine, AStoppedTokenStartsNothing) {
  auto runtime = std::make_shared<LocalRuntime>(config(model({})), LocalRuntime::Seams{manual_});
  LocalBackend engine(runtime, nullptr);
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(failureOf([&] { engine.text({"S", "U", 10, 0}, stop.get_token()); }), AIError::cancelled());
  EXPECT_EQ(runtime->startCount(), 0);
}
