// vd-chat-server: a stand-in for the chat APIs in tests. It listens on
// 127.0.0.1 (or the loopback address given) at a port of its own choosing (printed as "port N"), plain or
// with the TLS certificate given, answers POSTs to paths ending in
// "/chat/completions" or "/messages" from a script, and dumps every request
// it receives (any path) into a folder.
//
//   vd-chat-server --script FILE --dump DIR [--cert PEM --key PEM] [--host ADDRESS]
//
// The script is JSON: {"replies": [reply, ...]}; the n-th request gets the
// n-th reply, the last one repeating. A reply has
//   "status" (200), "headers" {name: value}, "body" (text; "{{user}}" is
//   replaced by the JSON-escaped content of the request's last message),
//   "delayMs" before answering, "holdMs" to hold the answer that long
//   without a byte, "trickleMs" to send the body in eight pieces with that
//   pause before each, "closeMidBody" to send half the body and drop the
//   connection, "oversize" bytes of filler sent as the body.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "../stand-in/StandInServer.h"

namespace {

using json = nlohmann::json;

struct Options {
  std::string script, dump, cert, key, host = "127.0.0.1";
};

std::string lastMessage(const std::string& body) {
  const json request = json::parse(body, nullptr, false);
  if (!request.is_object() || !request.contains("messages") || !request["messages"].is_array() ||
      request["messages"].empty()) {
    return {};
  }
  const json& last = request["messages"].back();
  if (!last.is_object() || !last.contains("content") || !last["content"].is_string()) return {};
  const std::string quoted = json(last["content"].get<std::string>()).dump();
  return quoted.substr(1, quoted.size() - 2);
}

std::string substituted(std::string body, const std::string& user) {
  const std::string mark = "{{user}}";
  for (std::size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at + user.size())) {
    body.replace(at, mark.size(), user);
  }
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--script") o.script = argv[i + 1];
    else if (name == "--dump") o.dump = argv[i + 1];
    else if (name == "--cert") o.cert = argv[i + 1];
    else if (name == "--key") o.key = argv[i + 1];
    else if (name == "--host") o.host = argv[i + 1];
  }
  if (o.script.empty() || o.dump.empty()) {
    std::fprintf(stderr, "usage: vd-chat-server --script FILE --dump DIR [--cert PEM --key PEM]\n");
    return 64;
  }
  std::ifstream in(o.script);
  const json script = json::parse(in, nullptr, false);
  if (!script.is_object() || !script.contains("replies") || !script["replies"].is_array() ||
      script["replies"].empty()) {
    std::fprintf(stderr, "vd-chat-server: the script needs a non-empty \"replies\" array\n");
    return 64;
  }
  const json replies = script["replies"];

  const auto server = vd::standin::makeServer("vd-chat-server", o.cert, o.key, 32);
  if (!server) return 1;

  std::mutex mutex;
  std::size_t count = 0;
  // Every request is written down before it is answered, so a test that
  // saw the answer finds its dump.
  auto record = [&](const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mutex);
    json headers = json::array();
    for (const auto& [name, value] : req.headers) {
      // The server's own bookkeeping, not a header that was sent.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
      headers.push_back(json::array({name, value}));
    }
    const json dumped = {{"method", req.method}, {"path", req.path}, {"headers", headers}, {"body", req.body}};
    const std::size_t n = count++;
    const std::string file = o.dump + "/request-" + std::to_string(n) + ".json";
    std::ofstream(file + ".part") << dumped.dump(-1, ' ', false, json::error_handler_t::replace);
    std::rename((file + ".part").c_str(), file.c_str());
    return n;
  };

  auto answer = [&](const httplib::Request& req, httplib::Response& res) {
    const std::size_t n = record(req);
    const bool chat = req.path.ends_with("/chat/completions") || req.path.ends_with("/messages");
    if (!chat || req.method != "POST") {
      res.status = 404;
      return;
    }
    const json& r = replies[std::min(n, replies.size() - 1)];
    const int status = r.value("status", 200);
    const std::string body = substituted(r.value("body", std::string()), lastMessage(req.body));
    if (int delay = r.value("delayMs", 0); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (int hold = r.value("holdMs", 0); hold > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
    res.status = status;
    if (r.contains("headers")) {
      for (const auto& [name, value] : r["headers"].items()) res.set_header(name.c_str(), value.get<std::string>());
    }
    const int trickle = r.value("trickleMs", 0);
    const bool closeMid = r.value("closeMidBody", false);
    const std::size_t oversize = r.value("oversize", std::size_t{0});
    if (trickle > 0) {
      // At most eight pauses, so a test of a slow but moving reply stays
      // short.
      const std::size_t piece = std::max<std::size_t>(1, (body.size() + 7) / 8);
      res.set_content_provider(body.size(), "application/json",
                               [body, trickle, piece](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(trickle));
                                 sink.write(body.data() + offset, std::min(piece, body.size() - offset));
                                 return true;
                               });
    } else if (closeMid) {
      res.set_content_provider(body.size(), "application/json",
                               [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset >= body.size() / 2) return false;
                                 sink.write(body.data(), body.size() / 2);
                                 return true;
                               });
    } else if (oversize > 0) {
      res.set_content_provider(oversize, "application/json",
                               [oversize](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 static const std::string chunk(64 * 1024, ' ');
                                 sink.write(chunk.data(), std::min(chunk.size(), oversize - offset));
                                 return true;
                               });
    } else if (!body.empty()) {
      res.set_content(body, "application/json");
    }
  };
  server->Post(R"(.*)", answer);
  server->Get(R"(.*)", answer);
  server->Put(R"(.*)", answer);

  return vd::standin::serve(*server, "vd-chat-server", o.host);
}
