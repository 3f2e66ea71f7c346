// The model as the real clipboard watcher's owner, over an in-memory
// pasteboard: what another application copies ends up in the history, a
// one-time code stays in memory and leaves the pasteboard, and the model's
// own clearing is never recorded.

#include <gtest/gtest.h>

#include "ModelFakes.h"
#include "app/model/WatcherCapture.h"
#include "platform/CaptureSettings.h"
#include "platform/ClipboardWatcher.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeRecognizer.h"
#include "platform/fake/FakeTrust.h"
#include "platform/fake/FakeWorkspace.h"

using namespace vd;
using namespace vd::test;

namespace {

class Prefs : public CaptureSettings {
 public:
  int codes = 20;
  bool isPaused() override { return false; }
  std::set<std::string> ignoredApps() override { return {}; }
  bool dontSaveSecrets() override { return true; }
  int codeSeconds() override { return codes; }
  double secretHours() override { return 24; }
  bool cleanLinks() override { return false; }
};

const TextRules& rules() {
  static const TextRules r = [] {
    TextRules t;
    t.verdict = [](std::string_view s) {
      if (s.size() == 6 && s.find_first_not_of("0123456789") == std::string_view::npos)
        return TextRules::Verdict{TextRules::Verdict::Kind::oneTimeCode, {}};
      return TextRules::Verdict{};
    };
    t.codeValue = [](std::string_view s) { return std::string(s); };
    t.colorHex = [](std::string_view) { return std::optional<std::string>(); };
    t.isURL = [](std::string_view) { return false; };
    t.isJSON = [](std::string_view) { return false; };
    t.looksLikeCode = [](std::string_view) { return false; };
    t.cleanLink = [](std::string_view) { return std::optional<TextRules::Cleaned>(); };
    t.urlHost = [](std::string_view) { return std::optional<std::string>(); };
    return t;
  }();
  return r;
}

struct WatchedRig : ModelRig {
  FakePasteboard pb;
  FakeWorkspace ws;
  FakeTrust trust;
  FakeImageCodec codec;
  FakeRecognizer recognizer;
  Prefs prefs;
  std::unique_ptr<ClipboardWatcher> watcher;
  std::unique_ptr<WatcherCapture> road;

  WatchedRig() {
    ws.front = RunningApp{"org.gnome.TextEditor", "Text Editor", 42};
    watcher = std::make_unique<ClipboardWatcher>(
        ClipboardWatcher::Deps{pb, ws, trust, clock, codec, prefs, rules(), [](std::string_view) {}});
    road = std::make_unique<WatcherCapture>(*watcher, pb, recognizer);
    auto h = std::make_unique<FakeHistory>();
    history = h.get();
    AppModel::Parts parts;
    parts.store = std::move(h);
    parts.blobs = std::make_unique<FakeBlobs>();
    parts.settings = &settings;
    parts.capture = road.get();
    parts.clock = &clock;
    parts.panel = &panel;
    parts.ai = &ai;
    model = std::make_unique<AppModel>(std::move(parts));
    watcher->setOwner(model.get());
  }
  ~WatchedRig() { watcher->setOwner(nullptr); }
};

}  // namespace

TEST(ModelWatcher, CopiesBecomeClipsAndCodesLeaveThePasteboard) {
  WatchedRig rig;
  rig.settings.codes = rig.prefs.codes = 20;
  rig.model->start();

  rig.pb.copyText("meeting notes");
  rig.clock.advance(1);
  ASSERT_EQ(rig.history->rows.size(), 1u);
  EXPECT_EQ(rig.history->rows.begin()->second.sourceApp, "org.gnome.TextEditor");
  rig.model->setQuery("notes");
  rig.model->reload();
  EXPECT_EQ(rig.model->clips().size(), 1u);
  rig.model->setQuery("");

  rig.pb.copyText("482913");
  rig.clock.advance(1);
  EXPECT_EQ(rig.history->rows.size(), 1u);  // the code is not stored
  ASSERT_EQ(rig.model->codes().size(), 1u);
  EXPECT_EQ(rig.model->clips().front().id, -1);

  rig.clock.advance(20);
  EXPECT_TRUE(rig.pb.types().empty());  // wiped
  rig.clock.advance(10);
  EXPECT_EQ(rig.history->rows.size(), 1u);  // the empty pasteboard is not a copy
  EXPECT_TRUE(rig.model->codes().empty());  // and the code has expired
}
