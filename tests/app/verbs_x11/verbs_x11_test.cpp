// The model's clip verbs on a real desktop: the X11 clipboard watched by the
// real watcher, real keystrokes through XTEST into real clients, the history
// key in the session's keyring and the encrypted database on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/ai/AICoordinator.h"
#include "app/model/AppCaptureSettings.h"
#include "app/model/ModelWiring.h"
#include "app/model/ScriptedAI.h"
#include "app/panel/PanelService.h"
#include "app/settings/Settings.h"
#include "core/capture/TextRules.h"
#include "core/store/ClipStore.h"
#include "core/text/Transforms.h"
#include "platform/ClipboardWatcher.h"
#include "platform/KeyVault.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/SecretServiceStore.h"
#include "platform/x11/TesseractRecognizer.h"
#include "platform/x11/X11KeySynth.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11Workspace.h"
#include "support/PasteProbe.h"
#include "support/TempDir.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::PasteProbe;
using test::spinFor;

// One application's worth of parts, made once for the whole program: the
// model is made once per process, like the application's.
struct Desktop {
  test::TempDir data, config;
  X11Pasteboard pb;
  X11Workspace ws;
  X11Trust trust;
  QtClock clock;
  QtImageCodec codec;
  TesseractRecognizer recognizer;
  SecretServiceStore keyring;
  Settings settings{config.path()};
  AppCaptureSettings prefs{settings};
  ClipboardWatcher watcher{{pb, ws, trust, clock, codec, prefs, TextRules::standard(), {}}};
  NoPanel panel;
  test::ScriptedAI ai;
  X11KeySynth keys;
  test::RecordingAlerts alerts;
  AppModel* model = nullptr;
  std::vector<std::string> toasts;
  std::unique_ptr<ClipStore> reader;

  Desktop() {
    ai.setClock(&clock);
    ModelWiring wiring{data.path(), keyring, watcher, pb, recognizer, clock, trust, settings, panel, ai, {}};
    wiring.keys = &keys;
    wiring.alerts = &alerts;
    model = &wiring.makeShared();
    QObject::connect(model, &AppModel::toastChanged, [this] {
      if (model->toast()) toasts.push_back(model->toast()->text);
    });
    if (model->storeError()) return;
    model->start();
    reader = std::make_unique<ClipStore>((data.path() / "history.db").string(), KeyVault::key(keyring),
                                         ClipStore::Tokenizer::trigram);
  }
  ~Desktop() {
    watcher.setOwner(nullptr);
    delete model;
  }

  static Desktop& get() {
    static std::unique_ptr<Desktop> d = std::make_unique<Desktop>();
    return *d;
  }

  std::vector<std::string> queued() {
    model->reload();
    std::vector<std::string> out;
    for (const auto& c : model->queue()) out.push_back(c.text);
    return out;
  }
  std::optional<ClipRecord> stored(const std::string& text) {
    for (const auto& c : reader->search("", {}, 200))
      if (c.text == text) return c;
    return std::nullopt;
  }
  void emptyQueue() {
    reader->clearQueue();
    model->reload();
  }
};

class VerbsDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.keys.available());
    ASSERT_FALSE(d.model->storeError()) << *d.model->storeError();
    d.emptyQueue();
    d.toasts.clear();
  }
  Desktop& d = Desktop::get();
};

TEST_F(VerbsDesktop, SelectedTextIsQueuedByARealCopyAndPastedIntoAnotherClient) {
  PasteProbe source(QStringLiteral("vd-queue-source"));
  ASSERT_TRUE(source.focus());
  ASSERT_TRUE(source.set(QStringLiteral("words picked in the source")));
  d.model->copyIntoQueue();
  EXPECT_EQ(source.nextKey().value_or(""), QStringLiteral("ctrl+c"));
  ASSERT_TRUE(spinFor([&] { return d.queued() == std::vector<std::string>{"words picked in the source"}; }, 10000))
      << "the copy was not queued";
  EXPECT_FALSE(d.model->queueCaptureArmed());

  PasteProbe target(QStringLiteral("vd-queue-target"));
  ASSERT_TRUE(target.focus());
  d.model->pasteNext();
  EXPECT_EQ(target.waitText(QStringLiteral("words picked in the source")).toStdString(),
            "words picked in the source");
  EXPECT_TRUE(d.queued().empty());
}

TEST_F(VerbsDesktop, AClipQueuedTwiceKeepsOneEntryAfterAPaste) {
  ASSERT_TRUE(d.model->saveDerived("queued twice over", std::nullopt));
  const ClipRecord clip = *d.model->selected();
  d.model->enqueue(clip);
  d.model->enqueue(clip);
  EXPECT_EQ(d.toasts, (std::vector<std::string>{"Added to queue (1)", "Added to queue (2)"}));

  PasteProbe target;
  ASSERT_TRUE(target.focus());
  d.model->pasteNext();
  EXPECT_EQ(target.waitText(QStringLiteral("queued twice over")).toStdString(), "queued twice over");
  EXPECT_EQ(d.queued(), std::vector<std::string>{"queued twice over"});
  EXPECT_EQ(d.reader->queueCount(), 1);
}

TEST_F(VerbsDesktop, ATerminalGetsItsOwnCopyKey) {
  PasteProbe terminal(QStringLiteral("vd-terminal"), false,
                      {QStringLiteral("--class"), QStringLiteral("gnome-terminal-server,Gnome-terminal"),
                       QStringLiteral("--terminal")});
  ASSERT_TRUE(terminal.focus());
  ASSERT_TRUE(terminal.set(QStringLiteral("ls -l output")));
  EXPECT_EQ(d.keys.frontKeys().copy, ClipboardKeys::Chord::ctrlShift);
  d.model->copyIntoQueue();
  EXPECT_EQ(terminal.nextKey().value_or(""), QStringLiteral("ctrl+shift+c"));
  ASSERT_TRUE(spinFor([&] { return d.queued() == std::vector<std::string>{"ls -l output"}; }, 10000));
}

TEST_F(VerbsDesktop, DerivedClipsComeFromTheApplicationAndCodesStayInMemory) {
  ASSERT_TRUE(d.model->saveDerived("a plain sentence to shout", std::nullopt));
  const ClipRecord source = *d.model->selected();
  d.model->applyTransform(*Transforms::find("upper"), source);
  ASSERT_TRUE(spinFor([&] { return d.stored("A PLAIN SENTENCE TO SHOUT").has_value(); }, 10000));
  EXPECT_EQ(d.stored("A PLAIN SENTENCE TO SHOUT")->sourceApp, "com.vandrel.app");
  EXPECT_EQ(d.toasts.back(), "UPPERCASE saved as a new clip");

  const auto count = d.reader->count();
  ASSERT_TRUE(d.model->saveDerived("482913", std::nullopt));
  EXPECT_EQ(d.reader->count(), count);
  ASSERT_FALSE(d.model->codes().empty());
  EXPECT_EQ(d.model->codes().front().text, "482913");
  EXPECT_LT(d.model->codes().front().id, 0);
}

TEST_F(VerbsDesktop, ASnippetPastesItsRenderedText) {
  ASSERT_TRUE(test::xclipCopy("Ann"));
  ASSERT_TRUE(spinFor([&] { return d.pb.string("public.utf8-plain-text") == std::string("Ann"); }));
  PasteProbe target;
  ASSERT_TRUE(target.focus());
  d.model->insert(Snippet{0, ";hi", "Greeting", "Hi {clipboard}"});
  EXPECT_EQ(target.waitText(QStringLiteral("Hi Ann")).toStdString(), "Hi Ann");
}

TEST_F(VerbsDesktop, AnAIResultIsSavedAndAIOffSaysSo) {
  d.ai.engineService->script = {test::ScriptedAIService::answer("the gist of it", 0.2)};
  ClipRecord clip;
  clip.kind = ClipKind::text;
  clip.text = "a long text to be summarised";
  d.model->runAI(AIAction::summarise, RewriteStyle::shorter, "English", "", clip);
  ASSERT_TRUE(spinFor([&] { return d.stored("the gist of it").has_value(); }, 10000));
  EXPECT_EQ(d.stored("the gist of it")->sourceApp, "com.vandrel.app");
  ASSERT_TRUE(spinFor([&] { return d.toasts.back() == "Done. Saved as a new clip, badged Made by Vandrel."; }));
  EXPECT_FALSE(d.ai.running());

  // The application as shipped: AI off.
  AIOff off;
  AppModel::Parts parts;
  parts.ai = &off;
  parts.clock = &d.clock;
  AppModel plain(std::move(parts));
  std::vector<std::string> said;
  QObject::connect(&plain, &AppModel::toastChanged, [&] {
    if (plain.toast()) said.push_back(plain.toast()->text);
  });
  plain.runAI(AIAction::summarise, RewriteStyle::shorter, "English", "", clip);
  EXPECT_EQ(said, (std::vector<std::string>{"Working on it…", "AI is off. Turn it on in Settings > AI."}));
}

}  // namespace
}  // namespace vd
