#pragma once

#include <stdexcept>
#include <string>

namespace vd {

// Why a request got no HTTP answer. `detail` is for the log: it names the
// transfer's failure, never headers or bodies.
class HttpError : public std::runtime_error {
 public:
  enum class Kind {
    timeout,    // no byte moved for the request's timeout
    cancelled,  // the caller's stop token was stopped
    transport,  // refused, reset, name lookup, TLS, a refused address
    notHttp,    // the peer's answer is not HTTP
    tooLarge,   // the reply body passed the request's limit
  };

  HttpError(Kind kind, std::string detail) : std::runtime_error(detail), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace vd
