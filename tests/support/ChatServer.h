#pragma once

// Runs tools/chat-server (vd-chat-server) for one test on 127.0.0.1: the
// script is written into the folder, requests are dumped there, and the
// server is killed when the object goes away.

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ServerProcess.h"

namespace vd::test {

class ChatServer {
 public:
  struct Request {
    std::string method, path, body;
    std::vector<std::pair<std::string, std::string>> headers;
    nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(body); }
    // The first header of that name, compared case-insensitively; empty
    // when there is none.
    std::string header(const std::string& name) const {
      for (const auto& [n, v] : headers) {
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
          return v;
        }
      }
      return {};
    }
  };

  // `replies` is the script's "replies" array. With `cert` and `key` the
  // server speaks TLS. It listens on `host`, a loopback address.
  ChatServer(const std::filesystem::path& folder, const nlohmann::json& replies, const std::string& cert = {},
             const std::string& key = {}, const std::string& host = "127.0.0.1")
      : dump_(folder / ("dump-" + std::to_string(++counter()))) {
    std::filesystem::create_directories(dump_);
    const auto script = dump_.string() + ".script.json";
    std::ofstream(script) << nlohmann::json{{"replies", replies}}.dump();
    std::vector<std::string> args = {VD_BINARY_DIR "/tools/vd-chat-server", "--script", script, "--dump",
                                     dump_.string()};
    if (!cert.empty()) args.insert(args.end(), {"--cert", cert, "--key", key});
    args.insert(args.end(), {"--host", host});
    process_ = std::make_unique<ServerProcess>(std::move(args));
  }

  ChatServer(const ChatServer&) = delete;
  ChatServer& operator=(const ChatServer&) = delete;

  int port() const { return process_->port(); }
  std::string url(const std::string& scheme = "http", const std::string& host = "127.0.0.1") const {
    return scheme + "://" + host + ":" + std::to_string(port());
  }

  // Every request received so far, in order.
  std::vector<Request> requests() const {
    std::vector<Request> out;
    for (std::size_t i = 0;; ++i) {
      std::ifstream in(dump_ / ("request-" + std::to_string(i) + ".json"));
      if (!in) break;
      const auto j = nlohmann::json::parse(in);
      Request r{j["method"], j["path"], j["body"], {}};
      for (const auto& h : j["headers"]) r.headers.emplace_back(h[0], h[1]);
      out.push_back(std::move(r));
    }
    return out;
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }

  std::filesystem::path dump_;
  std::unique_ptr<ServerProcess> process_;
};

}  // namespace vd::test
