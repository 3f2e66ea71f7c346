// The real vandrel's launch over an encrypted history of 100,000 clips:
// from the process's start to ready (history open, first list loaded,
// shortcuts bound, the event loop turning), a second launch's whole round
// trip, and the resident memory after start. Ready is when the instance
// socket answers: the first instance serves it only once start-up is over.
// Run it inside scripts/desktop-session.sh (a display and the keyring).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/launch/InstanceSocket.h"
#include "core/store/ClipStore.h"
#include "platform/KeyVault.h"
#include "platform/x11/SecretServiceStore.h"

using namespace vd;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClips = 100'000;
const std::string kVandrel = VD_BENCH_BINARY_DIR "/app/vandrel";

struct Home {
  std::filesystem::path dir;
  std::filesystem::path data;

  Home() {
    char tmpl[] = "/tmp/vd-launch-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    data = dir / "data" / "Vandrel";
    std::filesystem::create_directories(data);
    std::filesystem::permissions(data, std::filesystem::perms::owner_all);
    // The history under the key vandrel will fetch from the keyring.
    SecretServiceStore keyring;
    const Bytes key = KeyVault::key(keyring);
    ClipStore db((data / "history.db").string(), key, ClipStore::Tokenizer::trigram);
    std::mt19937 rng(7);
    static const char* words[] = {"invoice", "meeting", "budget", "garden", "release", "notes", "draft",
                                  "figures", "weekly", "review", "kitchen", "travel", "ticket", "report"};
    for (int batch = 0; batch < kClips; batch += 5000) {
      db.transaction([&] {
        for (int i = batch; i < batch + 5000 && i < kClips; ++i) {
          ClipRecord r;
          r.kind = ClipKind::text;
          r.created = 1'700'000'000 + i;
          r.sourceApp = "org.gnome.TextEditor";
          r.sourceName = "Text Editor";
          for (int w = 0; w < 14; ++w) r.text += std::string(words[rng() % 14]) + " ";
          r.text += std::to_string(i);
          db.insert(r, false);
        }
      });
    }
  }
  ~Home() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Runs vandrel with this HOME's folders.
  pid_t spawn(const std::vector<std::string>& args) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
      std::vector<char*> argv;
      std::vector<std::string> all{kVandrel};
      all.insert(all.end(), args.begin(), args.end());
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      if (!std::getenv("VD_BENCH_VERBOSE")) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
      }
      ::execv(kVandrel.c_str(), argv.data());
      ::_exit(127);
    }
    return pid;
  }
};

Home& home() {
  static Home h;
  return h;
}

long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One launch: start to ready, the resident memory then, a second launch's
// round trip, and the quit.
struct Launch {
  double ready = -1;
  double second = -1;
  long rssKiB = -1;
};

Launch launchOnce() {
  Home& h = home();
  const auto socket = h.data / InstanceSocket::kFileName;
  Launch out;
  const auto t0 = Clock::now();
  const pid_t pid = h.spawn({});
  // A no-op switch: the answer itself is the sign of readiness.
  while (InstanceSocket::send(socket, {"vandrel", "--bench-ping"}, 0.05) != InstanceSocket::Sent::delivered) {
    if (seconds(Clock::now() - t0) > 30) break;
  }
  out.ready = seconds(Clock::now() - t0);
  out.rssKiB = residentKiB(pid);

  const auto t1 = Clock::now();
  const pid_t second = h.spawn({"--bench-ping"});
  int status = 0;
  ::waitpid(second, &status, 0);
  out.second = seconds(Clock::now() - t1);

  ::kill(pid, SIGTERM);
  ::waitpid(pid, &status, 0);
  return out;
}

void BM_LaunchToReady(benchmark::State& state) {
  home();
  double worstRss = 0;
  for (auto _ : state) {
    const Launch l = launchOnce();
    state.SetIterationTime(l.ready);
    worstRss = std::max(worstRss, double(l.rssKiB) / 1024.0);
    state.counters["second_launch_ms"] = benchmark::Counter(l.second * 1000, benchmark::Counter::kAvgIterations);
  }
  state.counters["rss_MiB_max"] = worstRss;
}
BENCHMARK(BM_LaunchToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
