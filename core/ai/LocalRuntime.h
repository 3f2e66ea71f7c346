#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ai/LocalRuntimeConfig.h"
#include "core/ai/LocalRuntimeError.h"
#include "core/ai/RuntimeScheduler.h"
#include "core/net/HttpClient.h"

namespace vd {

// Starts, shares, idles out and stops one model server child process
// listening on 127.0.0.1, with a fresh access key for every launch. It is
// started on the first request that needs it and stopped `idleTimeout`
// after the last one. Every operation may be called from any worker
// thread; those that start the server block until it is ready.
class LocalRuntime {
 public:
  using RandomSource = std::function<bool(unsigned char* out, std::size_t size)>;
  // A port on 127.0.0.1 that is free now; throws LocalRuntimeError.
  using PortChooser = std::function<int()>;

  // What tests replace; every empty member takes the real one.
  struct Seams {
    std::shared_ptr<RuntimeScheduler> scheduler;
    RandomSource random;
    PortChooser port;
    std::shared_ptr<HttpClient> http;  // for the health probes
  };

  struct Server {
    int port = 0;
    std::string key;
  };

  // The program is made absolute and canonical here, once: `reapOrphan`
  // compares it with a process's executable.
  explicit LocalRuntime(LocalRuntimeConfig config, Seams seams = {});
  // Does not stop the server; its owner calls stop() or stopAndWait().
  virtual ~LocalRuntime();
  LocalRuntime(const LocalRuntime&) = delete;
  LocalRuntime& operator=(const LocalRuntime&) = delete;

  // Runs `body(port, key)` with a ready server, counted as in flight so no
  // idle stop ends the server meanwhile; the idle stop is armed again when
  // it ends, however it ends. Before the body runs, the listener on the
  // port must still be the server's. Throws LocalRuntimeError for a start
  // that fails, and passes on the body's exceptions.
  template <class Body>
  auto withServer(Body&& body) -> decltype(body(0, std::string())) {
    enter();
    struct Leave {
      LocalRuntime* runtime;
      ~Leave() { runtime->leave(); }
    } leave{this};
    const Server server = readyServer();
    return body(server.port, server.key);
  }

  // The port and key of a ready server, starting it when needed. Callers
  // during a start share it; it is never cancelled by them.
  Server ensureRunning();

  // Cancels the idle stop and stops the server: SIGTERM now, SIGKILL about
  // 3 s later from a background thread if it still runs. Returns at once.
  void stop();
  // For quit: SIGTERM, up to 3 s, SIGKILL, reaped before returning; the
  // pid file goes once the process is gone. Virtual so the application's
  // quit can be tested over a stand-in.
  virtual void stopAndWait();

  bool isRunning() const;
  std::optional<pid_t> processID() const;
  int startCount() const;
  // The program as run: absolute and canonical, or empty when none was
  // found.
  const std::filesystem::path& executable() const;

  // At launch: ends the server an earlier run left, named by the pid file,
  // when that process is still `executable` and ours. Deletes the pid file
  // in every case. Blocks up to about 2 s.
  static void reapOrphan(const std::filesystem::path& pidFile, const std::filesystem::path& executable);

  // A port on 127.0.0.1 free at this moment.
  static int freePort();

  // Whether every listener that a connection to 127.0.0.1:port could reach
  // belongs to process `pid` (and there is one).
  static bool listensOn(pid_t pid, int port);

  // The canonical path of the program: `configured` if absolute, else
  // "llama-server" searched on PATH. Empty when not found.
  static std::filesystem::path resolveExecutable(const std::filesystem::path& configured);

 private:
  struct State;

  void enter();
  void leave();
  Server readyServer();

  std::shared_ptr<State> state_;
};

}  // namespace vd
