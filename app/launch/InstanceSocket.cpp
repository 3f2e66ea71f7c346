#include "app/launch/InstanceSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace vd {
namespace {

bool sameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

bool fillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  if (p.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
  return true;
}

using SteadyClock = std::chrono::steady_clock;

int remainingMs(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

InstanceSocket::InstanceSocket(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

InstanceSocket::~InstanceSocket() {
  if (server_) {
    server_->close();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
}

bool InstanceSocket::listen(const std::filesystem::path& path) {
  sockaddr_un addr;
  if (!fillAddress(path, addr)) return false;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Created private: no moment in which another user could connect.
  const mode_t old = ::umask(0177);
  const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return false;
  }
  server_ = new QLocalServer(this);
  if (!server_->listen(qintptr(fd))) {
    ::close(fd);
    delete server_;
    server_ = nullptr;
    return false;
  }
  path_ = path;
  connect(server_, &QLocalServer::newConnection, this, &InstanceSocket::accept);
  return true;
}

void InstanceSocket::accept() {
  while (QLocalSocket* peer = server_->nextPendingConnection()) {
    if (!sameUser(int(peer->socketDescriptor()))) {
      peer->abort();
      peer->deleteLater();
      continue;
    }
    // A peer that never finishes its message is dropped.
    QTimer::singleShot(kPeerTimeoutMs, peer, [peer] { peer->abort(); });
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readFrom(peer); });
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QObject::destroyed, this, [this, peer] { buffers_.erase(peer); });
    if (peer->bytesAvailable() > 0) readFrom(peer);
  }
}

void InstanceSocket::readFrom(QLocalSocket* peer) {
  std::string& buffer = buffers_[peer];
  const QByteArray got = peer->readAll();
  buffer.append(got.constData(), std::size_t(got.size()));
  bool bad = false;
  auto args = decode(buffer, bad);
  if (bad) {
    peer->abort();
    return;
  }
  if (!args) return;
  buffer.clear();
  // Answered before it is handled: the second launch waits for the answer
  // within a bound, and what the arguments ask for (the panel's first
  // opening builds its whole view) is no part of that wait.
  peer->write("ok\n");
  peer->flush();
  peer->disconnectFromServer();
  if (handler_) handler_(*args);
}

std::string InstanceSocket::encode(const std::vector<std::string>& args) {
  std::string body;
  for (const std::string& a : args) {
    // An argument cannot hold a NUL byte; a C string ends there.
    body.append(a.c_str());
    body.push_back('\0');
  }
  return std::to_string(body.size()) + "\n" + body;
}

std::optional<std::vector<std::string>> InstanceSocket::decode(const std::string& data, bool& bad) {
  bad = false;
  const std::size_t nl = data.find('\n');
  if (nl == std::string::npos) {
    bad = data.size() > 20;
    return std::nullopt;
  }
  if (nl == 0 || nl > 20) {
    bad = true;
    return std::nullopt;
  }
  std::size_t size = 0;
  for (std::size_t i = 0; i < nl; ++i) {
    if (data[i] < '0' || data[i] > '9') {
      bad = true;
      return std::nullopt;
    }
    size = size * 10 + std::size_t(data[i] - '0');
    if (size > kMaxMessage) {
      bad = true;
      return std::nullopt;
    }
  }
  if (data.size() - nl - 1 < size) return std::nullopt;
  if (data.size() - nl - 1 > size || (size > 0 && data.back() != '\0')) {
    bad = true;
    return std::nullopt;
  }
  std::vector<std::string> args;
  std::size_t start = nl + 1;
  while (start < data.size()) {
    const std::size_t end = data.find('\0', start);
    args.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

InstanceSocket::Sent InstanceSocket::send(const std::filesystem::path& path, const std::vector<std::string>& args,
                                          double seconds) {
  sockaddr_un addr;
  if (!fillAddress(path, addr)) return Sent::noAnswer;
  const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                  std::chrono::duration<double>(seconds));
  int fd = -1;
  // The first instance takes the lock before it listens: a launch right
  // behind it finds no socket, or a refusing one, for a moment.
  while (true) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Sent::noAnswer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
    ::close(fd);
    fd = -1;
    if (remainingMs(deadline) == 0) return Sent::noAnswer;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  const std::string message = encode(args);
  std::size_t off = 0;
  while (off < message.size()) {
    const ssize_t n = ::send(fd, message.data() + off, message.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return Sent::noAnswer;
    }
    off += std::size_t(n);
  }
  std::string answer;
  while (answer.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, remainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[64];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buf, std::size_t(n));
  }
  ::close(fd);
  return answer.rfind("ok\n", 0) == 0 ? Sent::delivered : Sent::noAnswer;
}

}  // namespace vd
