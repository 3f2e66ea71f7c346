// vd-model-server: a stand-in for llama-server in tests. It accepts
// exactly the runtime's command line
//   --host 127.0.0.1 --port N -m FILE --ctx-size N --parallel 1
//   --reasoning off --no-webui
// (anything else: exit 64, the difference on stderr), listens on that
// host and port, answers "/health" 503 while "loading" and 200 when ready,
// and serves "/v1/chat/completions" only with "Authorization: Bearer " +
// LLAMA_API_KEY (else 401). Since its environment must stay the runtime's,
// its behaviour comes from the file given with -m, a JSON object:
//   "probesUntilReady": health probes answered 503 first (0)
//   "exitWhileLoading": exit with this code at the first probe
//   "ignoreSigterm": true to ignore SIGTERM
//   "bindLateMs": wait this long before binding
//   "expectKey": a key to demand instead of LLAMA_API_KEY
//   "reply": {"status": 200, "body": "..."} for every chat request
//   "replies": such replies in turn, the last one again once they run out
//   "labelEcho": true to answer every request with a label whose title is
//                "About " and the first word of the request's clip
//   "holdWhile": a path; each answer waits while that file exists
//   "dump": a folder for launch-PID.json (arguments, environment, open
//           descriptors) and request-PID-N.json (headers, body, and how
//           many requests were being answered when it came, itself included)
// It prints one line to each output stream.
#include <dirent.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using json = nlohmann::json;

void writeJson(const std::string& file, const json& j) {
  std::ofstream(file + ".part") << j.dump(-1, ' ', false, json::error_handler_t::replace);
  std::rename((file + ".part").c_str(), file.c_str());
}

json openDescriptors() {
  json out = json::array();
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return out;
  const int own = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    if (fd == own) continue;
    char target[256] = {};
    const std::string link = "/proc/self/fd/" + std::string(e->d_name);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    out.push_back(json::array({fd, n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string()}));
  }
  ::closedir(d);
  return out;
}

// The first word of the clip in the request's last message.
std::string clipWord(const std::string& body) {
  const json request = json::parse(body, nullptr, false);
  if (!request.is_object() || !request.contains("messages") || request["messages"].empty()) return "";
  const std::string text = request["messages"].back().value("content", std::string());
  const std::string open = "<clip>\n";
  const auto at = text.find(open);
  if (at == std::string::npos) return "";
  const auto from = at + open.size();
  return text.substr(from, text.find_first_of(" \n", from) - from);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::vector<std::string> shape = {"--host", "", "--port", "", "-m", "", "--ctx-size", "",
                                          "--parallel", "1", "--reasoning", "off", "--no-webui"};
  bool ok = args.size() == shape.size();
  for (std::size_t i = 0; ok && i < shape.size(); ++i) {
    if (!shape[i].empty() && args[i] != shape[i]) ok = false;
  }
  if (ok && args[1] != "127.0.0.1") ok = false;
  if (!ok) {
    std::fprintf(stderr, "vd-model-server: unexpected command line:");
    for (const auto& a : args) std::fprintf(stderr, " [%s]", a.c_str());
    std::fprintf(stderr, "\nexpected: --host 127.0.0.1 --port N -m FILE --ctx-size N --parallel 1 "
                         "--reasoning off --no-webui\n");
    return 64;
  }
  const int port = std::atoi(args[3].c_str());
  json script;
  {
    std::ifstream in(args[5]);
    script = json::parse(in, nullptr, false);
  }
  if (!script.is_object()) {
    std::fprintf(stderr, "vd-model-server: the model file is no script\n");
    return 65;
  }
  const std::string dump = script.value("dump", std::string());
  json env = json::array();
  for (char** e = environ; *e; ++e) env.push_back(*e);
  if (!dump.empty()) {
    writeJson(dump + "/launch-" + std::to_string(::getpid()) + ".json",
              {{"args", args}, {"environment", env}, {"descriptors", openDescriptors()}});
  }
  std::printf("vd-model-server: standard output\n");
  std::fflush(stdout);
  std::fprintf(stderr, "vd-model-server: standard error\n");

  if (script.value("ignoreSigterm", false)) ::signal(SIGTERM, SIG_IGN);
  const char* envKey = std::getenv("LLAMA_API_KEY");
  const std::string key = script.value("expectKey", std::string(envKey ? envKey : ""));
  const int untilReady = script.value("probesUntilReady", 0);
  const bool exits = script.contains("exitWhileLoading");
  const int exitCode = script.value("exitWhileLoading", 0);
  const json reply = script.value("reply", json{{"status", 200}, {"body", "{}"}});
  const json replies = script.value("replies", json::array());
  const bool labelEcho = script.value("labelEcho", false);
  const std::string holdWhile = script.value("holdWhile", std::string());

  httplib::Server server;
  std::atomic<int> probes{0};
  std::atomic<int> requests{0};
  std::atomic<std::size_t> answered{0};
  std::atomic<int> inFlight{0};
  server.Get("/health", [&](const httplib::Request&, httplib::Response& res) {
    if (exits) ::_exit(exitCode);
    res.status = probes++ < untilReady ? 503 : 200;
    res.set_content(res.status == 200 ? R"({"status":"ok"})" : R"({"status":"loading model"})", "application/json");
  });
  server.Post("/v1/chat/completions", [&](const httplib::Request& req, httplib::Response& res) {
    const int concurrent = ++inFlight;
    struct Leaving {
      std::atomic<int>& n;
      ~Leaving() { --n; }
    } leaving{inFlight};
    if (!dump.empty()) {
      json headers = json::array();
      for (const auto& [n, v] : req.headers) {
        if (n == "REMOTE_ADDR" || n == "REMOTE_PORT" || n == "LOCAL_ADDR" || n == "LOCAL_PORT") continue;
        headers.push_back(json::array({n, v}));
      }
      writeJson(dump + "/request-" + std::to_string(::getpid()) + "-" + std::to_string(requests++) + ".json",
                {{"headers", headers}, {"body", req.body}, {"concurrent", concurrent}});
    }
    while (!holdWhile.empty() && ::access(holdWhile.c_str(), F_OK) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (req.get_header_value("Authorization") != "Bearer " + key) {
      res.status = 401;
      res.set_content(R"({"error":"invalid api key"})", "application/json");
      return;
    }
    const std::size_t turn = answered++;
    if (labelEcho) {
      const json label = {{"title", "About " + clipWord(req.body)}, {"tags", json::array({"echo"})}};
      const json message = {{"role", "assistant"}, {"content", label.dump()}};
      res.set_content(json{{"choices", {{{"message", message}, {"finish_reason", "stop"}}}}}.dump(), "application/json");
      return;
    }
    const json& r = replies.empty() ? reply : replies[std::min(turn, replies.size() - 1)];
    res.status = r.value("status", 200);
    res.set_content(r.value("body", std::string("{}")), "application/json");
  });

  if (int late = script.value("bindLateMs", 0); late > 0) std::this_thread::sleep_for(std::chrono::milliseconds(late));
  if (!server.bind_to_port("127.0.0.1", port)) {
    std::fprintf(stderr, "vd-model-server: port %d is taken\n", port);
    // Stays up without listening, as a server still loading would.
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 1;
  }
  server.listen_after_bind();
  return 0;
}
