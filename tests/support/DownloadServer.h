#pragma once

// Runs tools/download-server (vd-download-server) for one test on
// 127.0.0.1: a file made from a seed or taken from disk, plain or over TLS,
// with one of its fault modes; each request's "Range" is logged into the
// folder.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/ai/LocalModel.h"
#include "ServerProcess.h"
#include "TestCA.h"

namespace vd::test {

class DownloadServer {
 public:
  struct Options {
    std::string name = "model.gguf";
    std::uint64_t size = 256 * 1024;  // with `seed`, when no `file` is given
    std::uint64_t seed = 1;
    std::filesystem::path file;
    std::string mode = "normal";
    long faults = -1;  // the mode's answers; the rest are normal
    std::uint64_t dropAfter = 0, extra = 0, piece = 0;
    int trickleMs = 0;
    std::string location;
    const TestCA* tls = nullptr;  // its leaf certificate makes it https
    std::string publicHost;       // the host name in its manifest
  };

  DownloadServer(const std::filesystem::path& folder, const Options& o) : options_(o) {
    log_ = folder / ("download-log-" + std::to_string(++counter()) + ".jsonl");
    std::vector<std::string> args = {VD_BINARY_DIR "/tools/vd-download-server", "--name", o.name, "--mode", o.mode,
                                     "--log", log_.string()};
    auto add = [&args](const char* name, const std::string& value) {
      args.push_back(name);
      args.push_back(value);
    };
    if (!o.file.empty()) {
      add("--file", o.file.string());
    } else {
      add("--size", std::to_string(o.size));
      add("--seed", std::to_string(o.seed));
    }
    if (o.faults >= 0) add("--faults", std::to_string(o.faults));
    if (o.dropAfter) add("--drop-after", std::to_string(o.dropAfter));
    if (o.extra) add("--extra", std::to_string(o.extra));
    if (o.piece) add("--piece", std::to_string(o.piece));
    if (o.trickleMs) add("--trickle-ms", std::to_string(o.trickleMs));
    if (!o.location.empty()) add("--location", o.location);
    if (o.tls) {
      add("--cert", o.tls->certFile().string());
      add("--key", o.tls->keyFile().string());
    }
    if (!o.publicHost.empty()) add("--public-host", o.publicHost);
    process_ = std::make_unique<ServerProcess>(std::move(args), 2);
    sha256_ = process_->lines()[1].substr(7);
  }

  int port() const { return process_->port(); }
  const std::string& sha256() const { return sha256_; }
  std::string origin(const std::string& host = "127.0.0.1") const {
    return std::string(options_.tls ? "https" : "http") + "://" + host + ":" + std::to_string(port());
  }
  std::string url(const std::string& host = "127.0.0.1") const { return origin(host) + "/models/" + options_.name; }

  // A sound model for this file at `url`.
  LocalModel model(const std::string& url, const std::string& id = "test-model") const {
    const std::uint64_t bytes = options_.file.empty() ? options_.size : std::filesystem::file_size(options_.file);
    return LocalModel{id, "Test", "A test model.", options_.name, url, static_cast<std::int64_t>(bytes), sha256_,
                      "Apache 2.0", 1.0, 0};
  }

  // The "Range" header of every request for the file so far, in order
  // ("" for none).
  std::vector<std::string> ranges() const {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["range"]);
    return out;
  }

  void kill() { process_->kill(); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }

  Options options_;
  std::filesystem::path log_;
  std::unique_ptr<ServerProcess> process_;
  std::string sha256_;
};

}  // namespace vd::test
