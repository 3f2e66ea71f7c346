#pragma once
// What the HTTP stand-ins in tests share: a server plain or over TLS, and
// the start a test waits for, "port N" on standard output once the port is
// bound, so the test never races the listen.
#include <httplib.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace vd::standin {

// With a certificate, TLS; null, the reason on standard error, when the
// certificate or key cannot be loaded.
inline std::unique_ptr<httplib::Server> makeServer(const char* program, const std::string& cert,
                                                   const std::string& key, std::size_t threads) {
  std::unique_ptr<httplib::Server> server;
  if (!cert.empty()) {
    server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  } else {
    server = std::make_unique<httplib::Server>();
  }
  if (!server->is_valid()) {
    std::fprintf(stderr, "%s: the certificate or key could not be loaded\n", program);
    return nullptr;
  }
  server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  return server;
}

// Binds a free port on `host`, prints "port N" and whatever `bound` adds,
// then serves until the process is ended; the exit code.
inline int serve(httplib::Server& server, const char* program, const std::string& host,
                 const std::function<void(int port)>& bound = {}) {
  const int port = server.bind_to_any_port(host.c_str());
  if (port <= 0) {
    std::fprintf(stderr, "%s: could not listen on %s\n", program, host.c_str());
    return 1;
  }
  std::printf("port %d\n", port);
  if (bound) bound(port);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}

}  // namespace vd::standin
