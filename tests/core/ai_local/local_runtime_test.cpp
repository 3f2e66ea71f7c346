// The local model server runtime over vd-model-server, a stand-in that
// speaks llama-server's command line and HTTP: every case forks it.
#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <regex>
#include <set>

#include "LocalRig.h"
#include "core/ai/AIError.h"
#include "core/ai/LocalBackend.h"

using namespace vd;
using namespace vd::test;
using json = nlohmann::json;
using Kind = LocalRuntimeError::Kind;

namespace {

LocalRuntimeError startFailure(LocalRuntime& r) {
  try {
    r.ensureRunning();
  } catch (const LocalRuntimeError& e) {
    return e;
  }
  ADD_FAILURE() << "the start succeeded";
  return LocalRuntimeError::startFailed("");
}

class Runtime : public LocalRig {};

}  // namespace

TEST_F(Runtime, LaunchesWithExactlyItsArgumentsEnvironmentAndDescriptors) {
  setenv("VD_TEST_CANARY", "must not reach the server", 1);
  setenv("TMPDIR", "/tmp", 1);
  auto cfg = config(model({}, "my model -x.gguf"));
  cfg.extraEnvironment = {{"PATH", "/usr/bin:/bin"}, {"EXTRA", "1"}};
  LocalRuntime r(cfg, {manual_});
  const auto first = r.ensureRunning();
  const pid_t pid = *r.processID();
  EXPECT_EQ(r.startCount(), 1);
  EXPECT_TRUE(std::regex_match(first.key, std::regex("[0-9a-f]{48}")));
  EXPECT_EQ(readFile(*cfg.pidFile), std::to_string(pid));
  struct stat st {};
  ASSERT_EQ(::stat(cfg.pidFile->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const auto launches = dumps("launch-");
  ASSERT_EQ(launches.size(), 1u);
  const std::vector<std::string> args = launches[0]["args"];
  EXPECT_EQ(args, (std::vector<std::string>{"--host", "127.0.0.1", "--port", std::to_string(first.port), "-m",
                                            cfg.modelPath.string(), "--ctx-size", "6144", "--parallel", "1",
                                            "--reasoning", "off", "--no-webui"}));
  std::map<std::string, std::string> env;
  for (const std::string e : launches[0]["environment"]) env[e.substr(0, e.find('='))] = e.substr(e.find('=') + 1);
  std::set<std::string> names;
  for (const auto& [n, v] : env) names.insert(n);
  EXPECT_EQ(names, (std::set<std::string>{"LLAMA_API_KEY", "PATH", "HOME", "TMPDIR", "EXTRA"}));
  EXPECT_EQ(env["LLAMA_API_KEY"], first.key);
  EXPECT_EQ(env["PATH"], "/usr/bin:/bin") << "an extra variable wins";
  std::set<int> fds;
  for (const auto& d : launches[0]["descriptors"]) fds.insert(d[0].get<int>());
  EXPECT_EQ(fds, (std::set<int>{0, 1, 2})) << launches[0]["descriptors"].dump();

  r.stopAndWait();
  EXPECT_TRUE(processGone(pid));
  EXPECT_FALSE(std::filesystem::exists(*cfg.pidFile));
  const auto second = r.ensureRunning();
  EXPECT_NE(second.key, first.key);
  EXPECT_EQ(r.startCount(), 2);
  r.stopAndWait();
  unsetenv("VD_TEST_CANARY");
}

TEST_F(Runtime, RequestsArrivingTogetherShareOneLaunch) {
  LocalRuntime r(config(model({{"probesUntilReady", 3}})), {manual_});
  auto a = std::async(std::launch::async, [&] { return r.withServer([](int p, std::string k) { return std::make_pair(p, k); }); });
  auto b = std::async(std::launch::async, [&] { return r.withServer([](int p, std::string k) { return std::make_pair(p, k); }); });
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(r.startCount(), 1);
  r.stopAndWait();
}

TEST_F(Runtime, StartFailures) {
  struct Case {
    std::string name;
    json script;
    double startupTimeout;
    LocalRuntimeError error;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {"exit 1 while loading", {{"exitWhileLoading", 1}}, 120, LocalRuntimeError::exitedEarly(1),
       "The model program stopped while starting (exit code 1)."},
      {"never ready in time", {{"probesUntilReady", 1000000}}, 0, LocalRuntimeError::startTimeout(),
       "The model took too long to load and was stopped."},
      {"never ready", {{"probesUntilReady", 1000000}}, 2, LocalRuntimeError::startTimeout(),
       "The model took too long to load and was stopped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cfg = config(model(c.script));
    cfg.startupTimeout = c.startupTimeout;
    std::vector<bool> told;
    std::mutex m;
    cfg.onStarting = [&](bool s) {
      std::lock_guard<std::mutex> lock(m);
      told.push_back(s);
    };
    LocalRuntime r(cfg, {manual_});
    const LocalRuntimeError e = startFailure(r);
    EXPECT_EQ(e, c.error);
    EXPECT_EQ(e.sentence(), c.sentence);
    EXPECT_EQ(r.processID(), std::nullopt);
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(*cfg.pidFile); }));
    for (const auto& l : dumps("launch-")) (void)l;
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
  }
  // A start that waited 503 five times is ready at the sixth probe.
  LocalRuntime slow(config(model({{"probesUntilReady", 5}})), {manual_});
  EXPECT_NO_THROW(slow.ensureRunning());
  slow.stopAndWait();
}

TEST_F(Runtime, ProgramsThatAreNoServer) {
  auto cfg = config(model({}));
  const std::filesystem::path plain = dir_ / "not-executable";
  std::ofstream(plain) << "#!/bin/sh\n";
  for (const std::filesystem::path exe : {dir_, plain, dir_ / "nothing-here", std::filesystem::path("relative")}) {
    cfg.executable = exe;
    LocalRuntime r(cfg, {manual_});
    EXPECT_EQ(startFailure(r), LocalRuntimeError::missingRuntime()) << exe;
  }
  cfg.executable = "/bin/true";
  LocalRuntime quits(cfg, {manual_});
  EXPECT_EQ(startFailure(quits), LocalRuntimeError::exitedEarly(0));

  auto missing = config(dir_ / "no-such-model.gguf");
  LocalRuntime noModel(missing, {manual_});
  const auto e = startFailure(noModel);
  EXPECT_EQ(e, LocalRuntimeError::missingModel());
  EXPECT_EQ(e.sentence(), "The model file isn't on this computer. Download it in Settings > AI.");
  EXPECT_EQ(LocalRuntimeError::missingRuntime().sentence(),
            "llama-server wasn't found. Install it or set its path in Settings > AI.");

  LocalRuntime noRandom(config(model({})), {manual_, [](unsigned char*, std::size_t) { return false; }});
  EXPECT_EQ(startFailure(noRandom), LocalRuntimeError::startFailed("no secure random source"));
}

TEST_F(Runtime, ASecondLaunchEmptiesTheLog) {
  auto cfg = config(model({}));
  cfg.logFile = dir_ / "server.log";
  std::ofstream(*cfg.logFile) << "left from before\n";
  LocalRuntime r(cfg, {manual_});
  r.ensureRunning();
  r.stopAndWait();
  r.ensureRunning();
  const std::string both = "vd-model-server: standard output\nvd-model-server: standard error\n";
  EXPECT_TRUE(eventually([&] { return readFile(*cfg.logFile).size() >= both.size(); }));
  std::string log = readFile(*cfg.logFile);
  EXPECT_NE(log.find("vd-model-server: standard output\n"), std::string::npos) << log;
  EXPECT_NE(log.find("vd-model-server: standard error\n"), std::string::npos) << log;
  EXPECT_EQ(log.size(), both.size()) << log;
  r.stopAndWait();
}

TEST_F(Runtime, StopBeforeAnyStartOnlyDeletesThePidFileAndStopDuringAStartEndsIt) {
  auto cfg = config(model({{"probesUntilReady", 1000000}}));
  cfg.startupTimeout = 60;
  std::ofstream(*cfg.pidFile) << "4242";
  LocalRuntime r(cfg);
  r.stop();
  EXPECT_FALSE(std::filesystem::exists(*cfg.pidFile));
  EXPECT_EQ(r.startCount(), 0);

  auto start = std::async(std::launch::async, [&] { return startFailure(r); });
  ASSERT_TRUE(eventually([&] { return r.startCount() == 1; }));
  r.stop();
  ASSERT_EQ(start.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(start.get().kind(), Kind::exitedEarly);
}

TEST_F(Runtime, IdleStopOnTheManualClock) {
  auto cfg = config(model({}));
  LocalRuntime r(cfg, {manual_});
  r.withServer([](int, const std::string&) { return 0; });
  const pid_t pid = *r.processID();
  manual_->advance(100);
  // A request while the idle stop is pending cancels and re-arms it.
  r.withServer([](int, const std::string&) { return 0; });
  manual_->advance(100);
  EXPECT_TRUE(r.isRunning());
  manual_->advance(20);
  EXPECT_FALSE(r.isRunning());
  EXPECT_TRUE(eventually([&] { return processGone(pid) && !std::filesystem::exists(*cfg.pidFile); }));

  // A failed request counts as a request too.
  EXPECT_THROW(r.withServer([](int, const std::string&) -> int { throw std::runtime_error("body failed"); }),
               std::runtime_error);
  EXPECT_EQ(r.startCount(), 2);
  const pid_t second = *r.processID();
  manual_->advance(119.9);
  EXPECT_TRUE(r.isRunning());
  manual_->advance(0.2);
  EXPECT_TRUE(eventually([&] { return processGone(second); }));
  EXPECT_EQ(manual_->pending(), 0u);
}

TEST_F(Runtime, AServerIgnoringSigtermIsKilledAboutThreeSecondsAfterStop) {
  LocalRuntime r(config(model({{"ignoreSigterm", true}})), {manual_});
  r.ensureRunning();
  const pid_t pid = *r.processID();
  const auto start = std::chrono::steady_clock::now();
  r.stop();
  EXPECT_FALSE(r.isRunning()) << "stopped at once as far as the runtime goes";
  ASSERT_TRUE(eventually([&] { return processGone(pid); }, std::chrono::milliseconds(15000)));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GT(took, std::chrono::milliseconds(2500));
  EXPECT_LT(took, std::chrono::milliseconds(8000));
  EXPECT_TRUE(eventually([&] { return ::waitpid(pid, nullptr, WNOHANG) < 0; })) << "reaped, no zombie";
}

// Between the port's probe and the server's bind another program listens
// there and answers the health probe: the start must not trust it.
TEST_F(Runtime, AListenerOfAnotherProgramOnThePortIsNeverSentTheKey) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 16), 0);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  const int port = ntohs(a.sin_port);
  std::atomic<bool> done{false};
  std::mutex seenMutex;
  std::string seen;
  std::thread listener([&] {
    while (!done) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(fd, nullptr, nullptr);
      char buf[8192];
      const ssize_t got = ::read(c, buf, sizeof buf);
      {
        std::lock_guard<std::mutex> lock(seenMutex);
        if (got > 0) seen.append(buf, static_cast<std::size_t>(got));
      }
      const char ok[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      (void)!::write(c, ok, sizeof ok - 1);
      ::close(c);
    }
  });
  LocalRuntime r(config(model({{"bindLateMs", 200}})), {manual_, {}, [port] { return port; }});
  const auto e = startFailure(r);
  EXPECT_EQ(e, LocalRuntimeError::startFailed("another program answered on its port"));
  EXPECT_EQ(e.sentence(), "The model couldn't start: another program answered on its port");
  EXPECT_FALSE(r.isRunning());
  done = true;
  listener.join();
  ::close(fd);
  std::lock_guard<std::mutex> lock(seenMutex);
  EXPECT_NE(seen.find("GET /health"), std::string::npos);
  EXPECT_EQ(seen.find("chat/completions"), std::string::npos);
  EXPECT_EQ(seen.find("Bearer"), std::string::npos);
}

TEST_F(Runtime, ReapOrphanEndsOnlyOurOwnServer) {
  const auto pidFile = dir_ / "orphan.pid";
  const std::string exe = VD_BINARY_DIR "/tools/vd-model-server";
  auto spawn = [](std::vector<std::string> argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> a;
      for (auto& s : argv) a.push_back(s.data());
      a.push_back(nullptr);
      ::execv(a[0], a.data());
      ::_exit(127);
    }
    return pid;
  };
  const auto script = model({});
  const pid_t server = spawn({exe, "--host", "127.0.0.1", "--port", std::to_string(LocalRuntime::freePort()), "-m",
                              script.string(), "--ctx-size", "6144", "--parallel", "1", "--reasoning", "off",
                              "--no-webui"});
  const pid_t sleeper = spawn({"/bin/sleep", "30"});
  // Both have exec'd once the stand-in has dumped and the sleeper's image
  // is no longer this test's.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir_ / "dump" / ("launch-" + std::to_string(server) + ".json")); }));
  ASSERT_TRUE(eventually([&] {
    char buf[256] = {};
    return ::readlink(("/proc/" + std::to_string(sleeper) + "/exe").c_str(), buf, sizeof buf - 1) > 0 &&
           std::string(buf).find("sleep") != std::string::npos;
  }));

  std::ofstream(pidFile) << " " << sleeper << "\n";
  LocalRuntime::reapOrphan(pidFile, exe);
  EXPECT_FALSE(processGone(sleeper)) << "another program is left alone";
  EXPECT_FALSE(std::filesystem::exists(pidFile));

  for (const std::string text : {"1", "0", "-5", "abc", "", "12abc", "99999999999"}) {
    std::ofstream(pidFile) << text;
    LocalRuntime::reapOrphan(pidFile, exe);
    EXPECT_FALSE(std::filesystem::exists(pidFile)) << text;
  }
  {
    std::ofstream big(pidFile);
    big << server;
    big << std::string(10 * 1024 * 1024, '7');
  }
  LocalRuntime::reapOrphan(pidFile, exe);
  EXPECT_FALSE(processGone(server)) << "a pid file of 10 MB names no process";
  EXPECT_FALSE(std::filesystem::exists(pidFile));

  std::ofstream(pidFile) << " " << server << "\n";
  LocalRuntime::reapOrphan(pidFile, exe);
  EXPECT_TRUE(processGone(server));
  EXPECT_FALSE(std::filesystem::exists(pidFile));
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
  ::waitpid(server, nullptr, 0);
}

TEST_F(Runtime, TheListenerCheckKnowsItsOwner) {
  LocalRuntime r(config(model({})), {manual_});
  const auto s = r.ensureRunning();
  EXPECT_TRUE(LocalRuntime::listensOn(*r.processID(), s.port));
  EXPECT_FALSE(LocalRuntime::listensOn(::getpid(), s.port));
  EXPECT_FALSE(LocalRuntime::listensOn(*r.processID(), LocalRuntime::freePort()));
  r.stopAndWait();
}

namespace {

// The host program of the quit tests: owns a runtime over a server that
// ignores SIGTERM, prints the server's pid, and quits through
// stopAndWait when its input says so.
int hostRuntime(const std::string& dir) {
  LocalRuntimeConfig c;
  c.executable = VD_BINARY_DIR "/tools/vd-model-server";
  c.modelPath = dir + "/model.gguf";
  c.pidFile = dir + "/llama-server.pid";
  LocalRuntime r(c);
  r.ensureRunning();
  std::printf("%d\n", *r.processID());
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin)) return 1;
  r.stopAndWait();
  std::printf("quit\n");
  std::fflush(stdout);
  return 0;
}

struct Host {
  pid_t pid = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
};

Host startHost(const std::filesystem::path& dir) {
  int toHost[2], fromHost[2];
  (void)!::pipe(toHost);
  (void)!::pipe(fromHost);
  Host h;
  h.pid = ::fork();
  if (h.pid == 0) {
    ::dup2(toHost[0], 0);
    ::dup2(fromHost[1], 1);
    ::close(toHost[1]);
    ::close(fromHost[0]);
    char self[4096] = {};
    (void)!::readlink("/proc/self/exe", self, sizeof self - 1);
    ::execl(self, self, "--host-runtime", dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toHost[0]);
  ::close(fromHost[1]);
  h.in = ::fdopen(toHost[1], "w");
  h.out = ::fdopen(fromHost[0], "r");
  return h;
}

}  // namespace

TEST_F(Runtime, NoServerOutlivesItsHost) {
  model({{"ignoreSigterm", true}});
  {
    Host h = startHost(dir_);
    pid_t server = 0;
    ASSERT_EQ(std::fscanf(h.out, "%d", &server), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "llama-server.pid"));
    const auto start = std::chrono::steady_clock::now();
    std::fputs("quit\n", h.in);
    std::fflush(h.in);
    char word[16] = {};
    ASSERT_EQ(std::fscanf(h.out, "%15s", word), 1);
    EXPECT_STREQ(word, "quit");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
    EXPECT_TRUE(processGone(server));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "llama-server.pid"));
    ::waitpid(h.pid, nullptr, 0);
    std::fclose(h.in);
    std::fclose(h.out);
  }
  {
    Host h = startHost(dir_);
    pid_t server = 0;
    ASSERT_EQ(std::fscanf(h.out, "%d", &server), 1);
    ::kill(h.pid, SIGKILL);
    ::waitpid(h.pid, nullptr, 0);
    EXPECT_TRUE(eventually([&] { return processGone(server); })) << "the parent-death signal ends it";
    std::fclose(h.in);
    std::fclose(h.out);
  }
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--host-runtime") return hostRuntime(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
