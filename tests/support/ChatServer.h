#pragma once

// Runs tools/chat-server (vd-chat-server) for one test on 127.0.0.1: the
// script is written into the folder, requests are dumped there, and the
// server is killed when the object goes away.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[64];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (!line.starts_with("port ")) throw std::runtime_error("vd-chat-server did not start: " + line);
    port_ = std::stoi(line.substr(5));
  }

  ~ChatServer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  ChatServer(const ChatServer&) = delete;
  ChatServer& operator=(const ChatServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& scheme = "http", const std::string& host = "127.0.0.1") const {
    return scheme + "://" + host + ":" + std::to_string(port_);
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
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace vd::test
