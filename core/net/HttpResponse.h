#pragma once

#include <string>

#include "core/net/HttpRequest.h"

namespace vd {

// What the server answered. For a status outside 200-299 the body is not
// read: `body` is empty and `bodyRead` false.
struct HttpResponse {
  int status = 0;
  HttpHeaders headers;  // of the final response, names as sent
  std::string body;
  bool bodyRead = true;
};

}  // namespace vd
