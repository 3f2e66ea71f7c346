#pragma once

#include <stop_token>

#include "core/net/HttpRequest.h"
#include "core/net/HttpResponse.h"

namespace vd {

// Carries HTTP requests, one per call, several calls at once from any
// threads. A call blocks until the answer or a failure; a stop through
// `stop` ends it with HttpError::Kind::cancelled, and a token stopped
// before the call sends nothing.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // The answer, whatever its status; throws HttpError when there is none.
  virtual HttpResponse perform(const HttpRequest& request, std::stop_token stop) = 0;
};

}  // namespace vd
