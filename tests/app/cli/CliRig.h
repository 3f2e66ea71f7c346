#pragma once
// The command-line server in-process over the real encrypted history and a
// real socket; the capture and the clipboard are fakes.

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ai/AICoordinator.h"
#include "app/cli/AppCliModel.h"
#include "app/cli/CLIServer.h"
#include "app/model/AppModel.h"
#include "app/model/AppModelSettings.h"
#include "app/model/CaptureSource.h"
#include "app/model/ClipStoreHistory.h"
#include "app/panel/PanelService.h"
#include "app/paste/PasteService.h"
#include "app/settings/Settings.h"
#include "core/cli/CliDispatcher.h"
#include "core/store/ClipStore.h"
#include "platform/fake/FakeKeySynth.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTrust.h"
#include "platform/fake/ManualClock.h"
#include "support/RecordingPasteHost.h"
#include "support/TempDir.h"

namespace vd::test {

class QuietCapture final : public CaptureSource {
 public:
  void start() override {}
  std::int64_t changeCount() override { return 1; }
  void clearPasteboard() override {}
  const std::optional<Bytes>& pendingImage() override { return none_; }
  const std::optional<Bytes>& pendingRTF() override { return none_; }
  std::optional<Bytes> takePendingImage() override { return std::nullopt; }
  void clearPendingRTF() override {}
  std::optional<std::string> clipboardText() override { return std::nullopt; }
  ClipRecord classifyText(std::string_view, const std::string&, const std::string&) override { return {}; }
  std::function<Recognition(const Bytes&)> recogniser() override { return {}; }

 private:
  std::optional<Bytes> none_;
};

// Runs `work` on a thread of its own while this (the main) thread serves
// the requests it makes; returns what it returned.
template <class F>
auto whileServing(F work) -> decltype(work()) {
  auto task = std::async(std::launch::async, std::move(work));
  while (task.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return task.get();
}

struct CliRig {
  TempDir dir;
  ManualClock clock{1'800'000'000};
  Settings settings{dir / "prefs", [this] { return clock.now(); }};
  AppModelSettings modelSettings{settings};
  QuietCapture capture;
  NoPanel panel;
  AIOff ai;
  FakePasteboard pasteboard;
  FakeKeySynth keys;
  FakeTrust trust;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<AppCliModel> answers;
  std::unique_ptr<CLIServer> server;
  std::vector<std::string> logLines;
  ClipStore* db = nullptr;
  int opened = 0;

  explicit CliRig(CLIServer::Limits limits = {}) {
    settings.setCliEnabled(true);
    auto store = std::make_unique<ClipStore>((dir / "history.db").string(), Bytes(32, 9),
                                             ClipStore::Tokenizer::trigram);
    db = store.get();
    AppModel::Parts parts;
    parts.store = std::make_unique<ClipStoreHistory>(std::move(store));
    parts.settings = &modelSettings;
    parts.capture = &capture;
    parts.clock = &clock;
    parts.panel = &panel;
    parts.ai = &ai;
    parts.pasteboard = &pasteboard;
    parts.keys = &keys;
    parts.trust = &trust;
    parts.log = [this](const std::string& l) { logLines.push_back(l); };
    model = std::make_unique<AppModel>(std::move(parts));
    answers = std::make_unique<AppCliModel>(AppCliModel::Parts{*model, settings, clock, {}, [this] { ++opened; }});
    AppCliModel* a = answers.get();
    server = std::make_unique<CLIServer>(
        dir / "cli.sock", [a](std::string_view r) { return CliDispatcher::handle(r, *a); },
        [this](const std::string& l) { logLines.push_back(l); }, limits);
  }

  std::filesystem::path socket() const { return dir / "cli.sock"; }
};

}  // namespace vd::test
