// The real vandrel with the local engine: its models listed by a manifest
// in its model folder, the model fetched and verified by the model
// downloader from the download stand-in, run by the model-server stand-in
// (which reads its "model file" as its script) as vandrel's own child.
#include <gtest/gtest.h>

#include <QElapsedTimer>


#include "Desktop.h"
#include "app/ai/AIEngine.h"
#include "app/ai/AISettings.h"
#include "app/settings/Settings.h"
#include "core/ai/ModelCatalog.h"
#include "core/ai/ModelDownloader.h"
#include "core/net/CurlHttpClient.h"
#include "support/DownloadServer.h"
#include "support/PasteProbe.h"
#include "support/Processes.h"
#include "support/ScreenText.h"
#include "support/ServerLaunch.h"

namespace vd {
namespace {

using json = nlohmann::json;
using test::settle;
using test::spinFor;

const std::string kServer = VD_BINARY_DIR "/tools/vd-model-server";

std::vector<json> dumped(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::pair<std::string, json>> found;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".json")) {
      found.emplace_back(name, json::parse(test::Vandrel::readAll(e.path()), nullptr, false));
    }
  }
  // "request-PID-N.json": one server per test, so N orders them.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
  });
  std::vector<json> out;
  for (auto& [n, j] : found) out.push_back(std::move(j));
  return out;
}

// Vandrel set up for the local engine with label suggestions on, over a
// model whose script is `script`.
struct LocalDesk {
  test::Vandrel app;
  test::TempDir folder;
  std::filesystem::path dump = folder.path() / "dump";
  std::filesystem::path hold = folder.path() / "hold";
  LocalModel model;
  bool ready = false;

  explicit LocalDesk(json script, bool labels = true) {
    std::filesystem::create_directories(dump);
    script["dump"] = dump.string();
    script["holdWhile"] = hold.string();
    const auto file = folder.path() / "script.json";
    std::ofstream(file) << script.dump();
    test::DownloadServer::Options o;
    o.name = "Desk-Q4_K_M.gguf";
    o.file = file;
    test::DownloadServer server(folder.path(), o);

    // The manifest from the site, then its model through the downloader.
    const auto models = app.data() / AIEngine::kModelsFolder;
    std::filesystem::create_directories(models);
    CurlHttpClient client;
    HttpRequest request;
    request.method = "GET";
    request.url = server.origin() + "/manifest.json";
    const HttpResponse manifest = client.perform(request, {});
    if (manifest.status != 200) return;
    std::ofstream(models / AIEngine::kManifestName) << manifest.body;
    const auto listed = ModelCatalog::load(models / AIEngine::kManifestName);
    if (!listed || listed->size() != 1) return;
    model = listed->front();
    ModelDownloader downloader{ModelStore(models)};
    downloader.start(model);
    if (!spinFor([&] { return downloader.state(model) == ModelState::installed(); }, 20000)) return;

    const auto config = std::filesystem::path(app.env().value("XDG_CONFIG_HOME").toStdString()) / "vandrel";
    Settings(config).setAiEnabled(true);
    AISettings prefs(config);
    prefs.setEngine("local");
    prefs.setSuggestLabels(labels);
    prefs.setLocalModelID(QString::fromStdString(model.id));
    prefs.setLocalRuntime(QString::fromStdString(kServer));
    ready = app.start();
  }

  void holdAnswers() { std::ofstream(hold) << "held"; }
  void releaseAnswers() { std::filesystem::remove(hold); }
  std::vector<json> requests() const { return dumped(dump, "request-"); }
  std::filesystem::path pidFile() const { return app.data() / AIEngine::kPidFileName; }
  // The server vandrel started, once its pid file names it.
  pid_t server() const {
    const std::string text = test::Vandrel::readAll(pidFile());
    return text.empty() ? 0 : pid_t(std::stoi(text));
  }
};

// Long enough for a model label; the first word names the clip.
std::string note(const std::string& word) {
  return word + " is a note about the garden beds, the shed door and the compost heap by the fence.";
}

TEST(LocalModelOnTheDesktop, QuickCopiesAreLabelledInTurnAndTheServerEndsWithVandrel) {
  LocalDesk d({{"labelEcho", true}, {"probesUntilReady", 20}, {"ignoreSigterm", true}});
  ASSERT_TRUE(d.ready);
  d.holdAnswers();
  const std::vector<std::string> words = {"alpha", "bravo", "charlie"};
  for (const auto& w : words) {
    ASSERT_TRUE(test::xclipCopy(QByteArray::fromStdString(note(w))));
    settle(700);
  }
  // The first label's answer is held while the other two copies arrive.
  ASSERT_TRUE(spinFor([&] { return d.requests().size() == 1; }, 30000));
  settle(500);
  EXPECT_EQ(d.requests().size(), 1u) << "one request at a time";
  d.releaseAnswers();
  ASSERT_TRUE(spinFor([&] { return d.requests().size() == 3; }, 30000));

  const auto sent = d.requests();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(sent[i]["body"].get<std::string>().find(words[i] + " is a note"), std::string::npos) << "in order";
    EXPECT_EQ(sent[i]["concurrent"], 1);
  }

  // The server as vandrel launched it: its command line, and of vandrel's
  // environment only PATH, HOME and TMPDIR (not its XDG folders).
  const auto launched = dumped(d.dump, "launch-");
  ASSERT_EQ(launched.size(), 1u);
  const auto modelFile = d.app.data() / AIEngine::kModelsFolder / d.model.id / d.model.file;
  test::expectServerLaunch(launched[0], modelFile.string(), [&](const char* n) { return d.app.env().contains(n); });

  // Quit: the server ignores SIGTERM, so it is killed after its grace.
  const pid_t server = d.server();
  ASSERT_GT(server, 0);
  EXPECT_FALSE(test::processGone(server));
  // Labels go one at a time: the next clip's request is sent only once
  // the last label has been written.
  ASSERT_TRUE(test::xclipCopy(QByteArray::fromStdString(note("echo"))));
  ASSERT_TRUE(spinFor([&] { return d.requests().size() == 4; }, 30000));
  QElapsedTimer quit;
  quit.start();
  d.app.signal(SIGTERM);
  ASSERT_TRUE(spinFor([&] { return !d.app.running(); }, 10000));
  EXPECT_LT(quit.elapsed(), 3500);
  EXPECT_TRUE(test::processGone(server));
  EXPECT_FALSE(std::filesystem::exists(d.pidFile()));

  for (const auto& w : words) {
    const std::string text = note(w);
    const auto rows = test::historyRows(d.app.data() / "history.db", "SELECT title, titlesrc FROM clips WHERE text = ?1",
                                        &text);
    ASSERT_EQ(rows.size(), 1u) << w << (rows.empty() || rows[0].empty() ? "" : rows[0][0]);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"About " + w, "ai"})) << w;
  }
}

TEST(LocalModelOnTheDesktop, TheServerDiesWithAKilledVandrel) {
  LocalDesk d({{"labelEcho", true}, {"ignoreSigterm", true}});
  ASSERT_TRUE(d.ready);
  ASSERT_TRUE(test::xclipCopy(QByteArray::fromStdString(note("delta"))));
  ASSERT_TRUE(spinFor([&] { return d.requests().size() == 1 && d.server() > 0; }, 30000));
  const pid_t server = d.server();
  d.app.signal(SIGKILL);
  ASSERT_TRUE(spinFor([&] { return !d.app.running(); }, 5000));
  EXPECT_TRUE(spinFor([&] { return test::processGone(server); }, 1000));
}

// Clicks the words `label` on the open panel, once they show or 15 s have
// passed.
void clickOnPanel(const char* label) {
  const auto at = test::textOnPanel(QStringLiteral("ai-local-find-%1").arg(label), label);
  ASSERT_TRUE(at) << "no \"" << label << "\" on the panel";
  ASSERT_TRUE(test::clickOn(*at));
  settle(500);
}

TEST(LocalModelOnTheDesktop, AnActionSaysTheModelIsStartingWhileItsServerLoads) {
  std::filesystem::create_directories(std::filesystem::path(VD_BINARY_DIR) / "screenshots");
  const json summary = {{"status", 200},
                        {"body", json{{"choices", {{{"message", {{"role", "assistant"}, {"content", "Garden jobs."}}},
                                                    {"finish_reason", "stop"}}}}}
                                     .dump()}};
  // About 8 s of 503 before it is ready.
  LocalDesk d({{"probesUntilReady", 80}, {"reply", summary}}, false);
  ASSERT_TRUE(d.ready);
  test::PasteProbe probe;
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(test::xclipCopy(QByteArray::fromStdString(note("foxtrot"))));
  settle(700);
  ASSERT_TRUE(probe.focus());
  ASSERT_TRUE(test::xdotool({"key", "super+v"}));
  ASSERT_TRUE(spinFor([] { return test::panelWindow().viewable; }, 5000));
  clickOnPanel("Tools");
  clickOnPanel("AI actions");
  clickOnPanel("Summarize");
  std::string read;
  const bool starting = spinFor([&] {
    const QRect g = test::panelWindow().geometry;
    read = test::readText(test::rootShot(QStringLiteral("screenshots/ai-local-starting.png")).copy(g));
    return test::readHas(read, "Starting the model");
  }, 8000);
  EXPECT_TRUE(starting) << read;
  EXPECT_TRUE(dumped(d.dump, "request-").empty()) << "not ready yet";
  const auto launched = dumped(d.dump, "launch-");
  EXPECT_EQ(launched.size(), 1u);
}

}  // namespace
}  // namespace vd
