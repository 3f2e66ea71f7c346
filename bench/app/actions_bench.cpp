// The paste-as options of a 1 MiB text: every option built at once on one
// thread (the work the row hands to its worker), and what a redraw of the
// row costs once they are built: reading the chips and the chosen title,
// with the number of option builds per redraw as a counter (0: no
// transform runs again).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdlib>
#include <filesystem>

#include "app/actions/ClipActions.h"
#include "app/actions/PasteOptions.h"
#include "app/model/AppModel.h"
#include "app/model/ClipStoreHistory.h"
#include "core/store/ClipStore.h"
#include "platform/fake/ManualClock.h"

using namespace vd;

namespace {

std::string mebibyteOfText() {
  std::string text;
  const char* words[] = {"Quarterly ", "report ", "draft_two ", "HTTP ", "server\n", "naïve ", "café "};
  for (std::size_t i = 0; text.size() < (std::size_t(1) << 20); ++i) text += words[i % 7];
  return text;
}

void BM_OptionsOfAMebibyteText(benchmark::State& state) {
  ClipRecord clip;
  clip.kind = ClipKind::text;
  clip.text = mebibyteOfText();
  for (auto _ : state) benchmark::DoNotOptimize(PasteOptions::of(clip));
}
BENCHMARK(BM_OptionsOfAMebibyteText)->Unit(benchmark::kMillisecond);

void BM_RowRedraw(benchmark::State& state) {
  int argc = 0;
  static QCoreApplication* app = new QCoreApplication(argc, nullptr);
  (void)app;
  char tmpl[] = "/tmp/vd-actions-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(tmpl);
  auto db = std::make_unique<ClipStore>((dir / "history.db").string(), Bytes(32, 5), ClipStore::Tokenizer::trigram);
  ClipRecord clip;
  clip.kind = ClipKind::text;
  clip.created = 1'700'000'000;
  clip.text = mebibyteOfText();
  const std::int64_t id = db->insert(clip, false);
  ManualClock clock;
  AppModel::Parts parts;
  parts.store = std::make_unique<ClipStoreHistory>(std::move(db));
  parts.clock = &clock;
  AppModel model(std::move(parts));
  model.start();
  model.setShowPasteAs(true);
  ClipActions row;
  row.setAppModel(&model);
  row.setClipID(id);
  QDeadlineTimer deadline(30000);
  while (row.working() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  row.choose("UPPERCASE");
  const int built = row.builds();
  for (auto _ : state) {
    benchmark::DoNotOptimize(row.optionsVariant());
    benchmark::DoNotOptimize(row.chosenVariant());
  }
  state.counters["builds_per_redraw"] = double(row.builds() - built) / double(state.iterations());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_RowRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
