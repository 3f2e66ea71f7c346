#include "app/cli/CLIServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QMetaObject>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "core/cli/CliDispatcher.h"

namespace vd {
namespace {

using Clock = std::chrono::steady_clock;

CLIServer* sharedServer = nullptr;

// After a failed accept that more tries would only repeat at once (out of
// descriptors, or an error we do not know), the listening socket rests
// this long.
constexpr auto acceptPause = std::chrono::milliseconds(100);
constexpr std::size_t readChunk = 65536;

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// What the serving thread and the handler's thread share: replies going
// back, and the pipe that wakes the serving thread for them.
struct CLIServer::Mailbox {
  std::mutex mutex;
  std::map<std::uint64_t, std::string> replies;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::atomic<bool> stopping{false};

  void wake() {
    const char b = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] auto n = ::write(wakeWrite, &b, 1);
  }
  ~Mailbox() {
    closeFd(wakeRead);
    closeFd(wakeWrite);
  }
};

class CLIServer::Loop {
 public:
  Loop(int listenFd, std::shared_ptr<Mailbox> mailbox, QObject* context, Handler handler, Log log,
       Limits limits)
      : listen_(listenFd),
        mailbox_(std::move(mailbox)),
        context_(context),
        handler_(std::move(handler)),
        log_(std::move(log)),
        limits_(limits) {}

  ~Loop() {
    for (auto& [id, c] : clients_) closeFd(c.fd);
  }

  void run() {
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> owners;
    while (!mailbox_->stopping) {
      const auto now = Clock::now();
      expire(now);
      fds.clear();
      owners.clear();
      fds.push_back({mailbox_->wakeRead, POLLIN, 0});
      owners.push_back(0);
      const bool accepting = now >= resumeAccept_ && clients_.size() < static_cast<std::size_t>(limits_.maxClients);
      if (accepting) {
        fds.push_back({listen_, POLLIN, 0});
        owners.push_back(0);
      }
      auto next = now + std::chrono::hours(1);
      if (!accepting && now < resumeAccept_) next = std::min(next, resumeAccept_);
      for (auto& [id, c] : clients_) {
        if (c.phase == Phase::waiting) continue;
        fds.push_back({c.fd, static_cast<short>(c.phase == Phase::reading ? POLLIN : POLLOUT), 0});
        owners.push_back(id);
        next = std::min(next, c.deadline);
      }
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
      const int r = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait)));
      if (r < 0) {
        if (errno == EINTR) continue;
        log_(std::string("cli poll failed: ") + std::strerror(errno));
        std::this_thread::sleep_for(acceptPause);
        continue;
      }
      if (fds[0].revents) takeReplies();
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        if (owners[i] == 0) {
          acceptAll();
          continue;
        }
        auto it = clients_.find(owners[i]);
        if (it == clients_.end()) continue;
        if (it->second.phase == Phase::reading)
          readFrom(it->first, it->second);
        else if (it->second.phase == Phase::writing)
          writeTo(it->second);
        if (it->second.fd < 0) clients_.erase(it);
      }
    }
  }

 private:
  enum class Phase { reading, waiting, writing };
  struct Client {
    int fd = -1;
    Phase phase = Phase::reading;
    std::string data;  // the request, then the reply
    std::size_t written = 0;
    Clock::time_point deadline;
  };

  void expire(Clock::time_point now) {
    for (auto it = clients_.begin(); it != clients_.end();) {
      // A client waiting for its answer is not the one holding things up.
      if (it->second.phase != Phase::waiting && now >= it->second.deadline) {
        closeFd(it->second.fd);
        it = clients_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void acceptAll() {
    for (;;) {
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        switch (errno) {
          case EAGAIN:
#if EAGAIN != EWOULDBLOCK
          case EWOULDBLOCK:
#endif
            return;
          case EINTR:
          case ECONNABORTED:
          case EPROTO:
            continue;
          case EMFILE:
          case ENFILE:
          case ENOBUFS:
          case ENOMEM:
            resumeAccept_ = Clock::now() + acceptPause;
            return;
          default:
            log_(std::string("cli accept failed: ") + std::strerror(errno));
            resumeAccept_ = Clock::now() + acceptPause;
            return;
        }
      }
      ucred peer{};
      socklen_t len = sizeof(peer);
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || len != sizeof(peer) ||
          peer.uid != ::geteuid()) {
        // Another user's program learns nothing, not even an error text.
        ::close(fd);
        continue;
      }
      Client c;
      c.fd = fd;
      c.deadline = Clock::now() + std::chrono::milliseconds(limits_.stallMilliseconds);
      clients_.emplace(++lastID_, std::move(c));
      if (clients_.size() >= static_cast<std::size_t>(limits_.maxClients)) return;
    }
  }

  void readFrom(std::uint64_t id, Client& c) {
    char buffer[readChunk];
    for (;;) {
      const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        c.data.append(buffer, static_cast<std::size_t>(n));
        if (c.data.size() > limits_.maxRequest) {
          reply(c, CliDispatcher::error(CliDispatcher::tooLarge));
          return;
        }
        if (c.data.back() == '\n') break;
        continue;
      }
      if (n == 0) break;  // the client shut its sending side: the request is whole
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      closeFd(c.fd);
      return;
    }
    c.phase = Phase::waiting;
    waiting_.push_back(id);
    dispatchNext();
  }

  void dispatchNext() {
    while (!inFlight_ && !waiting_.empty()) {
      const std::uint64_t id = waiting_.front();
      waiting_.pop_front();
      auto it = clients_.find(id);
      if (it == clients_.end()) continue;
      inFlight_ = id;
      std::shared_ptr<Mailbox> mailbox = mailbox_;
      Handler handler = handler_;
      std::string request = std::move(it->second.data);
      it->second.data.clear();
      // Queued to the handler's thread; if the server is gone by then, its
      // context went with it and the call is dropped unrun.
      QMetaObject::invokeMethod(
          context_,
          [mailbox, handler, id, request = std::move(request)] {
            std::string answer;
            try {
              answer = handler(request);
            } catch (...) {
              answer = "{}\n";
            }
            {
              std::lock_guard lock(mailbox->mutex);
              mailbox->replies[id] = std::move(answer);
            }
            mailbox->wake();
          },
          Qt::QueuedConnection);
    }
  }

  void takeReplies() {
    char drain[256];
    while (::read(mailbox_->wakeRead, drain, sizeof drain) > 0) {
    }
    std::map<std::uint64_t, std::string> replies;
    {
      std::lock_guard lock(mailbox_->mutex);
      replies.swap(mailbox_->replies);
    }
    for (auto& [id, answer] : replies) {
      if (inFlight_ == id) inFlight_.reset();
      auto it = clients_.find(id);
      if (it == clients_.end()) continue;
      reply(it->second, std::move(answer));
      if (it->second.fd < 0) clients_.erase(it);
    }
    dispatchNext();
  }

  void reply(Client& c, std::string answer) {
    c.phase = Phase::writing;
    c.data = std::move(answer);
    c.written = 0;
    c.deadline = Clock::now() + std::chrono::milliseconds(limits_.stallMilliseconds);
    writeTo(c);
  }

  void writeTo(Client& c) {
    while (c.written < c.data.size()) {
      const ssize_t n = ::send(c.fd, c.data.data() + c.written, c.data.size() - c.written, MSG_NOSIGNAL);
      if (n > 0) {
        c.written += static_cast<std::size_t>(n);
        c.deadline = Clock::now() + std::chrono::milliseconds(limits_.stallMilliseconds);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      break;  // the client went away: the reply is lost, nothing else
    }
    closeFd(c.fd);
  }

  int listen_;
  std::shared_ptr<Mailbox> mailbox_;
  QObject* context_;
  Handler handler_;
  Log log_;
  Limits limits_;
  std::map<std::uint64_t, Client> clients_;
  std::deque<std::uint64_t> waiting_;
  std::optional<std::uint64_t> inFlight_;
  std::uint64_t lastID_ = 0;
  Clock::time_point resumeAccept_{};
};

CLIServer::CLIServer(std::filesystem::path socketPath, Handler handler, Log log)
    : CLIServer(std::move(socketPath), std::move(handler), std::move(log), Limits()) {}

CLIServer::CLIServer(std::filesystem::path socketPath, Handler handler, Log log, Limits limits)
    : path_(std::move(socketPath)), handler_(std::move(handler)), log_(std::move(log)), limits_(limits) {
  if (!log_) log_ = [](const std::string&) {};
}

CLIServer::~CLIServer() {
  stop();
  if (sharedServer == this) sharedServer = nullptr;
}

CLIServer* CLIServer::shared() { return sharedServer; }
void CLIServer::setShared(CLIServer* server) { sharedServer = server; }

void CLIServer::failed() {
  log_("cli socket failed");
  closeFd(listenFd_);
}

bool CLIServer::start() {
  if (running()) return true;
  const auto addr = CliSocket::address(path_);
  if (!addr) {
    failed();
    return false;
  }
  ::unlink(path_.c_str());
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    failed();
    return false;
  }
  // The socket file is created with the process's umask: narrowed for the
  // bind alone, so it never exists with wider rights than 0600.
  const mode_t before = ::umask(077);
  const int bound = ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr));
  ::umask(before);
  if (bound != 0 || ::listen(listenFd_, 4) != 0) {
    failed();
    return false;
  }
  ::chmod(path_.c_str(), 0600);
  struct stat st{};
  if (::stat(path_.c_str(), &st) == 0) socketInode_ = st.st_ino;

  auto mailbox = std::make_shared<Mailbox>();
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    ::unlink(path_.c_str());
    failed();
    return false;
  }
  mailbox->wakeRead = pipeFds[0];
  mailbox->wakeWrite = pipeFds[1];
  mailbox_ = mailbox;
  context_ = std::make_unique<QObject>();
  auto loop = std::make_shared<Loop>(listenFd_, mailbox, context_.get(), handler_, log_, limits_);
  thread_ = std::thread([loop] { loop->run(); });
  return true;
}

void CLIServer::stop() {
  if (thread_.joinable()) {
    mailbox_->stopping = true;
    mailbox_->wake();
    thread_.join();
  }
  // Requests queued to this thread but not yet run are dropped with it.
  context_.reset();
  mailbox_.reset();
  if (listenFd_ >= 0) {
    struct stat st{};
    // Only the file this server made: a later instance may own the path.
    if (socketInode_ && ::stat(path_.c_str(), &st) == 0 && st.st_ino == socketInode_) ::unlink(path_.c_str());
    closeFd(listenFd_);
  }
  socketInode_ = 0;
}

}  // namespace vd
