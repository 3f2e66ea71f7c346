#pragma once

#include <sys/un.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What the command-line server and the command-line tool agree on about
// the socket itself: where it is, how large a request may be, how long a
// side may stall, and how bytes are written to it.
namespace vd::CliSocket {

inline constexpr const char* fileName = "cli.sock";
// A request larger than this is refused without being read to its end.
inline constexpr std::size_t maxRequest = std::size_t(16) << 20;
// A client has this long to send its whole line, and either side this long
// between two pieces of progress while the reply is written.
inline constexpr int stallMilliseconds = 5000;

// The address for a socket path; nothing when the path does not fit the
// address field with its terminating zero, since a cut path names another
// file.
std::optional<sockaddr_un> address(const std::filesystem::path& path);

// Writes all of `data`, waiting for the peer to read while it makes
// progress; false when the peer went away or stalled for `stallMs`. Never
// raises SIGPIPE.
bool sendAll(int fd, std::string_view data, int stallMs = stallMilliseconds);

// One request sent and its reply read, up to and including its line feed.
// Nothing when no server listens there or none answers in time; `connected`
// then tells which.
std::optional<std::string> exchange(const std::filesystem::path& path, std::string_view request,
                                    int stallMs = stallMilliseconds, bool* connected = nullptr);

// The socket of the running application as this environment names it.
std::filesystem::path defaultPath();

}  // namespace vd::CliSocket
