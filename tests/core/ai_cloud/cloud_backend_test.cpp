// The cloud engine against the chat stand-in over real sockets: remote
// hosts over TLS with a test CA, hosts on this computer over plain http.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

#include "CloudRig.h"
#include "core/ai/AIKeyStoreError.h"

using namespace vd;
using namespace vd::test;
using json = nlohmann::json;
using Headers = std::set<std::pair<std::string, std::string>>;

namespace {

const AIRequest hello{"S", "U", 120, 0.2};

Headers lowered(const std::vector<std::pair<std::string, std::string>>& headers) {
  Headers out;
  for (auto [n, v] : headers) {
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    out.emplace(n, v);
  }
  return out;
}

AIError failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const AIError& e) {
    return e;
  }
  ADD_FAILURE() << "no AIError";
  return AIError::declined();
}

// A port on 127.0.0.1 where nothing listens.
int closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

template <class F>
bool eventually(F condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class CloudEngine : public CloudRig {};

}  // namespace

TEST_F(CloudEngine, RemoteAnthropicOverTLSSendsExactlyItsHeadersAndRecordsOnce) {
  auto s = server(json::array({reply(anthropicReply("hello back"))}), true);
  const std::string base = "https://api.chat.test:" + std::to_string(s->port());
  CloudBackend e = engine(CloudProvider::anthropic, base, client(*s), std::string("  sk-ant-padded \n"),
                          "claude-haiku-5-5");
  EXPECT_EQ(e.text(hello, {}), "hello back");

  const auto got = s->requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].path, "/v1/messages");
  const std::string body = e.request(hello, std::nullopt).body;
  EXPECT_EQ(got[0].body, body);
  EXPECT_EQ(lowered(got[0].headers), (Headers{{"host", "api.chat.test:" + std::to_string(s->port())},
                                              {"content-type", "application/json"},
                                              {"content-length", std::to_string(body.size())},
                                              {"x-api-key", "sk-ant-padded"},
                                              {"anthropic-version", "2026-10-21"}}));
  const auto last = usage_->last();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->engine, AIEngineKind::cloud);
  EXPECT_EQ(last->destination, "api.chat.test");
  EXPECT_EQ(last->characters, 2);
  EXPECT_EQ(usage_->lastPayload(), "System:\nS\n\nMessage:\nU");
  EXPECT_EQ(usage_->requestsToday(), 1);
}

TEST_F(CloudEngine, TheOpenAIDefaultHostGetsItsOwnFieldsOverTLS) {
  auto s = server(json::array({reply(openAIReply("ok"))}), true);
  const std::string own = "https://api.openai.test:" + std::to_string(s->port());
  const ProviderDefaults defaults{"https://api.anthropic.test", own};
  CloudBackend e = engine(CloudProvider::openAICompatible, own, client(*s), std::string("sk-oai"), "gpt-6-luna",
                          defaults);
  EXPECT_EQ(e.text(hello, {}), "ok");
  CloudBackend other = engine(CloudProvider::openAICompatible, "https://api.chat.test:" + std::to_string(s->port()),
                              client(*s), std::string("sk-oai"), "gpt-6-luna", defaults);
  EXPECT_EQ(other.text(hello, {}), "ok");

  const auto got = s->requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].path, "/v1/chat/completions");
  EXPECT_EQ(got[0].header("Authorization"), "Bearer sk-oai");
  EXPECT_EQ(got[0].header("Connection"), "");
  EXPECT_EQ(got[0].body,
            R"({"model":"gpt-6-luna","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],"max_completion_tokens":1620,"reasoning_effort":"low"})");
  EXPECT_EQ(got[1].body,
            R"({"model":"gpt-6-luna","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],"temperature":0.2,"max_tokens":120})");
  EXPECT_EQ(usage_->requestsToday(), 2);
}

TEST_F(CloudEngine, HostsOnThisComputerGoOverHttpWithoutRecording) {
  const json answer = json::array({reply(openAIReply("{\"clip\": 1, \"answer\": \"x\"} trailing"))});
  auto v4 = server(answer);
  auto v6 = std::make_unique<ChatServer>(dir_, answer, "", "", "::1");
  for (const auto& [host, s] : std::vector<std::pair<std::string, ChatServer*>>{
           {"127.0.0.1", v4.get()}, {"localhost", v4.get()}, {"[::1]", v6.get()}}) {
    SCOPED_TRACE(host);
    const std::string port = std::to_string(s->port());
    CloudBackend e = engine(CloudProvider::openAICompatible, "http://" + host + ":" + port, client(*s),
                            std::nullopt);
    EXPECT_EQ(e.structured(hello, AIStructured::answer, {}), R"({"clip": 1, "answer": "x"})");
    const auto got = s->requests().back();
    const std::string body = got.body;
    EXPECT_EQ(lowered(got.headers), (Headers{{"host", host + ":" + port},
                                             {"content-type", "application/json"},
                                             {"content-length", std::to_string(body.size())},
                                             {"connection", "close"}}));
    EXPECT_NE(body.find(R"("response_format":{"type":"json_schema","json_schema":{"name":"clip_answer")"),
              std::string::npos);
  }
  EXPECT_EQ(v4->requests().size() + v6->requests().size(), 3u);
  EXPECT_EQ(usage_->last(), std::nullopt);
  EXPECT_EQ(usage_->lastPayload(), std::nullopt);
}

TEST_F(CloudEngine, NoKeyForARemoteHostSendsNothing) {
  auto s = server(json::array({reply(anthropicReply("x"))}), true);
  const std::string base = "https://api.chat.test:" + std::to_string(s->port());
  for (const std::optional<std::string>& key : {std::optional<std::string>(), std::optional<std::string>(" \t\n")}) {
    CloudBackend e = engine(CloudProvider::anthropic, base, client(*s), key);
    EXPECT_EQ(failureOf([&] { e.text(hello, {}); }), AIError::missingKey());
  }
  CloudBackend twoLines = engine(CloudProvider::anthropic, base, client(*s), std::string("sk-a\r\nX-Evil: 1"));
  EXPECT_EQ(failureOf([&] { twoLines.text(hello, {}); }).sentence(),
            "An API key can't contain line breaks or other control characters.");
  CloudBackend bad = engine(CloudProvider::anthropic, "http://api.chat.test:" + std::to_string(s->port()),
                            client(*s));
  EXPECT_EQ(failureOf([&] { bad.text(hello, {}); }), AIError::insecureAddress());
  EXPECT_EQ(keyCalls_, 3) << "the invalid address never asks for the key";

  std::stop_source stopped;
  stopped.request_stop();
  CloudBackend ready = engine(CloudProvider::anthropic, base, client(*s));
  EXPECT_EQ(failureOf([&] { ready.text(hello, stopped.get_token()); }), AIError::cancelled());

  EXPECT_TRUE(s->requests().empty());
  EXPECT_EQ(usage_->last(), std::nullopt);
}

TEST_F(CloudEngine, FailuresEachWithTheirErrorAndSentence) {
  struct Case {
    std::string name;
    json reply;
    AIError error;
    std::string sentence;
  };
  const std::string h = "api.chat.test";
  const std::vector<Case> cases = {
      {"401", reply(json::object(), 401), AIError::http(401, h),
       h + " didn't accept the API key (error 401). Check the key in Settings > AI."},
      {"403", reply(json::object(), 403), AIError::http(403, h),
       h + " didn't accept the API key (error 403). Check the key in Settings > AI."},
      {"404", reply(json::object(), 404), AIError::http(404, h),
       h + " doesn't know that model name (error 404). Check the model name in Settings > AI."},
      {"402", reply(json::object(), 402), AIError::http(402, h), h + " couldn't answer (error 402)."},
      {"500", reply(json::object(), 500), AIError::http(500, h), h + " couldn't answer (error 500)."},
      {"429",
       {{"status", 429}, {"headers", {{"Retry-After", "30"}}}, {"body", "{}"}},
       AIError::http(429, h),
       h + " says you've hit a rate limit or ran out of credit (error 429). Try again later."},
      {"reset", {{"status", 200}, {"body", openAIReply("a long enough answer").dump()}, {"closeMidBody", true}},
       AIError::network(h), "Couldn't reach " + h + ". Check the connection and the address in Settings > AI."},
      {"oversize", {{"status", 200}, {"oversize", 9 * 1024 * 1024}}, AIError::badResponse(),
       "The engine's answer couldn't be read."},
      {"array", reply(json::array({1})), AIError::badResponse(), "The engine's answer couldn't be read."},
      {"refusal", reply({{"choices", {{{"message", {{"content", nullptr}, {"refusal", "no"}}}}}}}),
       AIError::declined(), "The model declined this text."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = server(json::array({c.reply}), true);
    CloudBackend e = engine(CloudProvider::openAICompatible, "https://api.chat.test:" + std::to_string(s->port()),
                            client(*s));
    const AIError got = failureOf([&] { e.text(hello, {}); });
    EXPECT_EQ(got, c.error);
    EXPECT_EQ(got.sentence(), c.sentence);
    EXPECT_EQ(s->requests().size(), 1u) << "one attempt, no retry";
  }
  EXPECT_EQ(usage_->requestsToday(), static_cast<int>(cases.size())) << "recorded whatever followed";
}

TEST_F(CloudEngine, RedirectsAreTheAnswerAndTheirTargetIsNeverContacted) {
  auto target = server(json::array({reply(openAIReply("redirected"))}), true);
  for (int status : {301, 302}) {
    auto s = server(json::array({{{"status", status},
                                  {"headers", {{"Location", target->url("https", "api.chat.test") +
                                                                "/v1/chat/completions"}}},
                                  {"body", "moved"}}}),
                    true);
    CloudBackend e = engine(CloudProvider::openAICompatible, "https://api.chat.test:" + std::to_string(s->port()),
                            client(*s));
    const AIError got = failureOf([&] { e.text(hello, {}); });
    EXPECT_EQ(got, AIError::http(status, "api.chat.test"));
    EXPECT_EQ(got.sentence(), "api.chat.test couldn't answer (error " + std::to_string(status) + ").");
  }
  EXPECT_TRUE(target->requests().empty());
}

TEST_F(CloudEngine, TransportFailuresAreNetworkErrors) {
  auto s = server(json::array({reply(openAIReply("x"))}), true);
  const std::string port = std::to_string(s->port());

  CloudBackend refused = engine(CloudProvider::openAICompatible,
                                "http://127.0.0.1:" + std::to_string(closedPort()), client(*s));
  EXPECT_EQ(failureOf([&] { refused.text(hello, {}); }), AIError::network("127.0.0.1"));

  TestCA other(dir_, "other", {"api.chat.test"});
  auto stranger = std::make_unique<ChatServer>(dir_, json::array({reply(openAIReply("x"))}), other.certFile(),
                                               other.keyFile());
  CloudBackend untrusted = engine(CloudProvider::openAICompatible,
                                  "https://api.chat.test:" + std::to_string(stranger->port()), client(*stranger));
  EXPECT_EQ(failureOf([&] { untrusted.text(hello, {}); }), AIError::network("api.chat.test"));
  EXPECT_TRUE(stranger->requests().empty()) << "nothing reaches a server of another CA";

  // The seam plays a resolver that answers for "localhost" with 0.0.0.0,
  // which would reach every local interface: refused before connecting.
  auto plain = server(json::array({reply(openAIReply("x"))}));
  const std::string plainPort = std::to_string(plain->port());
  CloudBackend anywhere = engine(CloudProvider::openAICompatible, "http://localhost:" + plainPort,
                                 client(*plain, {"localhost:" + plainPort + ":0.0.0.0"}));
  EXPECT_EQ(failureOf([&] { anywhere.text(hello, {}); }), AIError::network("localhost"));
  EXPECT_TRUE(plain->requests().empty());
}

TEST_F(CloudEngine, AProxyFromTheEnvironmentNeverSeesALoopbackRequest) {
  auto s = server(json::array({reply(openAIReply("direct"))}));
  auto proxy = server(json::array({reply(openAIReply("proxied"))}));
  setenv("http_proxy", proxy->url().c_str(), 1);
  setenv("HTTP_PROXY", proxy->url().c_str(), 1);
  setenv("ALL_PROXY", proxy->url().c_str(), 1);
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    CloudBackend e = engine(CloudProvider::openAICompatible, "http://" + host + ":" + std::to_string(s->port()),
                            client(*s), std::string("sk-local"));
    EXPECT_EQ(e.text(hello, {}), "direct") << host;
  }
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  unsetenv("ALL_PROXY");
  EXPECT_EQ(s->requests().size(), 2u);
  EXPECT_TRUE(proxy->requests().empty());
}

TEST_F(CloudEngine, NoProgressForTheTimeoutFailsAndAMovingReplyFinishes) {
  auto held = server(json::array({{{"status", 200}, {"body", openAIReply("late").dump()}, {"holdMs", 5000}}}));
  CloudBackend e = engine(CloudProvider::openAICompatible, held->url(), client(*held));
  e.setTimeout(0.5);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(failureOf([&] { e.text(hello, {}); }), AIError::timeout());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

  auto slow = server(json::array({{{"status", 200}, {"body", anthropicReply("slow").dump()}, {"trickleMs", 200}}}));
  // Eight pieces 0.2 s apart take longer than the timeout; a loaded
  // machine gets some slack between two pieces.
  CloudBackend moving = engine(CloudProvider::anthropic, slow->url(), client(*slow));
  moving.setTimeout(1.0);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(moving.text(hello, {}), "slow");
  EXPECT_GT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1400)) << "longer than the timeout";
}

TEST_F(CloudEngine, AStopWhileTheServerHoldsCancelsAtOnceAndTheEntryStays) {
  auto s = server(json::array({{{"status", 200}, {"body", openAIReply("late").dump()}, {"holdMs", 15000}}}), true);
  CloudBackend e = engine(CloudProvider::openAICompatible, "https://api.chat.test:" + std::to_string(s->port()),
                          client(*s));
  std::stop_source stop;
  auto call = std::async(std::launch::async, [&] { return failureOf([&] { e.text(hello, stop.get_token()); }); });
  ASSERT_TRUE(eventually([&] { return s->requests().size() == 1; }));
  const auto start = std::chrono::steady_clock::now();
  stop.request_stop();
  ASSERT_EQ(call.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(call.get(), AIError::cancelled());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(usage_->requestsToday(), 1);
}

TEST_F(CloudEngine, SixteenCallsAtOnceGetTheirOwnReplies) {
  auto s = server(json::array({{{"status", 200}, {"body", openAIReply("{{user}}").dump()}, {"delayMs", 100}}}), true);
  CloudBackend e = engine(CloudProvider::openAICompatible, "https://api.chat.test:" + std::to_string(s->port()),
                          client(*s));
  std::vector<std::future<std::string>> calls;
  for (int i = 0; i < 16; ++i) {
    calls.push_back(std::async(std::launch::async, [&e, i] {
      return e.text(AIRequest{"S", "id-" + std::to_string(i), 10, 0}, {});
    }));
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(calls[i].get(), "id-" + std::to_string(i));
  EXPECT_EQ(s->requests().size(), 16u);
  EXPECT_EQ(usage_->requestsToday(), 16);
}

TEST_F(CloudEngine, AnAnswerThatIsNotHttpIsUnreadable) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  std::thread peer([fd] {
    const int c = ::accept(fd, nullptr, nullptr);
    char buf[4096];
    (void)!::read(c, buf, sizeof buf);
    const char junk[] = "SSH-2.0-OpenSSH_9.2\r\nnot http at all\r\n\r\n";
    (void)!::write(c, junk, sizeof junk - 1);
    ::shutdown(c, SHUT_WR);
    ::close(c);
  });
  auto s = server(json::array({reply(openAIReply("x"))}));
  CloudBackend e = engine(CloudProvider::openAICompatible, "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)),
                          client(*s));
  EXPECT_EQ(failureOf([&] { e.text(hello, {}); }), AIError::badResponse());
  peer.join();
  ::close(fd);
}
