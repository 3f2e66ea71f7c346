// The coordinator over the local engine for real: a model fetched and
// verified by the model downloader from the download stand-in, run by the
// model-server stand-in (which reads its "model file" as its script), the
// runtime's time moved by hand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "AIEngineRig.h"
#include "support/DownloadServer.h"
#include "support/ServerLaunch.h"
#include "tests/core/ai_local/LocalRig.h"

using namespace vd;
using namespace vd::test;
using json = nlohmann::json;

namespace {

const std::string kServer = VD_BINARY_DIR "/tools/vd-model-server";

// A clip for a model label whose first word names it.
ClipRecord named(const std::string& word) {
  return prose(word + " is a note about the garden beds, the shed door and the compost heap by the fence.");
}

struct LocalCoordinator : ::testing::Test {
  AIEngineRig r;
  std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
  std::filesystem::path dump = r.dir.path() / "dump";
  std::filesystem::path hold = r.dir.path() / "hold";
  LocalModel model;
  int installs = 0;

  void SetUp() override {
    std::filesystem::create_directories(dump);
    r.runtimeSeams.scheduler = scheduler;
    r.settings.setAiEnabled(true);
    r.prefs.setSuggestLabels(true);
    r.prefs.setEngine("local");
    r.prefs.setLocalRuntime(QString::fromStdString(kServer));
  }
  // A runtime outlives its coordinator: its server is stopped as at quit.
  void TearDown() override {
    if (r.engine) r.engine->appWillQuit();
  }

  // The stand-in's script, served as a model file and installed by the
  // downloader into the coordinator's model folder; the only model listed.
  void install(json script) {
    script["dump"] = dump.string();
    const auto file = r.dir.path() / "script.json";
    std::ofstream(file) << script.dump();
    DownloadServer::Options o;
    o.name = "Test-Q4_K_M.gguf";
    o.file = file;
    DownloadServer server(r.dir.path(), o);
    // A model of its own each time: a file with another digest is
    // another model.
    model = server.model(server.url(), "test-model-" + std::to_string(++installs));
    ModelDownloader downloader(ModelStore(r.dir.path() / "data" / "Models"));
    downloader.start(model);
    ASSERT_TRUE(eventually([&] { return downloader.state(model) == ModelState::installed(); }));
    r.catalog = {model};
    r.prefs.setLocalModelID(QString::fromStdString(model.id));
  }

  // The requests the stand-in received, in the order they came.
  std::vector<json> requests() {
    std::vector<std::pair<int, json>> found;
    for (const auto& e : std::filesystem::directory_iterator(dump)) {
      static const std::regex name(R"(request-\d+-(\d+)\.json)");
      std::smatch m;
      const std::string n = e.path().filename().string();
      if (std::regex_match(n, m, name)) found.emplace_back(std::stoi(m[1]), json::parse(readFile(e.path())));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<json> out;
    for (auto& [n, j] : found) out.push_back(std::move(j));
    return out;
  }
  std::vector<json> launches() {
    std::vector<json> out;
    for (const auto& e : std::filesystem::directory_iterator(dump)) {
      if (e.path().filename().string().starts_with("launch-")) out.push_back(json::parse(readFile(e.path())));
    }
    return out;
  }
  std::filesystem::path pidFile() const { return r.dir.path() / "data" / AIEngine::kPidFileName; }
  void holdAnswers() { std::ofstream(hold) << "held"; }
  void releaseAnswers() { std::filesystem::remove(hold); }

  // Stores a clip and hands it over as the application does.
  ClipRecord saved(AIEngine& e, const std::string& word) {
    const ClipRecord c = r.stored(named(word));
    e.clipSaved(c, r.store(), {});
    return c;
  }
};

}  // namespace

TEST_F(LocalCoordinator, ADownloadedModelStartsLabelsInOrderAndStopsWhenDeleted) {
  install({{"labelEcho", true}, {"probesUntilReady", 30}, {"holdWhile", hold.string()}});
  AIEngine& e = r.make();
  ASSERT_TRUE(e.status(AIEngineKind::local).ready) << e.status(AIEngineKind::local).text;
  holdAnswers();
  bool sawStarting = false;
  QObject::connect(&e, &AIEngine::changed, [&] { sawStarting = sawStarting || e.modelStarting(); });
  std::vector<ClipRecord> clips;
  for (const char* word : {"alpha", "bravo", "charlie"}) clips.push_back(saved(e, word));

  // The first label waits for the start, then for the held answer; the
  // other two wait their turn.
  ASSERT_TRUE(r.waitFor([&] { return requests().size() == 1; }, 30000));
  EXPECT_TRUE(sawStarting) << "starting while the health probe answered 503";
  r.settle();
  EXPECT_FALSE(e.modelStarting());
  EXPECT_EQ(e.labelsWaiting(), 2);
  releaseAnswers();
  ASSERT_TRUE(r.waitFor([&] {
    return e.labelsWaiting() == 0 && r.store().clip(clips[2].id)->titleSource == "ai";
  }, 30000));

  const auto sent = requests();
  ASSERT_EQ(sent.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const ClipRecord stored = *r.store().clip(clips[i].id);
    const std::string word = clips[i].text.substr(0, clips[i].text.find(' '));
    EXPECT_NE(sent[i]["body"].get<std::string>().find(word + " is a note"), std::string::npos) << "in order";
    EXPECT_EQ(sent[i]["concurrent"], 1) << "one request at a time";
    EXPECT_EQ(stored.title, "About " + word);
    EXPECT_EQ(stored.titleSource, "ai");
  }

  // One launch, with the coordinator's command line and nothing of this
  // process's environment but PATH, HOME and TMPDIR.
  const auto launched = launches();
  ASSERT_EQ(launched.size(), 1u);
  test::expectServerLaunch(launched[0], e.modelStore().fileURL(model)->string(),
                           [](const char* n) { return std::getenv(n) != nullptr; });

  // Deleting the model ends its server and its files.
  ASSERT_NE(e.runtime(), nullptr);
  const auto pid = e.runtime()->processID();
  ASSERT_TRUE(pid.has_value());
  EXPECT_TRUE(std::filesystem::exists(pidFile()));
  e.deleteModel(model);
  EXPECT_EQ(e.runtime(), nullptr);
  EXPECT_TRUE(eventually([&] { return processGone(*pid); }));
  ASSERT_TRUE(r.waitFor([&] { return e.modelStates().at(model.id) == ModelState::notInstalled(); }));
  EXPECT_FALSE(std::filesystem::exists(*e.modelStore().directory(model)));
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(pidFile()); }));
  EXPECT_FALSE(e.status(AIEngineKind::local).ready);
}

TEST_F(LocalCoordinator, AServerThatCannotStartGivesItsSentenceAndWritesNothing) {
  struct Case {
    const char* what;
    json script;
    std::string runtime;  // the preference, when not the stand-in
    double leap;          // seconds the clock moves on at each probe's pause
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {"a program that exits at once", {}, "/bin/true", 0,
       "The model program stopped while starting (exit code 0)."},
      {"a server that exits while loading", {{"exitWhileLoading", 3}}, "", 0,
       "The model program stopped while starting (exit code 3)."},
      {"a server never ready", {{"probesUntilReady", 1000000}}, "", 10,
       "The model took too long to load and was stopped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install(c.script);
    if (!c.runtime.empty()) r.prefs.setLocalRuntime(QString::fromStdString(c.runtime));
    scheduler->leap = c.leap;
    AIEngine& e = r.make();
    ASSERT_TRUE(e.status(AIEngineKind::local).ready);

    e.ask("what did I note about the garden", r.store());
    ASSERT_TRUE(r.waitFor([&] { return e.askState()->kind != AskState::Kind::working; }, 30000));
    EXPECT_EQ(*e.askState(), AskState::failed(c.sentence));

    const ClipRecord clip = saved(e, "delta");
    ASSERT_TRUE(r.waitFor([&] { return e.labelsWaiting() == 0 && !e.modelStarting(); }, 30000));
    r.settle();
    EXPECT_NE(r.store().clip(clip.id)->titleSource, "ai");
    EXPECT_EQ(e.runtime()->processID(), std::nullopt);
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(pidFile()); }));
    EXPECT_TRUE(requests().empty());
    r.engine.reset();
    r.prefs.setLocalRuntime(QString::fromStdString(kServer));
  }
}

TEST_F(LocalCoordinator, ALaunchEndsOnlyAnOrphanOfOursAndDoesNotWaitForIt) {
  install({{"ignoreSigterm", true}});
  AIEngine& e = r.make();
  const std::vector<std::pair<const char*, std::string>> notOurs = {
      {"1 MB of digits", std::string(1 << 20, '7')},
      {"zero", "0"},
      {"this process", std::to_string(::getpid())},
  };
  for (const auto& [what, text] : notOurs) {
    std::ofstream(pidFile()) << text;
    e.appLaunched();
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(pidFile()); })) << what;
  }

  // An earlier run's server that ignores SIGTERM: killed after its grace,
  // while the launch goes on.
  const pid_t orphan = ::fork();
  if (orphan == 0) {
    const std::string port = std::to_string(LocalRuntime::freePort());
    const std::string file = e.modelStore().fileURL(model)->string();
    ::execl(kServer.c_str(), kServer.c_str(), "--host", "127.0.0.1", "--port", port.c_str(), "-m", file.c_str(),
            "--ctx-size", "6144", "--parallel", "1", "--reasoning", "off", "--no-webui", nullptr);
    ::_exit(127);
  }
  // Once it ignores SIGTERM (bit 15 of its ignored signals).
  ASSERT_TRUE(eventually([&] {
    const std::string status = readFile("/proc/" + std::to_string(orphan) + "/status");
    const auto at = status.find("SigIgn:\t");
    return at != std::string::npos && (std::stoull(status.substr(at + 8, 16), nullptr, 16) & (1ull << 14));
  }));
  std::ofstream(pidFile()) << orphan;
  e.appLaunched();
  EXPECT_FALSE(processGone(orphan)) << "the launch does not wait for it";
  EXPECT_TRUE(eventually([&] { return processGone(orphan); }));
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(pidFile()); }));
  ::waitpid(orphan, nullptr, 0);
}

TEST_F(LocalCoordinator, AThousandCopiesInABurstAreLabelledInOrderWhileTheMainThreadRuns) {
  install({{"labelEcho", true}, {"holdWhile", hold.string()}});
  AIEngine& e = r.make();
  holdAnswers();
  constexpr int kCopies = 1000;
  std::vector<ClipRecord> clips;
  for (int i = 0; i < kCopies; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "clip%04d", i);
    clips.push_back(saved(e, word));
    QCoreApplication::processEvents();
  }
  // Every copy was taken while the first label's answer is held.
  ASSERT_TRUE(r.waitFor([&] { return requests().size() == 1; }, 30000));
  r.settle();
  EXPECT_EQ(e.labelsWaiting(), kCopies - 1);
  EXPECT_NE(r.store().clip(clips[0].id)->titleSource, "ai");

  releaseAnswers();
  ASSERT_TRUE(r.waitFor([&] {
    return e.labelsWaiting() == 0 && r.store().clip(clips.back().id)->titleSource == "ai";
  }, 180000));
  const auto sent = requests();
  ASSERT_EQ(sent.size(), std::size_t(kCopies));
  int wrong = 0;
  for (int i = 0; i < kCopies; ++i) {
    const ClipRecord stored = *r.store().clip(clips[i].id);
    const std::string word = clips[i].text.substr(0, 8);
    if (stored.title != "About " + word || stored.titleSource != "ai" || sent[i]["concurrent"] != 1 ||
        sent[i]["body"].get<std::string>().find(word + " is a note") == std::string::npos) {
      ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "each label on its own clip, in order, one request at a time";
  EXPECT_EQ(launches().size(), 1u);
}
