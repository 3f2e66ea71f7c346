#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vd {

// How to run one model server: the program, the model it serves and the
// runtime's limits.
struct LocalRuntimeConfig {
  // The server program; empty means "llama-server" on PATH.
  std::filesystem::path executable;
  std::filesystem::path modelPath;
  int ctxSize = 6144;
  double idleTimeout = 120;
  double startupTimeout = 120;
  std::optional<std::filesystem::path> pidFile;
  std::optional<std::filesystem::path> logFile;
  std::map<std::string, std::string> extraEnvironment;
  // Told true when a start begins and false when it ends, from a thread of
  // the runtime's.
  std::function<void(bool)> onStarting;

  // The server's command line after the program, in this order.
  std::vector<std::string> arguments(int port) const {
    return {"--host",     "127.0.0.1", "--port",     std::to_string(port), "-m",  modelPath.string(),
            "--ctx-size", std::to_string(ctxSize), "--parallel", "1", "--reasoning", "off", "--no-webui"};
  }
};

}  // namespace vd
