#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vd {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One HTTP request. Redirects are never followed: a 3xx is the answer.
struct HttpRequest {
  std::string method = "POST";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // Seconds without a byte moved, connecting included, before the call
  // gives up.
  double timeout = 30;
  // A reply body longer than this ends the transfer.
  std::size_t maxBody = 8 * 1024 * 1024;
  // When not empty, the URL's host is this computer: the request goes only
  // to these loopback addresses (whatever a resolver or hosts file says of
  // the name), never through a proxy, and a socket to any other address is
  // refused.
  std::vector<std::string> loopbackAddresses;
};

}  // namespace vd
