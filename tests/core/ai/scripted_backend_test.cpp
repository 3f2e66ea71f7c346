#include <gtest/gtest.h>

#include <future>
#include <stop_token>
#include <string>
#include <thread>

#include "support/ScriptedBackend.h"

using namespace vd;
using test::ScriptedBackend;

namespace {

AIRequest request(std::string user) { return AIRequest{"system", std::move(user), 100, 0.2}; }

}  // namespace

TEST(ScriptedBackend, AnswersInScriptOrderThenByItsResponder) {
  ScriptedBackend engine;
  engine.setKind(AIEngineKind::local);
  engine.setMaxChunkChars(3500);
  engine.setDestination("this computer");
  engine.reply("first").fail(AIError::timeout()).reply(R"({"clip":1,"answer":"x"})");
  EXPECT_EQ(engine.kind(), AIEngineKind::local);
  EXPECT_EQ(engine.maxChunkChars(), 3500);
  EXPECT_EQ(engine.destination(), "this computer");

  std::stop_source never;
  EXPECT_EQ(engine.text(request("a"), never.get_token()), "first");
  try {
    engine.text(request("b"), never.get_token());
    FAIL() << "the scripted error was not thrown";
  } catch (const AIError& e) {
    EXPECT_EQ(e, AIError::timeout());
  }
  EXPECT_EQ(engine.structured(request("c"), AIStructured::answer, never.get_token()),
            R"({"clip":1,"answer":"x"})");
  EXPECT_EQ(engine.text(request("d"), never.get_token()), "ok");
  EXPECT_EQ(engine.structured(request("e"), AIStructured::label, never.get_token()),
            R"({"title":"Clip","tags":[]})");

  const auto calls = engine.calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].request, request("a"));
  EXPECT_EQ(calls[2].structured, AIStructured::answer);
  EXPECT_EQ(calls[3].structured, std::nullopt);
  EXPECT_EQ(engine.sentTexts().size(), 10u);
}

TEST(ScriptedBackend, PausedCallsWaitForReleaseOrStop) {
  ScriptedBackend engine;
  engine.reply("late", ScriptedBackend::Pause::untilReleased)
      .reply("stopped", ScriptedBackend::Pause::untilReleased);

  std::stop_source never;
  auto first = std::async(std::launch::async, [&] { return engine.text(request("a"), never.get_token()); });
  ASSERT_TRUE(engine.waitForCalls(1));
  // Recorded while it waits.
  EXPECT_EQ(engine.calls()[0].request.user, "a");
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  engine.release();
  EXPECT_EQ(first.get(), "late");

  std::stop_source stop;
  auto second = std::async(std::launch::async, [&] {
    try {
      engine.text(request("b"), stop.get_token());
      return std::string("answered");
    } catch (const AIError& e) {
      return e == AIError::cancelled() ? std::string("cancelled") : std::string("other");
    }
  });
  ASSERT_TRUE(engine.waitForCalls(2));
  stop.request_stop();
  EXPECT_EQ(second.get(), "cancelled");
}
