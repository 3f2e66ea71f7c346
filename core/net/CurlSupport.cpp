#include "core/net/CurlSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <memory>
#include <mutex>

namespace vd::CurlSupport {
namespace {

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

}  // namespace

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isLoopback(const sockaddr* a) {
  if (a->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(a);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (a->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a);
    return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
  }
  return false;
}

curl_socket_t openLoopbackSocket(void*, curlsocktype, curl_sockaddr* address) {
  if (!isLoopback(&address->addr)) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::optional<HostPort> hostPortOf(const std::string& url) {
  std::unique_ptr<CURLU, UrlFree> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* host = nullptr;
  char* port = nullptr;
  HostPort out;
  if (curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) out.host = host;
  if (curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) out.port = port;
  curl_free(host);
  curl_free(port);
  if (out.host.empty() || out.port.empty()) return std::nullopt;
  return out;
}

bool isIpLiteral(const std::string& host) {
  if (host.starts_with('[')) return true;
  in_addr a{};
  return ::inet_pton(AF_INET, host.c_str(), &a) == 1;
}

void wipeAndFree(curl_slist* list) {
  for (curl_slist* l = list; l; l = l->next) {
    if (l->data) {
      volatile char* p = l->data;
      for (std::size_t i = 0; p[i]; ++i) p[i] = 0;
    }
  }
  curl_slist_free_all(list);
}

}  // namespace vd::CurlSupport
