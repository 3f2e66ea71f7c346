#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/net/HttpClient.h"

namespace vd {

// HttpClient over libcurl. Nothing is kept between calls but the DNS and
// TLS session caches, shared by every call on this value under their locks;
// each call has its own transfer, so calls run at once. No cookies, no
// cache, no redirects, http and https only, never verbose; TLS is checked
// against the system's CA store. Remote hosts honour the environment's
// proxy variables, as Linux programs do.
class CurlHttpClient final : public HttpClient {
 public:
  // For tests only, never reachable from a setting: a CA file to trust
  // instead of the system's, and resolver entries ("host:port:address").
  struct TestOptions {
    std::string caFile;
    std::vector<std::string> resolve;
  };

  CurlHttpClient();
  explicit CurlHttpClient(TestOptions options);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResponse perform(const HttpRequest& request, std::stop_token stop) override;

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
  const TestOptions options_;
};

}  // namespace vd
