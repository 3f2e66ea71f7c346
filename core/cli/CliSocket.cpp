#include "core/cli/CliSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/util/Paths.h"

namespace vd::CliSocket {

std::optional<sockaddr_un> address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  const std::string& s = path.native();
  if (s.empty() || s.size() >= sizeof(addr.sun_path)) return std::nullopt;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, s.data(), s.size());
  return addr;
}

bool sendAll(int fd, std::string_view data, int stallMs) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int r;
      do r = ::poll(&p, 1, stallMs);
      while (r < 0 && errno == EINTR);
      if (r <= 0) return false;
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
      continue;
    }
    return false;
  }
  return true;
}

std::optional<std::string> exchange(const std::filesystem::path& path, std::string_view request, int stallMs,
                                    bool* connected) {
  if (connected) *connected = false;
  const auto addr = address(path);
  if (!addr) return std::nullopt;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // A full listen queue makes connect wait; bound that wait too.
  timeval tv{stallMs / 1000, (stallMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  int r;
  do r = ::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr));
  while (r != 0 && errno == EINTR);
  if (r != 0) return std::nullopt;
  if (connected) *connected = true;
  if (!sendAll(fd, request, stallMs)) return std::nullopt;
  std::string reply;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    do r = ::poll(&p, 1, stallMs);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return std::nullopt;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
    if (reply.back() == '\n') return reply;
  }
  // Closed before the line ended: the reply is not whole.
  return std::nullopt;
}

std::filesystem::path defaultPath() {
  return Paths::dataFolderFor([](const char* name) -> std::optional<std::string> {
           const char* v = std::getenv(name);
           if (!v) return std::nullopt;
           return std::string(v);
         }) /
         fileName;
}

}  // namespace vd::CliSocket
