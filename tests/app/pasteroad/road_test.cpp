// The main road end to end on a real X server: a copy in one client
// (xclip) is read by the watcher, stored in the encrypted history, found by
// a search and pasted into another client.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/model/AppModel.h"
#include "app/model/HistoryOpening.h"
#include "app/model/ModelFakes.h"
#include "app/model/WatcherCapture.h"
#include "app/paste/ModelPasteHost.h"
#include "app/paste/PasteService.h"
#include "core/store/BlobStore.h"
#include "platform/ClipboardWatcher.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakeRecognizer.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/FakeCaptureSettings.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/X11KeySynth.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Trust.h"
#include "support/PasteProbe.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

namespace fs = std::filesystem;
using test::spinFor;

void copyWithXclip(const QByteArray& text) { ASSERT_TRUE(test::xclipCopy(text)); }

bool anyFileHolds(const fs::path& dir, const std::string& needle) {
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (body.find(needle) != std::string::npos) return true;
  }
  return false;
}

TEST(PasteRoad, ACopyIsStoredEncryptedFoundAndPastedIntoAnotherClient) {
  const fs::path dir = fs::temp_directory_path() / ("vd-road-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string text = "the quietly kept words of the road";

  {
    HistoryOpening opening;
    opening.dataFolder = dir;
    opening.fetchKey = [](bool) { return Bytes(32, 0x5a); };
    opening.log = [](const std::string&) {};
    opening.unixSeconds = [] { return std::int64_t(1'800'000'000); };
    OpenedHistory history = opening.open();
    ASSERT_TRUE(history.store) << history.storeError.value_or("");

    X11Pasteboard pb;
    FakeWorkspace ws;
    ws.front = RunningApp{"org.gnome.TextEditor", "Text Editor", 1};
    X11Trust trust;
    QtClock clock;
    FakeImageCodec codec;
    FakeRecognizer recognizer;
    FakeCaptureSettings captureSettings;
    ClipboardWatcher watcher({pb, ws, trust, clock, codec, captureSettings, TextRules::standard(),
                              [](std::string_view) {}});
    WatcherCapture road(watcher, pb, recognizer);
    test::FakeSettings settings;
    test::RecordingPanel panel;
    test::RecordingAI ai;
    AppModel::Parts parts;
    parts.store = std::move(history.store);
    parts.blobs = std::move(history.blobs);
    parts.settings = &settings;
    parts.capture = &road;
    parts.clock = &clock;
    parts.panel = &panel;
    parts.ai = &ai;
    AppModel model(std::move(parts));
    watcher.setOwner(&model);
    model.start();

    copyWithXclip(QByteArray::fromStdString(text));
    model.setQuery("quietly");
    ASSERT_TRUE(spinFor([&] {
      model.reload();
      return !model.clips().empty();
    })) << "the copy was not recorded";
    const ClipRecord found = model.clips().front();
    EXPECT_EQ(found.text, text);
    EXPECT_GT(found.id, 0);
    EXPECT_FALSE(anyFileHolds(dir, "quietly kept")) << "the history must be encrypted on disk";

    test::PasteProbe probe;
    ASSERT_TRUE(probe.focus());
    X11KeySynth keys;
    ModelPasteHost host(model, panel);
    PasteService service({pb, keys, trust, clock, host, {}});
    EXPECT_EQ(service.paste(found, PasteMode::normal(), false), PasteService::Result::pasting);
    EXPECT_EQ(panel.closes, 1);
    EXPECT_EQ(probe.waitText(QString::fromStdString(text)).toStdString(), text);

    // Restored, and neither the paste nor the restore became a clip.
    ASSERT_TRUE(spinFor([&] {
      const auto types = pb.types();
      return std::find(types.begin(), types.end(), "com.vandrel.own") == types.end();
    })) << "the earlier contents were not put back";
    EXPECT_EQ(pb.string("public.utf8-plain-text"), text);
    spinFor([] { return false; }, 1200);  // a few watcher polls
    model.setQuery("");
    model.reload();
    EXPECT_EQ(model.clips().size(), 1u);
    watcher.setOwner(nullptr);
  }
  fs::remove_all(dir);
}

TEST(PasteRoad, FormattedTextCopiedAsHtmlIsSealedAndPastedBackAsHtml) {
  const fs::path dir = fs::temp_directory_path() / ("vd-road-html-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string html = "<meta charset=\"utf-8\"><b>carefully</b> formatted words";
  const Bytes key(32, 0x5a);

  {
    HistoryOpening opening;
    opening.dataFolder = dir;
    opening.fetchKey = [&](bool) { return key; };
    opening.log = [](const std::string&) {};
    opening.unixSeconds = [] { return std::int64_t(1'800'000'000); };
    OpenedHistory history = opening.open();
    ASSERT_TRUE(history.store) << history.storeError.value_or("");

    X11Pasteboard pb;
    FakeWorkspace ws;
    ws.front = RunningApp{"org.mozilla.firefox", "Firefox", 1};
    X11Trust trust;
    QtClock clock;
    FakeImageCodec codec;
    FakeRecognizer recognizer;
    FakeCaptureSettings captureSettings;
    ClipboardWatcher watcher({pb, ws, trust, clock, codec, captureSettings, TextRules::standard(),
                              [](std::string_view) {}});
    WatcherCapture road(watcher, pb, recognizer);
    test::FakeSettings settings;
    test::RecordingPanel panel;
    test::RecordingAI ai;
    AppModel::Parts parts;
    parts.store = std::move(history.store);
    parts.blobs = std::move(history.blobs);
    parts.settings = &settings;
    parts.capture = &road;
    parts.clock = &clock;
    parts.panel = &panel;
    parts.ai = &ai;
    AppModel model(std::move(parts));
    watcher.setOwner(&model);
    model.start();

    // A browser's copy: HTML and plain text, no RTF.
    test::ClipOwner browser({"text/html", QString::fromStdString(html), "UTF8_STRING", "carefully formatted words"});
    ASSERT_TRUE(browser.ok());
    model.setQuery("carefully");
    ASSERT_TRUE(spinFor([&] {
      model.reload();
      return !model.clips().empty();
    })) << "the copy was not recorded";
    const ClipRecord found = model.clips().front();
    EXPECT_EQ(found.kind, ClipKind::richText);
    ASSERT_TRUE(found.blobHash);
    EXPECT_EQ(found.blobHash->rfind("html:", 0), 0u) << *found.blobHash;
    EXPECT_FALSE(anyFileHolds(dir, "carefully</b>")) << "the payload must be sealed on disk";

    const BlobStore blobs(dir / "blobs", key);
    X11KeySynth keys;
    ModelPasteHost host(model, panel);
    PasteService service({pb, keys, trust, clock, host, blobOpener(blobs)});
    ASSERT_TRUE(service.write(found, PasteMode::normal()));
    EXPECT_EQ(test::xclipPaste("text/html"), QByteArray::fromStdString(html));
    EXPECT_EQ(test::xclipPaste(), QByteArray("carefully formatted words"));
    watcher.setOwner(nullptr);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vd
