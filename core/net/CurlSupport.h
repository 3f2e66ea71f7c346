#pragma once

#include <curl/curl.h>
#include <sys/socket.h>

#include <optional>
#include <string>

namespace vd {

// What every libcurl user here shares: one global start-up, and the
// pinning that keeps a host on this computer on loopback.
namespace CurlSupport {

// curl_global_init, once per process.
void globalInit();

bool isLoopback(const sockaddr* address);

// For CURLOPT_OPENSOCKETFUNCTION: opens sockets to loopback addresses
// only, whatever a name resolved to.
curl_socket_t openLoopbackSocket(void* user, curlsocktype purpose, curl_sockaddr* address);

struct HostPort {
  std::string host;  // IPv6 literals in brackets
  std::string port;
};

// The host and port (the scheme's default when none is given) of an
// absolute address.
std::optional<HostPort> hostPortOf(const std::string& url);

bool isIpLiteral(const std::string& host);

// Zeroes every entry, as header lists may hold keys, then frees the list.
void wipeAndFree(curl_slist* list);

}  // namespace CurlSupport
}  // namespace vd
