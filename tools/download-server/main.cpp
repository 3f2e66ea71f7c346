// vd-download-server: a stand-in for a model-hosting site in tests. It
// serves one file at "/models/NAME", either a real file or bytes of any
// size made from a seed (so no gigabytes are stored), and a manifest
// naming it at "/manifest.json". It listens on 127.0.0.1 at a port of its
// own choosing, plain or with the TLS certificate given, and prints
// "port N" and then "sha256 HEX" (the file's digest).
//
//   vd-download-server --name NAME (--file PATH | --size BYTES [--seed N])
//       [--host ADDRESS] [--cert PEM --key PEM] [--public-host NAME] [--id ID]
//       [--mode MODE] [--faults K] [--drop-after N] [--trickle-ms N]
//       [--piece N] [--location URL] [--extra N] [--log FILE]
//
// "Range: bytes=N-" is answered 206 with "Content-Range", or 416 past the
// end. MODE changes the first K answers of the file (all without
// --faults): ignore-range (200 and the whole file), wrong-range (206
// whose "Content-Range" starts 9000 bytes later), no-range (206 without
// "Content-Range"), drop (close after --drop-after body bytes), trickle
// (--piece bytes, 4096 unless given, every --trickle-ms), 404, 500, 301
// and 302 (to --location), oversize (--extra bytes after the end), claim
// (a "Content-Length" --extra bytes longer than what is sent). Every
// request for the file is logged to --log as one JSON line with its
// "range" header.
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../stand-in/StandInServer.h"

namespace {

using json = nlohmann::json;

struct Options {
  std::string name, file, host = "127.0.0.1", cert, key, publicHost, id = "test-model", mode = "normal",
                         location, log;
  std::uint64_t size = 0, seed = 1, extra = 0, dropAfter = 0, piece = 4096;
  long faults = -1;
  int trickleMs = 0;
};

std::uint64_t splitmix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The file's bytes: from disk, or the seed's stream (which goes on past
// the size, for the oversize mode).
class Content {
 public:
  explicit Content(const Options& o) : seed_(o.seed), size_(o.size) {
    if (!o.file.empty()) {
      std::ifstream in(o.file, std::ios::binary);
      data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      size_ = data_.size();
      fromFile_ = true;
    }
  }

  std::uint64_t size() const { return size_; }

  void read(std::uint64_t offset, char* out, std::size_t n) const {
    if (fromFile_) {
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t at = offset + i;
        out[i] = at < data_.size() ? data_[at] : '\0';
      }
      return;
    }
    std::size_t i = 0;
    while (i < n) {
      const std::uint64_t at = offset + i;
      const std::uint64_t word = splitmix(seed_ * 0x100000001b3ULL + at / 8);
      const std::size_t from = at % 8;
      const std::size_t take = std::min<std::size_t>(8 - from, n - i);
      for (std::size_t k = 0; k < take; ++k) out[i + k] = static_cast<char>(word >> (8 * (from + k)));
      i += take;
    }
  }

  std::string sha256() const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    std::vector<char> buffer(4 << 20);
    for (std::uint64_t at = 0; at < size_; at += buffer.size()) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - at));
      read(at, buffer.data(), n);
      EVP_DigestUpdate(ctx, buffer.data(), n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    std::string out;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
      std::snprintf(two, sizeof two, "%02x", digest[i]);
      out += two;
    }
    return out;
  }

 private:
  std::uint64_t seed_;
  std::uint64_t size_;
  std::vector<char> data_;
  bool fromFile_ = false;
};

// "bytes=N-" only: the one form a resuming download sends.
bool rangeStart(const std::string& header, std::uint64_t& start) {
  if (!header.starts_with("bytes=") || !header.ends_with("-")) return false;
  const std::string digits = header.substr(6, header.size() - 7);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  start = std::stoull(digits);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--name") o.name = value;
    else if (name == "--file") o.file = value;
    else if (name == "--size") o.size = std::stoull(value);
    else if (name == "--seed") o.seed = std::stoull(value);
    else if (name == "--host") o.host = value;
    else if (name == "--cert") o.cert = value;
    else if (name == "--key") o.key = value;
    else if (name == "--public-host") o.publicHost = value;
    else if (name == "--id") o.id = value;
    else if (name == "--mode") o.mode = value;
    else if (name == "--faults") o.faults = std::stol(value);
    else if (name == "--drop-after") o.dropAfter = std::stoull(value);
    else if (name == "--trickle-ms") o.trickleMs = std::stoi(value);
    else if (name == "--piece") o.piece = std::max<std::uint64_t>(1, std::stoull(value));
    else if (name == "--location") o.location = value;
    else if (name == "--extra") o.extra = std::stoull(value);
    else if (name == "--log") o.log = value;
  }
  if (o.name.empty() || (o.file.empty() && o.size == 0)) {
    std::fprintf(stderr, "usage: vd-download-server --name NAME (--file PATH | --size BYTES [--seed N]) ...\n");
    return 64;
  }
  const Content content(o);
  const std::string digest = content.sha256();

  const auto server = vd::standin::makeServer("vd-download-server", o.cert, o.key, 16);
  if (!server) return 1;

  std::mutex logMutex;
  std::atomic<long> count{0};
  int port = 0;

  server->Get("/models/" + o.name, [&](const httplib::Request& req, httplib::Response& res) {
    const long n = count++;
    const std::string rangeHeader = req.get_header_value("Range");
    if (!o.log.empty()) {
      std::lock_guard<std::mutex> lock(logMutex);
      std::ofstream(o.log, std::ios::app) << json{{"n", n}, {"range", rangeHeader}}.dump() << "\n";
    }
    // The ranges are answered here, by the mode, not by the library.
    const_cast<httplib::Request&>(req).ranges.clear();
    const std::string mode = (o.faults < 0 || n < o.faults) ? o.mode : "normal";
    const std::uint64_t size = content.size();
    if (mode == "404" || mode == "500") {
      res.status = std::stoi(mode);
      return;
    }
    if (mode == "301" || mode == "302") {
      res.set_redirect(o.location, std::stoi(mode));
      return;
    }
    std::uint64_t start = 0;
    res.status = 200;
    if (std::uint64_t asked = 0; rangeStart(rangeHeader, asked) && mode != "ignore-range") {
      if (asked >= size) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
      }
      start = asked;
      res.status = 206;
      if (mode == "wrong-range") {
        res.set_header("Content-Range", "bytes " + std::to_string(start + 9000) + "-" + std::to_string(size - 1) +
                                            "/" + std::to_string(size));
      } else if (mode != "no-range") {
        res.set_header("Content-Range",
                       "bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
      }
    }
    std::uint64_t sent = size - start;  // what is really sent
    std::uint64_t declared = sent;
    if (mode == "oversize") sent = declared = sent + o.extra;
    if (mode == "claim") declared = sent + o.extra;
    if (mode == "drop") sent = std::min(sent, o.dropAfter);
    const bool trickle = mode == "trickle";
    const std::uint64_t piece = trickle ? o.piece : 256 * 1024;
    const int pause = trickle ? o.trickleMs : 0;
    res.set_content_provider(
        static_cast<std::size_t>(declared), "application/octet-stream",
        [&content, start, sent, piece, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset >= sent) return false;  // cut here: the connection drops
          if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
          thread_local std::vector<char> buffer;
          const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(piece, sent - offset));
          buffer.resize(n);
          content.read(start + offset, buffer.data(), n);
          return sink.write(buffer.data(), n);
        });
  });

  server->Get("/manifest.json", [&](const httplib::Request&, httplib::Response& res) {
    const std::string scheme = o.cert.empty() ? "http" : "https";
    const std::string host = o.publicHost.empty() ? o.host : o.publicHost;
    const json model = {{"id", o.id},
                        {"label", "Test"},
                        {"detail", "A model file made for tests."},
                        {"file", o.name},
                        {"url", scheme + "://" + host + ":" + std::to_string(port) + "/models/" + o.name},
                        {"bytes", content.size()},
                        {"sha256", digest},
                        {"license", "Apache 2.0"},
                        {"ramGB", 1.0},
                        {"minRAMGB", 0}};
    res.set_content(json{{"models", json::array({model})}}.dump(), "application/json");
  });

  return vd::standin::serve(*server, "vd-download-server", o.host, [&](int bound) {
    port = bound;
    std::printf("sha256 %s\n", digest.c_str());
  });
}
