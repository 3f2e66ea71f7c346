#pragma once

// One stand-in server program run by a test: started with its arguments,
// its first lines of standard output read (where it says its port), and
// killed when the object goes away.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace vd::test {

class ServerProcess {
 public:
  // Waits up to 30 s for `lines` lines of output; the first must be
  // "port N".
  ServerProcess(std::vector<std::string> args, std::size_t lines = 1) {
    // Built before the fork: the child of a process with threads may not
    // allocate.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (countLines(text) < lines && std::chrono::steady_clock::now() < until) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      if (end == std::string::npos) break;
      lines_.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    if (lines_.size() < lines || !lines_[0].starts_with("port ")) {
      kill();
      throw std::runtime_error(args[0] + " did not start: " + text);
    }
    port_ = std::stoi(lines_[0].substr(5));
  }

  ~ServerProcess() { kill(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  const std::vector<std::string>& lines() const { return lines_; }
  pid_t pid() const { return pid_; }

  // Ends it at once, as a crash would.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static std::size_t countLines(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
  }

  pid_t pid_ = -1;
  int port_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace vd::test
