// The command-line server over a real socket and the real encrypted
// history: the requests end to end, the request's framing, and clients
// that misbehave.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "CliRig.h"
#include "core/cli/CliSocket.h"

namespace vd::test {
namespace {

using json = nlohmann::json;
namespace D = CliDispatcher;

int connectTo(const std::filesystem::path& path) {
  const auto addr = CliSocket::address(path);
  if (!addr) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Everything the server sends until it closes; "timeout" when it neither
// answers nor closes within `ms`.
std::string readToEnd(int fd, int ms = 10'000) {
  std::string out;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return "timeout";
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

json request(CliRig& rig, const json& r) {
  const auto reply = whileServing([&] { return CliSocket::exchange(rig.socket(), r.dump() + "\n"); });
  EXPECT_TRUE(reply) << r;
  return reply ? json::parse(*reply) : json();
}

TEST(CliServer, AnswersEveryCommandOverTheSocket) {
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  struct stat st{};
  ASSERT_EQ(::stat(rig.socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string text = "Grüße 😀";
  const json added = request(rig, {{"cmd", "add"}, {"text", text}});
  ASSERT_TRUE(added.contains("id")) << added;
  const auto id = added["id"].get<std::int64_t>();
  EXPECT_GT(id, 0);
  EXPECT_EQ(rig.model->clips().front().text, text) << "the list was reloaded";
  EXPECT_EQ(rig.db->clip(id)->sourceName, "Command line");

  const json listed = request(rig, {{"cmd", "list"}});
  EXPECT_EQ(listed, (json{{"items", {{{"id", id}, {"kind", "text"}, {"age", "now"}, {"preview", text}}}}}));

  // The bytes of the text come back exactly.
  const auto raw = whileServing(
      [&] { return CliSocket::exchange(rig.socket(), "{\"cmd\":\"get\",\"id\":" + std::to_string(id) + "}\n"); });
  ASSERT_TRUE(raw);
  EXPECT_EQ(json::parse(*raw)["text"].get<std::string>(), text);

  const auto countBefore = rig.db->count();
  EXPECT_EQ(request(rig, {{"cmd", "copy"}, {"id", id}}), (json{{"ok", true}}));
  EXPECT_EQ(rig.pasteboard.string("public.utf8-plain-text"), text);
  EXPECT_EQ(rig.db->count(), countBefore) << "a copy makes no clip";

  EXPECT_EQ(request(rig, {{"cmd", "open"}}), (json{{"ok", true}}));
  EXPECT_EQ(rig.opened, 1);
  EXPECT_EQ(request(rig, {{"cmd", "status"}}), (json{{"ok", true}, {"clips", 1}, {"paused", false}}));

  rig.settings.setCliEnabled(false);
  EXPECT_EQ(request(rig, {{"cmd", "status"}}), (json{{"error", D::switchedOff}}));
}

TEST(CliServer, CodesAndSecretsFromTheToolFollowTheCapture) {
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  EXPECT_EQ(request(rig, {{"cmd", "add"}, {"text", "482913"}}), (json{{"id", -1}}));
  EXPECT_EQ(rig.db->count(), 0) << "a one-time code never reaches the disk";
  ASSERT_EQ(rig.model->codes().size(), 1u);

  const std::string key = "AK" + std::string("IA") + "Q7ZL2M4XN8R5T3VW";
  EXPECT_EQ(request(rig, {{"cmd", "add"}, {"text", key}}), (json{{"error", D::secretNotSaved}}));
  EXPECT_EQ(rig.db->count(), 0);
  EXPECT_NE(std::find(rig.logLines.begin(), rig.logLines.end(), "secret not saved (AWS access key)"),
            rig.logLines.end());

  rig.settings.setDontSaveSecrets(false);
  const json r = request(rig, {{"cmd", "add"}, {"text", key}});
  ASSERT_TRUE(r.contains("id")) << r;
  const auto stored = rig.db->clip(r["id"].get<std::int64_t>());
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->secret);
  ASSERT_TRUE(stored->expires);
  EXPECT_DOUBLE_EQ(*stored->expires, rig.clock.now() + 24 * 3600.0);
  EXPECT_EQ(request(rig, {{"cmd", "get"}, {"id", stored->id}}), (json{{"error", D::noSuchClip}}));
  EXPECT_EQ(request(rig, {{"cmd", "list"}}), (json{{"items", json::array()}}));
}

TEST(CliServer, RequestFraming) {
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  rig.db->insert(ClipRecord{.kind = ClipKind::text, .created = rig.clock.now(), .text = "x"}, false);

  struct Case {
    std::string name;
    std::vector<std::string> pieces;
    bool shutDown;  // the client ends its sending side after the pieces
    std::string expected;
  };
  const std::string status = "{\"clips\":1,\"ok\":true,\"paused\":false}\n";
  const std::vector<Case> cases = {
      {"one piece", {"{\"cmd\":\"status\"}\n"}, false, status},
      {"split", {"{\"cm", "d\":\"sta", "tus\"}", "\n"}, false, status},
      {"no final line feed", {"{\"cmd\":\"status\"}"}, true, status},
      {"line feed inside", {"{\"cmd\":\n\"status\"}\n"}, false, status},
      {"empty connection", {}, true, D::error(D::badRequest)},
  };
  for (const Case& c : cases) {
    const std::string reply = whileServing([&] {
      const int fd = connectTo(rig.socket());
      for (const std::string& piece : c.pieces) {
        ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (c.shutDown) ::shutdown(fd, SHUT_WR);
      std::string out = readToEnd(fd);
      ::close(fd);
      return out;
    });
    EXPECT_EQ(reply, c.expected) << c.name;
  }
  rig.settings.setCliEnabled(false);
  const std::string off = whileServing([&] {
    const int fd = connectTo(rig.socket());
    ::shutdown(fd, SHUT_WR);
    std::string out = readToEnd(fd);
    ::close(fd);
    return out;
  });
  EXPECT_EQ(off, D::error(D::switchedOff));
}

TEST(CliServer, RefusesASocketPathThatDoesNotFit) {
  CliRig rig;
  const std::filesystem::path deep = rig.dir / std::string(120, 'd') / "cli.sock";
  CLIServer server(deep, [](std::string_view) { return std::string("{}\n"); },
                   [&](const std::string& l) { rig.logLines.push_back(l); });
  EXPECT_FALSE(server.start());
  EXPECT_FALSE(server.running());
  EXPECT_EQ(rig.logLines, std::vector<std::string>{"cli socket failed"});
  EXPECT_FALSE(CliSocket::address(deep));
  // The longest path that fits still works.
  std::filesystem::path fits = rig.dir.path();
  fits /= std::string(107 - fits.native().size() - 1, 'f');
  EXPECT_EQ(fits.native().size(), 107u);
  CLIServer longest(fits, [](std::string_view) { return std::string("{}\n"); }, {});
  EXPECT_TRUE(longest.start());
  EXPECT_EQ(whileServing([&] { return CliSocket::exchange(fits, "{}\n"); }), "{}\n");
}

TEST(CliServer, StopRemovesTheSocketAndAStartReplacesAStaleOne) {
  CliRig rig;
  { std::ofstream(rig.socket()) << "left over"; }
  ASSERT_TRUE(rig.server->start());
  EXPECT_TRUE(whileServing([&] { return CliSocket::exchange(rig.socket(), "{\"cmd\":\"status\"}\n"); }));
  rig.server->stop();
  EXPECT_FALSE(std::filesystem::exists(rig.socket()));
  bool connected = true;
  EXPECT_FALSE(CliSocket::exchange(rig.socket(), "{}\n", 1000, &connected));
  EXPECT_FALSE(connected);
  ASSERT_TRUE(rig.server->start());
  EXPECT_TRUE(whileServing([&] { return CliSocket::exchange(rig.socket(), "{\"cmd\":\"status\"}\n"); }));
}

TEST(CliServer, ARequestTooLargeIsRefusedAndTheServerGoesOn) {
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  const std::string reply = whileServing([&] {
    const int fd = connectTo(rig.socket());
    // 100 MB, sent until the server stops taking it.
    const std::string chunk(1 << 20, 'a');
    ::send(fd, "{\"cmd\":\"add\",\"text\":\"", 21, MSG_NOSIGNAL);
    for (int i = 0; i < 100; ++i)
      if (!CliSocket::sendAll(fd, chunk, 2000)) break;
    std::string out = readToEnd(fd);
    ::close(fd);
    return out;
  });
  EXPECT_EQ(reply, D::error(D::tooLarge));
  EXPECT_EQ(rig.db->count(), 0);
  EXPECT_EQ(request(rig, {{"cmd", "status"}})["ok"], true);
}

TEST(CliServer, AStalledClientHoldsNobodyAndIsDropped) {
  CLIServer::Limits limits;
  limits.stallMilliseconds = 300;
  CliRig rig(limits);
  ASSERT_TRUE(rig.server->start());
  const int stalled = connectTo(rig.socket());
  ::send(stalled, "{\"cmd\":", 7, MSG_NOSIGNAL);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(request(rig, {{"cmd", "status"}})["ok"], true);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250))
      << "served while the other client still holds its connection";
  EXPECT_EQ(whileServing([&] { return readToEnd(stalled); }), "") << "dropped without a reply";
  ::close(stalled);
}

TEST(CliServer, AHundredClientsAtOnce) {
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  const int answered = whileServing([&] {
    std::vector<std::thread> clients;
    std::atomic<int> ok{0};
    for (int i = 0; i < 100; ++i)
      clients.emplace_back([&, i] {
        const auto r = CliSocket::exchange(
            rig.socket(), json({{"cmd", "add"}, {"text", "clip " + std::to_string(i)}}).dump() + "\n", 20'000);
        if (r && json::parse(*r).contains("id")) ++ok;
      });
    for (auto& t : clients) t.join();
    return ok.load();
  });
  EXPECT_EQ(answered, 100);
  EXPECT_EQ(rig.db->count(), 100);
}

TEST(CliServer, AClientGoneBeforeItsReplyCostsNothing) {
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  rig.db->insert(ClipRecord{.kind = ClipKind::text, .created = rig.clock.now(), .text = std::string(4 << 20, 'z')},
                 false);
  whileServing([&] {
    for (int i = 0; i < 5; ++i) {
      const int fd = connectTo(rig.socket());
      const std::string r = "{\"cmd\":\"get\",\"id\":1}\n";
      ::send(fd, r.data(), r.size(), MSG_NOSIGNAL);
      ::close(fd);
    }
    return 0;
  });
  // A large reply read whole: the server's writes go on past one call.
  const auto big = whileServing([&] { return CliSocket::exchange(rig.socket(), "{\"cmd\":\"get\",\"id\":1}\n"); });
  ASSERT_TRUE(big);
  EXPECT_EQ(json::parse(*big)["text"].get<std::string>().size(), std::size_t(4) << 20);
}

TEST(CliServer, RunningOutOfDescriptorsPausesAcceptingAndNoMore) {
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  const int fd = connectTo(rig.socket());
  ASSERT_GE(fd, 0);
  const std::string r = "{\"cmd\":\"status\"}\n";
  ::send(fd, r.data(), r.size(), MSG_NOSIGNAL);
  // No descriptor left for the server to accept into, for a while.
  rlimit before{};
  ::getrlimit(RLIMIT_NOFILE, &before);
  rlimit none = before;
  none.rlim_cur = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++none.rlim_cur;
  }
  none.rlim_cur -= 1;  // the iterator's own descriptor is closed again
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  const std::string reply = whileServing([&] { return readToEnd(fd); });
  ::close(fd);
  EXPECT_EQ(reply, "{\"clips\":0,\"ok\":true,\"paused\":false}\n");
  EXPECT_EQ(request(rig, {{"cmd", "status"}})["ok"], true);
}

TEST(CliServer, AnotherUsersClientGetsNoReply) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  const std::string tool = std::string(VD_BINARY_DIR) + "/tools/vandrel-cli";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "no " << tool;
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  // Opened so that only the peer check stands in the way.
  ::chmod(rig.dir.path().c_str(), 0755);
  ::chmod(rig.socket().c_str(), 0666);
  const std::string as = "setpriv --reuid 65534 --regid 65534 --clear-groups " + tool + " --socket " +
                         rig.socket().string() + " status >" + (rig.dir / "out").string() + " 2>&1";
  const int status = whileServing([&] { return std::system(as.c_str()); });
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // Served as ever for its own user.
  EXPECT_EQ(request(rig, {{"cmd", "status"}})["ok"], true);
}

}  // namespace
}  // namespace vd::test
