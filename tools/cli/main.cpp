// vandrel-cli: reads and feeds the history of the running Vandrel through
// its command-line socket. One request per call.
//
//   vandrel-cli [--json] [--socket PATH] COMMAND
//     status | open | list [--kind K] [-n N] [QUERY] | get ID | copy ID | add [TEXT | -]
//
// Exit status: 0 done, 1 Vandrel answered with an error, 2 usage, 3 no
// Vandrel to talk to.

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/cli/CliSocket.h"
#include "core/text/UnicodeText.h"

namespace {

using json = nlohmann::json;

constexpr int exitError = 1;
constexpr int exitUsage = 2;
constexpr int exitNotRunning = 3;
// The server answers at once; this only bounds a server that hangs.
constexpr int stallMs = 10'000;

constexpr const char* usageText =
    "usage: vandrel-cli [--json] [--socket PATH] COMMAND\n"
    "  status                       clips in the history, and whether saving is paused\n"
    "  open                         open the panel\n"
    "  list [--kind K] [-n N] [Q]   the newest clips, or those matching Q\n"
    "                               (K: text, link, image, file, code, json, color; N up to 100)\n"
    "  get ID                       write a clip's text\n"
    "  copy ID                      put a clip on the clipboard\n"
    "  add [TEXT | -]               add a clip (- or no TEXT: read standard input)\n";

int usage(const std::string& why = "") {
  if (!why.empty()) std::cerr << "vandrel-cli: " << why << "\n";
  std::cerr << usageText;
  return exitUsage;
}

std::optional<std::int64_t> wholeNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return v;
}

std::string readStdin() {
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

std::string padded(std::string s, std::size_t width) {
  // Widths count code points, close enough for kinds and ages.
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  if (n < width) s.append(width - n, ' ');
  return s;
}

void printList(const json& items) {
  std::size_t idWidth = 2;
  for (const json& item : items) idWidth = std::max(idWidth, item.value("id", json(0)).dump().size());
  std::string header = std::string(idWidth - 2, ' ') + "ID  " + padded("KIND", 9) + "  " + padded("AGE", 4) + "  PREVIEW";
  std::cout << header << "\n";
  for (const json& item : items) {
    const std::string id = item.value("id", json(0)).dump();
    std::cout << std::string(idWidth - id.size(), ' ') << id << "  " << padded(item.value("kind", ""), 9) << "  "
              << padded(item.value("age", ""), 4) << "  " << item.value("preview", "") << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool raw = false;
  std::filesystem::path socket = vd::CliSocket::defaultPath();
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") {
      raw = true;
    } else if (args[i] == "--socket") {
      if (i + 1 >= args.size()) return usage("--socket needs a path");
      socket = args[++i];
    } else if (args[i] == "-h" || args[i] == "--help") {
      std::cout << usageText;
      return 0;
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.empty()) return usage();

  const std::string cmd = rest[0];
  json request = {{"cmd", cmd}};
  if (cmd == "status" || cmd == "open") {
    if (rest.size() != 1) return usage(cmd + " takes no arguments");
  } else if (cmd == "list") {
    std::optional<std::string> query;
    for (std::size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] == "--kind" || rest[i] == "-n") {
        if (i + 1 >= rest.size()) return usage(rest[i] + " needs a value");
        if (rest[i] == "--kind") {
          request["kind"] = rest[++i];
        } else {
          const auto n = wholeNumber(rest[++i]);
          if (!n) return usage("-n needs a whole number");
          request["n"] = *n;
        }
      } else if (!query) {
        query = rest[i];
      } else {
        return usage("list takes one query; quote it");
      }
    }
    if (query) request["q"] = *query;
  } else if (cmd == "get" || cmd == "copy") {
    if (rest.size() != 2) return usage(cmd + " needs one clip id");
    const auto id = wholeNumber(rest[1]);
    if (!id) return usage("a clip id is a whole number");
    request["id"] = *id;
  } else if (cmd == "add") {
    if (rest.size() > 2) return usage("add takes one text; quote it");
    const std::string text = rest.size() == 1 || rest[1] == "-" ? readStdin() : rest[1];
    if (!vd::UnicodeText::isValidUtf8(text)) return usage("the text is not valid UTF-8");
    request["text"] = text;
  } else {
    return usage("unknown command " + cmd);
  }

  const auto reply = vd::CliSocket::exchange(socket, request.dump() + "\n", stallMs);
  if (!reply) {
    std::cerr << "Vandrel is not running (no socket at " << socket.string() << ").\n";
    return exitNotRunning;
  }
  json answer = json::parse(*reply, nullptr, false);
  if (!answer.is_object()) {
    std::cerr << "vandrel-cli: Vandrel sent an answer that is not JSON.\n";
    return exitError;
  }
  if (raw) std::cout << *reply;
  if (auto e = answer.find("error"); e != answer.end()) {
    if (!raw) std::cerr << (e->is_string() ? e->get<std::string>() : e->dump()) << "\n";
    return exitError;
  }
  if (raw) return 0;

  if (cmd == "status") {
    const auto clips = answer.value("clips", json(0)).get<std::int64_t>();
    std::cout << clips << (clips == 1 ? " clip, " : " clips, ")
              << (answer.value("paused", false) ? "paused" : "saving on") << "\n";
  } else if (cmd == "list") {
    printList(answer.value("items", json::array()));
  } else if (cmd == "get") {
    const std::string text = answer.value("text", "");
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else if (cmd == "add") {
    std::cout << answer.value("id", json(0)).dump() << "\n";
  }
  return 0;
}
