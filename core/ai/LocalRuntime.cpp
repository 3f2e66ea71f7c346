#include "core/ai/LocalRuntime.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "core/ai/ChildLauncher.h"
#include "core/crypto/SecureRandom.h"
#include "core/net/CurlHttpClient.h"
#include "core/net/HttpError.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileSystem.h"

namespace vd {
namespace {

constexpr double pollPause = 0.1;
constexpr double healthTimeout = 2.0;
constexpr int killChecks = 30;  // of 100 ms each before SIGKILL
const char* const hijacked = "another program answered on its port";

// One launched server. Whoever asks first after it ends reaps it, so no
// zombie is left and every asker sees the same exit status.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}

  pid_t pid() const { return pid_; }

  bool running() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (exited_) return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      record(status);
      return false;
    }
    if (r < 0 && errno == ECHILD) {
      exited_ = true;
      return false;
    }
    return true;
  }

  void reap() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (exited_) return;
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
      record(status);
    } else {
      exited_ = true;
    }
  }

  // The exit code, or the signal's number.
  int code() {
    std::lock_guard<std::mutex> lock(mutex_);
    return code_;
  }

  void signal(int sig) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Never a pid that may already belong to another process.
    if (!exited_) ::kill(pid_, sig);
  }

 private:
  void record(int status) {
    exited_ = true;
    if (WIFEXITED(status)) code_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) code_ = WTERMSIG(status);
  }

  const pid_t pid_;
  std::mutex mutex_;
  bool exited_ = false;
  int code_ = 0;
};

void removePidFileNaming(const std::optional<std::filesystem::path>& file, pid_t pid) {
  if (!file) return;
  std::ifstream in(*file);
  std::string text;
  std::getline(in, text, '\0');
  if (text == std::to_string(pid)) {
    std::error_code ec;
    std::filesystem::remove(*file, ec);
  }
}

void removePidFile(const std::optional<std::filesystem::path>& file) {
  if (!file) return;
  std::error_code ec;
  std::filesystem::remove(*file, ec);
}

std::string hex(const unsigned char* p, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// Listening inodes in one of /proc/net/tcp{,6} that a connection to
// 127.0.0.1:port could reach.
void listeners(const char* table, int port, const std::set<std::string>& addresses, std::vector<std::string>& out) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (state != "0A") continue;  // LISTEN
    const std::size_t colon = local.rfind(':');
    if (colon == std::string::npos) continue;
    unsigned p = 0;
    const std::string portHex = local.substr(colon + 1);
    if (std::from_chars(portHex.data(), portHex.data() + portHex.size(), p, 16).ec != std::errc()) continue;
    if (static_cast<int>(p) != port) continue;
    if (addresses.count(local.substr(0, colon)) == 0) continue;
    out.push_back(inode);
  }
}

// The same from the kernel's socket diagnostics, which filter by state
// themselves; /proc/net/tcp can take milliseconds to produce. False when
// the kernel does not answer, so the caller falls back to the table.
bool listenersByNetlink(int port, std::vector<std::string>& out) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  for (const int family : {AF_INET, AF_INET6}) {
    struct {
      nlmsghdr header;
      inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = static_cast<std::uint8_t>(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = 1u << TCP_LISTEN;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
      return false;
    }
    alignas(nlmsghdr) char buf[16384];
    for (bool done = false; !done;) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      auto* h = reinterpret_cast<nlmsghdr*>(buf);
      for (int left = static_cast<int>(n); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
        if (h->nlmsg_type == NLMSG_DONE) {
          done = true;
          break;
        }
        if (h->nlmsg_type == NLMSG_ERROR) return false;
        const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
        if (ntohs(m->id.idiag_sport) != port) continue;
        const std::uint32_t* a = m->id.idiag_src;
        bool reachable;
        if (family == AF_INET) {
          reachable = a[0] == htonl(INADDR_LOOPBACK) || a[0] == 0;
        } else {
          const bool any = a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0;
          const bool mapped = a[0] == 0 && a[1] == 0 && a[2] == htonl(0xffff) && a[3] == htonl(INADDR_LOOPBACK);
          reachable = any || mapped;
        }
        if (reachable) out.push_back(std::to_string(m->idiag_inode));
      }
    }
  }
  return true;
}

}  // namespace

struct LocalRuntime::State : std::enable_shared_from_this<LocalRuntime::State> {
  LocalRuntimeConfig config;
  std::filesystem::path exe;
  Seams seams;

  mutable std::mutex mutex;
  std::shared_ptr<Child> child;
  int port = 0;
  std::string key;
  int inFlight = 0;
  RuntimeScheduler::TaskId idle = 0;
  std::optional<std::shared_future<Server>> starting;
  int startCount = 0;

  void cancelIdleLocked() {
    if (idle) seams.scheduler->cancel(idle);
    idle = 0;
  }

  void armIdleLocked() {
    if (inFlight > 0 || !child || !child->running()) return;
    cancelIdleLocked();
    std::weak_ptr<State> weak = weak_from_this();
    auto id = std::make_shared<RuntimeScheduler::TaskId>(0);
    idle = seams.scheduler->after(config.idleTimeout, [weak, id] {
      auto self = weak.lock();
      if (!self) return;
      std::lock_guard<std::mutex> lock(self->mutex);
      if (self->idle != *id || self->inFlight > 0) return;
      self->idle = 0;
      self->stopNowLocked();
    });
    *id = idle;
  }

  // Forgets the server; SIGTERM now, SIGKILL about 3 s later from a thread
  // of its own, which reaps it and then deletes the pid file if it still
  // names this process (a new server may have written its own).
  void stopNowLocked() {
    std::shared_ptr<Child> c = std::move(child);
    child.reset();
    if (!c) {
      removePidFile(config.pidFile);
      return;
    }
    c->signal(SIGTERM);
    std::thread([c, pidFile = config.pidFile] {
      for (int i = 0; i < killChecks && c->running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      c->signal(SIGKILL);
      c->reap();
      removePidFileNaming(pidFile, c->pid());
    }).detach();
  }

  Server launch();
};

LocalRuntime::LocalRuntime(LocalRuntimeConfig config, Seams seams) : state_(std::make_shared<State>()) {
  state_->config = std::move(config);
  state_->exe = resolveExecutable(state_->config.executable);
  if (!seams.scheduler) seams.scheduler = RuntimeScheduler::system();
  if (!seams.random) seams.random = SecureRandom::fill;
  if (!seams.port) seams.port = freePort;
  if (!seams.http) seams.http = std::make_shared<CurlHttpClient>();
  state_->seams = std::move(seams);
}

LocalRuntime::~LocalRuntime() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->cancelIdleLocked();
}

const std::filesystem::path& LocalRuntime::executable() const { return state_->exe; }

std::filesystem::path LocalRuntime::resolveExecutable(const std::filesystem::path& configured) {
  std::error_code ec;
  std::filesystem::path found;
  if (configured.empty()) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      if (dir.empty()) continue;
      const auto candidate = std::filesystem::path(dir) / "llama-server";
      if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
        found = candidate;
        break;
      }
    }
  } else if (configured.is_absolute()) {
    found = configured;
  }
  if (found.empty()) return {};
  auto canonical = std::filesystem::canonical(found, ec);
  return ec ? std::filesystem::path() : canonical;
}

int LocalRuntime::freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw LocalRuntimeError::startFailed("no network socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t n = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    ::close(fd);
    throw LocalRuntimeError::startFailed("no free port");
  }
  ::close(fd);
  return ntohs(a.sin_port);
}

bool LocalRuntime::listensOn(pid_t pid, int port) {
  std::vector<std::string> inodes;
  if (!listenersByNetlink(port, inodes)) {
    inodes.clear();
    listeners("/proc/net/tcp", port, {"0100007F", "00000000"}, inodes);
    listeners("/proc/net/tcp6", port,
              {"00000000000000000000000000000000", "0000000000000000FFFF00000100007F"}, inodes);
  }
  if (inodes.empty()) return false;
  std::set<std::string> owned;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    char target[128];
    const ssize_t n = ::readlink(it->path().c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string link(target, static_cast<std::size_t>(n));
    if (link.starts_with("socket:[") && link.ends_with("]")) owned.insert(link.substr(8, link.size() - 9));
  }
  for (const auto& inode : inodes) {
    if (owned.count(inode) == 0) return false;
  }
  return true;
}

LocalRuntime::Server LocalRuntime::State::launch() {
  struct Starting {
    const std::function<void(bool)>& tell;
    explicit Starting(const std::function<void(bool)>& t) : tell(t) {
      if (tell) tell(true);
    }
    ~Starting() {
      if (tell) tell(false);
    }
  } starting(config.onStarting);

  std::error_code ec;
  if (exe.empty() || !std::filesystem::is_regular_file(exe, ec) || ::access(exe.c_str(), X_OK) != 0) {
    throw LocalRuntimeError::missingRuntime();
  }
  if (!std::filesystem::exists(config.modelPath, ec)) throw LocalRuntimeError::missingModel();

  const int newPort = seams.port();
  unsigned char raw[24];
  if (!seams.random(raw, sizeof raw)) throw LocalRuntimeError::startFailed("no secure random source");
  const std::string newKey = hex(raw, sizeof raw);

  ChildLauncher::Command command;
  command.program = exe.string();
  command.argv.push_back(exe.filename().string());
  for (auto& a : config.arguments(newPort)) command.argv.push_back(std::move(a));
  std::vector<std::pair<std::string, std::string>> env = {{"LLAMA_API_KEY", newKey}};
  for (const char* name : {"PATH", "HOME", "TMPDIR"}) {
    if (const char* value = std::getenv(name)) env.emplace_back(name, value);
  }
  for (const auto& [name, value] : config.extraEnvironment) {
    bool replaced = false;
    for (auto& e : env) {
      if (e.first == name) {
        e.second = value;
        replaced = true;
      }
    }
    if (!replaced) env.emplace_back(name, value);
  }
  for (const auto& [name, value] : env) command.env.push_back(name + "=" + value);

  int log = -1;
  if (config.logFile) log = ::open(config.logFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t pid;
  try {
    command.output = log;
    pid = ChildLauncher::spawn(command);
  } catch (...) {
    if (log >= 0) ::close(log);
    throw;
  }
  if (log >= 0) ::close(log);

  auto c = std::make_shared<Child>(pid);
  {
    std::lock_guard<std::mutex> lock(mutex);
    child = c;
    port = newPort;
    key = newKey;
    ++startCount;
  }
  if (config.pidFile) {
    const std::string text = std::to_string(pid);
    (void)AtomicFile::write(*FileSystem::posix(), *config.pidFile, Bytes(text.begin(), text.end()), 0600);
  }

  const double deadline = seams.scheduler->now() + config.startupTimeout;
  HttpRequest health;
  health.method = "GET";
  health.url = "http://127.0.0.1:" + std::to_string(newPort) + "/health";
  health.timeout = healthTimeout;
  health.maxBody = 64 * 1024;
  health.loopbackAddresses = {"127.0.0.1"};
  for (;;) {
    if (!c->running()) {
      std::lock_guard<std::mutex> lock(mutex);
      if (child == c) child.reset();
      removePidFileNaming(config.pidFile, pid);
      throw LocalRuntimeError::exitedEarly(c->code());
    }
    bool ready = false;
    try {
      ready = seams.http->perform(health, {}).status == 200;
    } catch (const HttpError&) {
    }
    if (ready) {
      std::lock_guard<std::mutex> lock(mutex);
      if (child != c) throw LocalRuntimeError::startFailed("it was stopped while starting");
      // Between the port's probe and the server's bind anyone may listen
      // there; the key and the clips go only to our own child.
      if (!LocalRuntime::listensOn(pid, newPort)) {
        stopNowLocked();
        throw LocalRuntimeError::startFailed(hijacked);
      }
      return {newPort, newKey};
    }
    if (seams.scheduler->now() > deadline) {
      std::lock_guard<std::mutex> lock(mutex);
      if (child == c) stopNowLocked();
      else c->signal(SIGTERM);
      throw LocalRuntimeError::startTimeout();
    }
    seams.scheduler->pause(pollPause);
  }
}

LocalRuntime::Server LocalRuntime::ensureRunning() {
  std::shared_future<Server> start;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->starting) {
      start = *state_->starting;
    } else if (state_->child && state_->child->running()) {
      return {state_->port, state_->key};
    } else {
      auto promise = std::make_shared<std::promise<Server>>();
      start = promise->get_future().share();
      state_->starting = start;
      // A thread of its own: no caller's cancellation ends a start that
      // others may share.
      std::thread([self = state_, promise] {
        try {
          promise->set_value(self->launch());
        } catch (...) {
          promise->set_exception(std::current_exception());
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        self->starting.reset();
      }).detach();
    }
  }
  return start.get();
}

void LocalRuntime::enter() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->cancelIdleLocked();
  ++state_->inFlight;
}

void LocalRuntime::leave() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  --state_->inFlight;
  state_->armIdleLocked();
}

LocalRuntime::Server LocalRuntime::readyServer() {
  Server server = ensureRunning();
  std::shared_ptr<Child> c;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    c = state_->child;
  }
  if (!c || !c->running()) {
    // Stopped or gone since it was ready: one fresh start.
    server = ensureRunning();
    std::lock_guard<std::mutex> lock(state_->mutex);
    c = state_->child;
    if (!c) throw LocalRuntimeError::startFailed("it was stopped while starting");
  }
  if (!listensOn(c->pid(), server.port)) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->child == c) state_->stopNowLocked();
    throw LocalRuntimeError::startFailed(hijacked);
  }
  return server;
}

void LocalRuntime::stop() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->cancelIdleLocked();
  state_->stopNowLocked();
}

void LocalRuntime::stopAndWait() {
  std::shared_ptr<Child> c;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->cancelIdleLocked();
    c = std::move(state_->child);
    state_->child.reset();
  }
  if (!c) {
    removePidFile(state_->config.pidFile);
    return;
  }
  c->signal(SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
  while (c->running() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  c->signal(SIGKILL);
  c->reap();
  removePidFileNaming(state_->config.pidFile, c->pid());
}

bool LocalRuntime::isRunning() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->child && state_->child->running();
}

std::optional<pid_t> LocalRuntime::processID() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->child || !state_->child->running()) return std::nullopt;
  return state_->child->pid();
}

int LocalRuntime::startCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->startCount;
}

void LocalRuntime::reapOrphan(const std::filesystem::path& pidFile, const std::filesystem::path& executable) {
  struct Remove {
    const std::filesystem::path& file;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
  } remove{pidFile};

  // Only the start of the file: a pid is never longer.
  char buf[64];
  const int fd = ::open(pidFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0) return;
  std::string_view text(buf, static_cast<std::size_t>(n));
  while (!text.empty() && std::string_view(" \t\r\n").find(text.front()) != std::string_view::npos) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos) {
    text.remove_suffix(1);
  }
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t pid = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || pid <= 1) return;

  const std::filesystem::path expected = resolveExecutable(executable);
  if (expected.empty()) return;
  char exe[4096] = {};
  const std::string proc = "/proc/" + std::to_string(pid);
  const ssize_t len = ::readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
  if (len <= 0 || std::string(exe, static_cast<std::size_t>(len)) != expected.string()) return;
  struct stat st {};
  if (::stat(proc.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return;

  if (::kill(pid, SIGTERM) != 0) return;
  for (int i = 0; i < 20; ++i) {
    ::waitpid(pid, nullptr, WNOHANG);  // in case it is a child of ours after all
    if (::kill(pid, 0) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, WNOHANG);
}

}  // namespace vd
