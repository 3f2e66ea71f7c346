#pragma once

// The AI coordinator over real preference files, a real encrypted history
// on disk, an in-memory key store, a scripted system model, a manual clock
// and alerts the test answers.

#include <QTest>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ai/AIEngine.h"
#include "app/ai/AISettings.h"
#include "app/model/ClipStoreHistory.h"
#include "app/panel/AlertService.h"
#include "app/settings/Settings.h"
#include "core/ai/AIKeyStoreError.h"
#include "core/ai/MemoryKeyStore.h"
#include "core/store/ClipStore.h"
#include "platform/fake/FakeSystemModel.h"
#include "platform/fake/ManualClock.h"
#include "support/TempDir.h"

namespace vd::test {

// Alerts kept until the test answers them.
class HeldAlerts final : public AlertService {
 public:
  struct Asked {
    Alert alert;
    std::function<void(AlertAnswer)> answer;
  };
  std::deque<Asked> asked;
  std::vector<Alert> shown;

  void ask(const Alert& alert, std::function<void(AlertAnswer)> answered) override {
    shown.push_back(alert);
    asked.push_back({alert, std::move(answered)});
  }
  void answer(int button, bool suppressed = false) {
    Asked a = std::move(asked.front());
    asked.pop_front();
    a.answer(AlertAnswer{button, {}, suppressed});
  }
};

// A key store that refuses as a locked keyring does, keeping what it holds.
class LockableKeyStore final : public AIKeyStore {
 public:
  bool locked = false;
  MemoryKeyStore inner;
  std::optional<std::string> key(CloudProvider p) override { return inner.key(p); }
  void setKey(const std::optional<std::string>& key, CloudProvider p) override {
    if (locked) throw AIKeyStoreError::refused("the keyring is locked");
    inner.setKey(key, p);
  }
};

inline LocalModel catalogModel(std::string id, std::string label, int minRAM) {
  LocalModel m;
  m.id = std::move(id);
  m.label = std::move(label);
  m.file = m.id + ".gguf";
  m.url = "https://models.test/" + m.file;
  m.bytes = 16;
  m.sha256 = std::string(64, 'a');
  m.minRAMGB = minRAM;
  return m;
}

// A clip long enough, and plain enough, for a model label.
inline ClipRecord prose(std::string text) {
  ClipRecord c;
  c.kind = ClipKind::text;
  c.text = std::move(text);
  return c;
}

struct AIEngineRig {
  TempDir dir;
  Settings settings{dir.path() / "prefs"};
  AISettings prefs{dir.path() / "prefs"};
  std::shared_ptr<LockableKeyStore> keys = std::make_shared<LockableKeyStore>();
  // The key store the coordinator gets instead of `keys` (a real keyring).
  std::shared_ptr<AIKeyStore> keyStore;
  std::shared_ptr<FakeSystemModel> model = std::make_shared<FakeSystemModel>();
  ManualClock clock;
  HeldAlerts alerts;
  bool panelOpen = true;
  std::vector<LocalModel> catalog = {catalogModel("small", "Small", 8), catalogModel("standard", "Standard", 16)};
  std::uint64_t ram = 16ull << 30;
  std::shared_ptr<HttpClient> cloudSession;
  LocalRuntime::Seams runtimeSeams;
  std::unique_ptr<AIEngine> engine;
  std::unique_ptr<ClipStoreHistory> history;

  AIEngineRig() { settings.setIgnoredApps({}); }

  AIEngine& make() {
    engine = std::make_unique<AIEngine>(AIEngine::Deps{
        prefs, settings, keyStore ? keyStore : keys, model, dir.path() / "data", catalog, ram, clock, &alerts,
        [this] { return panelOpen; }, cloudSession, runtimeSeams});
    settle();
    return *engine;
  }

  // Lets posted results and key-store answers arrive.
  void settle() { QTest::qWait(0); QCoreApplication::processEvents(); }
  bool waitFor(const std::function<bool()>& ready, int ms = 10000) { return QTest::qWaitFor(ready, ms); }

  HistoryStore& store() {
    if (!history) {
      std::filesystem::create_directories(dir.path() / "data");
      Bytes key(32, 7);
      history = std::make_unique<ClipStoreHistory>(std::make_unique<ClipStore>(
          (dir.path() / "data" / "history.db").string(), key, ClipStore::Tokenizer::trigram));
    }
    return *history;
  }
  ClipRecord stored(ClipRecord c, double age = 0) {
    c.created = clock.now() - age;
    c.id = store().insert(c, false);
    return c;
  }

  void install(const LocalModel& m) {
    ModelStore s(dir.path() / "data" / "Models");
    std::filesystem::create_directories(*s.directory(m));
    std::ofstream(*s.fileURL(m)) << std::string(static_cast<std::size_t>(m.bytes), 'x');
    ASSERT_FALSE(s.writeMarker(m));
  }
  // An executable file standing for the model server program.
  std::filesystem::path fakeRuntime() {
    const auto p = dir.path() / "bin" / "llama-server";
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
    return p;
  }
};

}  // namespace vd::test
