// The real vandrel's round menu: from an XTEST press of its shortcut to its
// window mapped, over the openings after the first (which builds the
// window); and the CPU time the open menu takes over 10 s with the pointer
// still, beside what the program takes over 10 s with the menu shut. Run it
// inside scripts/desktop-session.sh (a display and the keyring).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/launch/InstanceSocket.h"

using namespace vd;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kVandrel = VD_BENCH_BINARY_DIR "/app/vandrel";

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
void pause(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

struct Home {
  std::filesystem::path dir, data;
  Home() {
    char tmpl[] = "/tmp/vd-round-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    data = dir / "data" / "Vandrel";
  }
  ~Home() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  pid_t spawn() const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
      std::string exe = kVandrel;
      char* argv[] = {exe.data(), nullptr};
      if (!std::getenv("VD_BENCH_VERBOSE")) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
      }
      ::execv(kVandrel.c_str(), argv);
      ::_exit(127);
    }
    return pid;
  }
};

// Whether the menu's window is mapped.
bool roundShown(xcb_connection_t* c, xcb_window_t root) {
  bool shown = false;
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return false;
  const xcb_window_t* kids = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !shown; ++i) {
    auto* name = xcb_get_property_reply(
        c, xcb_get_property(c, 0, kids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    const bool ours = name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                          std::size_t(xcb_get_property_value_length(name))) == "Vandrel round menu";
    std::free(name);
    if (!ours) continue;
    auto* attr = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
    shown = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attr);
  }
  std::free(tree);
  return shown;
}

// User and system CPU seconds of a process.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  const auto close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; rest >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) {
      stime = std::stod(field);
      break;
    }
  }
  return (utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

void BM_RoundMenuOpening(benchmark::State& state) {
  const Home h;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
  auto code = [&](std::uint32_t sym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, sym);
    const xcb_keycode_t k = codes ? codes[0] : 0;
    std::free(codes);
    return k;
  };
  const std::uint8_t super = code(0xffeb), shift = code(0xffe1), v = code(0x76);
  auto keys = [&](std::uint8_t type) {
    for (std::uint8_t k : {super, shift, v}) xcb_test_fake_input(c, type, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
  };
  for (auto _ : state) {
    const pid_t pid = h.spawn();
    const auto t0 = Clock::now();
    while (InstanceSocket::send(h.data / InstanceSocket::kFileName, {"vandrel", "--bench-ping"}, 0.05) !=
           InstanceSocket::Sent::delivered)
      if (seconds(Clock::now() - t0) > 60) break;
    pause(1.0);
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, 800, 500, 0);
    // What the idle program costs without the menu, to set the open
    // menu's figure against.
    {
      const double before = cpuSeconds(pid);
      const auto t1 = Clock::now();
      pause(10);
      state.counters["cpu_closed_percent"] = (cpuSeconds(pid) - before) / seconds(Clock::now() - t1) * 100;
    }
    std::vector<double> ms;
    double first = -1;
    bool failed = false;
    for (int i = 0; i < 21 && !failed; ++i) {
      // A tap opens it in click mode; the next one closes it.
      const auto pressed = Clock::now();
      keys(XCB_KEY_PRESS);
      while (!roundShown(c, root) && seconds(Clock::now() - pressed) < 10) pause(0.0005);
      const double took = seconds(Clock::now() - pressed) * 1000;
      keys(XCB_KEY_RELEASE);
      if (!roundShown(c, root)) {
        failed = true;
        break;
      }
      if (i == 0) first = took;
      else ms.push_back(took);
      pause(0.3);
      if (i == 20) break;  // the last stays open for the CPU reading
      keys(XCB_KEY_PRESS);
      keys(XCB_KEY_RELEASE);
      const auto asked = Clock::now();
      while (roundShown(c, root) && seconds(Clock::now() - asked) < 10) pause(0.005);
      pause(0.2);
    }
    if (failed) {
      state.SkipWithError("the round menu did not open");
    } else {
      std::sort(ms.begin(), ms.end());
      state.counters["first_open_ms"] = first;
      state.counters["open_median_ms"] = ms[ms.size() / 2];
      state.counters["open_max_ms"] = ms.back();
      // Open, the pointer still, for 10 s.
      pause(0.5);
      const double before = cpuSeconds(pid);
      const auto t1 = Clock::now();
      pause(10);
      const double wall = seconds(Clock::now() - t1);
      state.counters["cpu_open_still_percent"] = (cpuSeconds(pid) - before) / wall * 100;
      keys(XCB_KEY_PRESS);
      keys(XCB_KEY_RELEASE);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  xcb_key_symbols_free(syms);
  xcb_disconnect(c);
}
BENCHMARK(BM_RoundMenuOpening)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
