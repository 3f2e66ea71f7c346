// The whole road of a local model: its manifest and file fetched over TLS
// from "models.test", installed and verified, then run by the local
// runtime (over vd-model-server, which reads its "model file" as a
// script) from that very file.
#include <fstream>

#include "DownloadRig.h"
#include "core/ai/LocalRuntime.h"
#include "core/ai/ModelCatalog.h"
#include "core/net/CurlHttpClient.h"

using namespace vd;
using namespace vd::test;

namespace {

class Road : public DownloadRig {};

}  // namespace

TEST_F(Road, AModelDownloadedOverTlsIsWhatTheRuntimeRuns) {
  const auto dump = dir_ / "dump";
  std::filesystem::create_directories(dump);
  const auto script = dir_ / "script.json";
  std::ofstream(script) << nlohmann::json{{"dump", dump.string()}}.dump();
  DownloadServer::Options o;
  o.name = "Road-Q4_K_M.gguf";
  o.file = script;
  o.tls = &ca();
  o.publicHost = "models.test";
  DownloadServer server(dir_.path(), o);
  resolveModelsTest(server);

  CurlHttpClient::TestOptions http;
  http.caFile = ca().caFile();
  http.resolve = resolve_;
  CurlHttpClient client(http);
  HttpRequest request;
  request.method = "GET";
  request.url = server.origin("models.test") + "/manifest.json";
  const HttpResponse manifest = client.perform(request, {});
  ASSERT_EQ(manifest.status, 200);
  std::ofstream(dir_ / "manifest.json") << manifest.body;
  const auto models = ModelCatalog::load(dir_ / "manifest.json");
  ASSERT_TRUE(models && models->size() == 1u);
  const LocalModel model = models->front();
  EXPECT_TRUE(model.url.starts_with("https://models.test:"));

  auto d = downloader();
  d->start(model);
  ASSERT_EQ(reports.settled(), ModelState::installed());
  ASSERT_TRUE(store_.isInstalled(model));

  LocalRuntimeConfig config;
  config.executable = VD_BINARY_DIR "/tools/vd-model-server";
  config.modelPath = *store_.fileURL(model);
  config.pidFile = dir_ / "llama-server.pid";
  LocalRuntime runtime(config);
  runtime.ensureRunning();
  const auto launch = [&] {
    for (const auto& e : std::filesystem::directory_iterator(dump)) {
      if (e.path().filename().string().starts_with("launch-")) {
        std::ifstream in(e.path());
        return nlohmann::json::parse(in);
      }
    }
    return nlohmann::json();
  }();
  runtime.stopAndWait();
  ASSERT_TRUE(launch.is_object());
  const std::vector<std::string> args = launch["args"];
  ASSERT_GE(args.size(), 6u);
  EXPECT_EQ(args[4], "-m");
  EXPECT_EQ(args[5], store_.fileURL(model)->string());

  // One byte changed after the check: no longer the model that was checked.
  {
    std::fstream f(*store_.fileURL(model), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f.put(' ');
  }
  EXPECT_FALSE(store_.isInstalled(model));
  EXPECT_EQ(d->state(model), ModelState::notInstalled());
}
