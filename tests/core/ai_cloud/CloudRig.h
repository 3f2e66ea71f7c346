#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/ai/CloudBackend.h"
#include "core/net/CurlHttpClient.h"
#include "support/ChatServer.h"
#include "support/TestCA.h"
#include "support/TempDir.h"

namespace vd::test {

inline nlohmann::json openAIReply(const std::string& content) {
  return {{"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}, {"finish_reason", "stop"}}}}};
}
inline nlohmann::json anthropicReply(const std::string& text) {
  return {{"content", {{{"type", "text"}, {"text", text}}}}, {"stop_reason", "end_turn"}};
}
inline nlohmann::json reply(const nlohmann::json& body, int status = 200) {
  return {{"status", status}, {"body", body.dump()}};
}

// One folder, one CA for every test; remote names reach the stand-ins on
// 127.0.0.1 through resolver entries of the test client.
class CloudRig : public ::testing::Test {
 protected:
  static std::filesystem::path folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto f = std::filesystem::path(VD_BINARY_DIR) / "test-output" / "ai_cloud" /
             (std::string(info->test_suite_name()) + "." + info->name());
    return f;
  }

  void SetUp() override {
    dir_ = folder();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ca_ = std::make_unique<TestCA>(dir_, "main", std::vector<std::string>{"api.chat.test", "api.openai.test"});
  }

  std::unique_ptr<ChatServer> server(const nlohmann::json& replies, bool tls = false) {
    if (tls) return std::make_unique<ChatServer>(dir_, replies, ca_->certFile(), ca_->keyFile());
    return std::make_unique<ChatServer>(dir_, replies);
  }

  // A client that trusts the test CA and sends "api.chat.test" and
  // "api.openai.test" to the given stand-in.
  std::shared_ptr<CurlHttpClient> client(const ChatServer& s, std::vector<std::string> extra = {}) {
    CurlHttpClient::TestOptions o;
    o.caFile = ca_->caFile();
    const std::string port = std::to_string(s.port());
    o.resolve = {"api.chat.test:" + port + ":127.0.0.1", "api.openai.test:" + port + ":127.0.0.1"};
    for (auto& e : extra) o.resolve.push_back(std::move(e));
    return std::make_shared<CurlHttpClient>(std::move(o));
  }

  // An engine over a stand-in; `base` may name "api.chat.test:PORT".
  CloudBackend engine(CloudProvider p, const std::string& base, std::shared_ptr<HttpClient> session,
                      std::optional<std::string> key = std::string("sk-test-key"), std::string model = "m",
                      ProviderDefaults defaults = {"https://api.anthropic.test", "https://api.openai.test"}) {
    return CloudBackend(CloudConfig(p, base, model, defaults), [this, key] {
      ++keyCalls_;
      return key;
    }, usage_, std::move(session));
  }

  std::filesystem::path dir_;
  std::unique_ptr<TestCA> ca_;
  std::shared_ptr<AIUsage> usage_ = std::make_shared<AIUsage>();
  std::atomic<int> keyCalls_{0};
};

}  // namespace vd::test
