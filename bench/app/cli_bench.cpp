// A "list" of 100 through the command-line socket over an encrypted history
// of 100,000 clips: connect, request, the model's search on the main
// thread, the reply read whole.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <filesystem>
#include <future>
#include <thread>

#include "../core/StoreBenchCorpus.h"
#include "app/ai/AICoordinator.h"
#include "app/cli/AppCliModel.h"
#include "app/cli/CLIServer.h"
#include "app/model/AppModel.h"
#include "app/model/AppModelSettings.h"
#include "app/model/ClipStoreHistory.h"
#include "app/settings/Settings.h"
#include "core/cli/CliDispatcher.h"
#include "core/cli/CliSocket.h"
#include "core/store/ClipStore.h"
#include "platform/fake/ManualClock.h"
#include "support/BenchMain.h"

using namespace vd;

namespace {

struct Served {
  std::filesystem::path dir;
  ManualClock clock{1.8e9};
  std::unique_ptr<Settings> settings;
  std::unique_ptr<AppModelSettings> prefs;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<AppCliModel> answers;
  std::unique_ptr<CLIServer> server;

  Served() {
    char tmpl[] = "/tmp/vd-cli-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    settings = std::make_unique<Settings>(dir / "prefs");
    settings->setCliEnabled(true);
    prefs = std::make_unique<AppModelSettings>(*settings);
    auto db = std::make_unique<ClipStore>((dir / "history.db").string(), Bytes(32, 6), ClipStore::Tokenizer::trigram);
    bench::Corpus corpus;
    db->transaction([&] {
      for (int i = 0; i < 100'000; ++i) db->insert(corpus.clip(i), false);
    });
    AppModel::Parts parts;
    parts.store = std::make_unique<ClipStoreHistory>(std::move(db));
    parts.settings = prefs.get();
    parts.clock = &clock;
    model = std::make_unique<AppModel>(std::move(parts));
    answers = std::make_unique<AppCliModel>(AppCliModel::Parts{*model, *settings, clock, {}, {}});
    AppCliModel* a = answers.get();
    server = std::make_unique<CLIServer>(dir / "cli.sock",
                                         [a](std::string_view r) { return CliDispatcher::handle(r, *a); }, nullptr);
    server->start();
  }
  ~Served() {
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_ListThroughTheSocket(benchmark::State& state) {
  static Served s;
  const std::string request = "{\"cmd\":\"list\",\"n\":100}\n";
  std::size_t items = 0;
  for (auto _ : state) {
    QEventLoop loop;
    std::optional<std::string> reply;
    std::thread client([&] {
      reply = CliSocket::exchange(s.dir / "cli.sock", request);
      QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    client.join();
    if (!reply) state.SkipWithError("no reply");
    items = reply ? reply->size() : 0;
  }
  state.counters["reply_bytes"] = double(items);
}
BENCHMARK(BM_ListThroughTheSocket)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return vd::bench::runBenchmarks<QCoreApplication>(argc, argv); }
