// The real vandrel's resident memory once its panel has been opened by
// its shortcut and its list scrolled, over an encrypted history of 0 and of
// 100,000 clips: what a large history costs while the panel shows it.
// Run it inside scripts/desktop-session.sh (a display and the keyring).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "app/launch/InstanceSocket.h"
#include "core/store/ClipStore.h"
#include "platform/KeyVault.h"
#include "platform/x11/SecretServiceStore.h"

using namespace vd;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kVandrel = VD_BENCH_BINARY_DIR "/app/vandrel";

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Home {
  std::filesystem::path dir;
  std::filesystem::path data;

  explicit Home(int clips) {
    char tmpl[] = "/tmp/vd-panel-memory-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    data = dir / "data" / "Vandrel";
    std::filesystem::create_directories(data);
    std::filesystem::permissions(data, std::filesystem::perms::owner_all);
    SecretServiceStore keyring;
    const Bytes key = KeyVault::key(keyring);
    ClipStore db((data / "history.db").string(), key, ClipStore::Tokenizer::trigram);
    std::mt19937 rng(7);
    static const char* words[] = {"invoice", "meeting", "budget", "garden", "release", "notes", "draft",
                                  "figures", "weekly", "review", "kitchen", "travel", "ticket", "report"};
    for (int batch = 0; batch < clips; batch += 5000) {
      db.transaction([&] {
        for (int i = batch; i < batch + 5000 && i < clips; ++i) {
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

  pid_t spawn(const std::vector<std::string>& args) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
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
};

long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The panel's window, once mapped: its place on the root.
struct Panel {
  bool shown = false;
  int x = 0, y = 0;
};
Panel panelShown(xcb_connection_t* c, xcb_window_t root) {
  Panel p;
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return p;
  const xcb_window_t* kids = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !p.shown; ++i) {
    auto* name = xcb_get_property_reply(
        c, xcb_get_property(c, 0, kids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    const bool ours = name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                          std::size_t(xcb_get_property_value_length(name))) == "Vandrel";
    std::free(name);
    if (!ours) continue;
    auto* attr = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
    auto* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
    if (attr && geo && attr->override_redirect && attr->map_state == XCB_MAP_STATE_VIEWABLE) {
      p = {true, geo->x, geo->y};
    }
    std::free(attr);
    std::free(geo);
  }
  std::free(tree);
  return p;
}

void pause(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

void BM_PanelOpenAndScrolled(benchmark::State& state) {
  const Home h(int(state.range(0)));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
  auto code = [&](std::uint32_t sym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, sym);
    const xcb_keycode_t k = codes ? codes[0] : 0;
    std::free(codes);
    return k;
  };
  auto fake = [&](std::uint8_t type, std::uint8_t detail) {
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  };
  for (auto _ : state) {
    const pid_t pid = h.spawn({});
    const auto t0 = Clock::now();
    while (InstanceSocket::send(h.data / InstanceSocket::kFileName, {"vandrel", "--bench-ping"}, 0.05) !=
           InstanceSocket::Sent::delivered)
      if (seconds(Clock::now() - t0) > 60) break;
    const long readyKiB = residentKiB(pid);
    fake(XCB_KEY_PRESS, code(0xffeb));
    fake(XCB_KEY_PRESS, code(0x76));
    fake(XCB_KEY_RELEASE, code(0x76));
    fake(XCB_KEY_RELEASE, code(0xffeb));
    xcb_flush(c);
    Panel p;
    const auto t1 = Clock::now();
    while (!(p = panelShown(c, root)).shown && seconds(Clock::now() - t1) < 10) pause(0.02);
    if (!p.shown) {
      state.SkipWithError("the panel did not open");
    } else {
      // Over the list, then a long way down and part of the way back.
      xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(p.x + 400),
                          std::int16_t(p.y + 300), 0);
      pause(0.6);
      for (int i = 0; i < 240; ++i) {
        const std::uint8_t button = i < 200 ? 5 : 4;
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
        xcb_flush(c);
        pause(0.005);
      }
      pause(1.0);
      state.counters["rss_ready_MiB"] = double(readyKiB) / 1024.0;
      state.counters["rss_open_scrolled_MiB"] = double(residentKiB(pid)) / 1024.0;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  xcb_key_symbols_free(syms);
  xcb_disconnect(c);
}
BENCHMARK(BM_PanelOpenAndScrolled)->Arg(0)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
