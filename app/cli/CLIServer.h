#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/cli/CliSocket.h"

namespace vd {

// The command-line socket: "cli.sock" in the data folder, one JSON request
// and one reply per connection. One thread of its own accepts and reads
// and writes every client at once, so a slow or stalled client delays no
// other; requests are answered one after another by the handler, on the
// thread that made the server (the main thread). Only clients of this
// user are served: any other is closed unanswered.
class CLIServer {
 public:
  // Turns one request's bytes into one reply's bytes; runs on the thread
  // that made the server.
  using Handler = std::function<std::string(std::string_view request)>;
  using Log = std::function<void(const std::string&)>;

  struct Limits {
    std::size_t maxRequest = CliSocket::maxRequest;
    int stallMilliseconds = CliSocket::stallMilliseconds;
    // Clients served at once; more wait in the listen queue.
    int maxClients = 128;
  };

  CLIServer(std::filesystem::path socketPath, Handler handler, Log log);
  CLIServer(std::filesystem::path socketPath, Handler handler, Log log, Limits limits);
  ~CLIServer();
  CLIServer(const CLIServer&) = delete;
  CLIServer& operator=(const CLIServer&) = delete;

  // Creates the socket (mode 0600 from the start) and the serving thread;
  // false, after the log line "cli socket failed", when it cannot. A
  // second call while running does nothing.
  bool start();
  // Closes every connection, stops the thread and removes the socket file.
  void stop();
  bool running() const { return thread_.joinable(); }
  const std::filesystem::path& path() const { return path_; }

  // The application's one server, set once at start-up.
  static CLIServer* shared();
  static void setShared(CLIServer* server);

 private:
  struct Mailbox;
  class Loop;

  void failed();

  std::filesystem::path path_;
  Handler handler_;
  Log log_;
  Limits limits_;
  int listenFd_ = -1;
  std::uint64_t socketInode_ = 0;
  std::shared_ptr<Mailbox> mailbox_;
  std::unique_ptr<QObject> context_;
  std::thread thread_;
};

}  // namespace vd
