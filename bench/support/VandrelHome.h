#pragma once
// The real vandrel as a user starts it, from a benchmark: a data and
// configuration folder of its own (with a history of made-up clips if
// asked), the process started and stopped, and what the benchmark reads of
// it from outside: readiness, memory, CPU time and its windows.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/launch/InstanceSocket.h"
#include "support/BenchHistory.h"

namespace vd::bench {

using WallClock = std::chrono::steady_clock;

inline double seconds(WallClock::duration d) { return std::chrono::duration<double>(d).count(); }
inline void pause(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

class VandrelHome {
 public:
  static inline const std::string kVandrel = VD_BINARY_DIR "/app/vandrel";

  // `name` marks the folder under /tmp.
  explicit VandrelHome(const std::string& name, int clips = 0) {
    std::string tmpl = "/tmp/vd-" + name + "-XXXXXX";
    dir_ = ::mkdtemp(tmpl.data());
    data_ = dir_ / "data" / "Vandrel";
    if (clips > 0) fillHistory(data_, clips);
  }
  ~VandrelHome() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  VandrelHome(const VandrelHome&) = delete;
  VandrelHome& operator=(const VandrelHome&) = delete;

  const std::filesystem::path& data() const { return data_; }

  // Its output goes nowhere unless VD_BENCH_VERBOSE is set.
  pid_t spawn(const std::vector<std::string>& args = {}) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
      std::vector<std::string> all{kVandrel};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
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

  // Ready once the instance socket answers a no-op switch: the first
  // instance serves it only when start-up is over. False after `limit` s.
  bool waitReady(double limit) const {
    const auto t0 = WallClock::now();
    while (InstanceSocket::send(data_ / InstanceSocket::kFileName, {"vandrel", "--bench-ping"}, 0.05) !=
           InstanceSocket::Sent::delivered)
      if (seconds(WallClock::now() - t0) > limit) return false;
    return true;
  }

  static void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }

 private:
  std::filesystem::path dir_, data_;
};

inline long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// User and system CPU seconds of a process.
inline double cpuSeconds(pid_t pid) {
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

// One of its override-redirect windows, a top-level child of the root by
// its name, while mapped: where it lies.
struct ShownWindow {
  bool shown = false;
  int x = 0, y = 0;
};
inline ShownWindow shownWindow(xcb_connection_t* c, xcb_window_t root, const std::string& wanted) {
  ShownWindow out;
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return out;
  const xcb_window_t* kids = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !out.shown; ++i) {
    auto* name = xcb_get_property_reply(
        c, xcb_get_property(c, 0, kids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    const bool ours = name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                          std::size_t(xcb_get_property_value_length(name))) == wanted;
    std::free(name);
    if (!ours) continue;
    auto* attr = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
    auto* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
    if (attr && geo && attr->override_redirect && attr->map_state == XCB_MAP_STATE_VIEWABLE)
      out = {true, geo->x, geo->y};
    std::free(attr);
    std::free(geo);
  }
  std::free(tree);
  return out;
}

}  // namespace vd::bench
