// The paste service against in-memory clipboard, keys, trust and clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <filesystem>
#include <map>

#include "app/paste/PasteService.h"
#include "platform/fake/FakeKeySynth.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTrust.h"
#include "platform/fake/ManualClock.h"
#include "platform/watcher/WatcherRig.h"
#include "support/RecordingPasteHost.h"
#include "support/TestImages.h"

namespace vd {
namespace {

const std::string kString = "public.utf8-plain-text";

std::optional<std::string> plain(FakePasteboard& pb) { return pb.string(kString); }

Bytes bytes(std::string_view s) { return bytesOf(s); }

ClipRecord clip(ClipKind kind, std::string text, std::optional<std::string> blob = {}) {
  ClipRecord r;
  r.id = 7;
  r.kind = kind;
  r.text = std::move(text);
  r.blobHash = std::move(blob);
  return r;
}

struct Rig {
  FakePasteboard board;
  FakeKeySynth keys;
  FakeTrust trust;
  ManualClock timing;
  test::RecordingPasteHost host;
  std::map<std::string, Bytes> blobs{
      {"aaa", bytes("{\\rtf1 hi}")}, {"png1", test::solidPngBytes(Qt::red, 4, 3)}, {"notpng", bytes("garbage")}};
  std::vector<std::int64_t> own;
  std::vector<double> postedAt;
  const bool observed = [this] {
    board.setOwnWriteObserver([this](std::int64_t cc) { own.push_back(cc); });
    return true;
  }();
  std::unique_ptr<PasteService> owned = std::make_unique<PasteService>(PasteService::Deps{
      board, keys, trust, timing, host, [this](const std::string& name) -> std::optional<Bytes> {
        auto it = blobs.find(name);
        if (it == blobs.end()) return std::nullopt;
        return it->second;
      }});
  PasteService& service = *owned;

  Rig() {
    keys.onPost = [this](const std::string&) { postedAt.push_back(timing.now()); };
    board.copyText("earlier");
  }

  std::vector<std::string> types() {
    std::vector<std::string> out;
    for (const auto& item : board.items())
      for (const auto& [type, data] : item) out.push_back(type);
    return out;
  }
};

TEST(PasteServiceWrite, WritesTheTypesOfEachKindAndModeWithBothMarkers) {
  const std::string S = "public.utf8-plain-text", R = "public.rtf", P = "public.png",
                    T = "public.tiff", H = "public.html";
  struct Case {
    const char* name;
    ClipRecord clip;
    PasteMode mode;
    std::vector<std::string> types;
  };
  const std::vector<Case> cases = {
      {"text", clip(ClipKind::text, "hello"), PasteMode::normal(), {S}},
      {"color", clip(ClipKind::color, "#FF0000"), PasteMode::normal(), {S}},
      {"url", clip(ClipKind::url, "https://x.test/"), PasteMode::normal(), {S}},
      {"code", clip(ClipKind::code, "int x;"), PasteMode::normal(), {S}},
      {"json", clip(ClipKind::json, "{}"), PasteMode::normal(), {S}},
      {"rich text", clip(ClipKind::richText, "hi", "rtf:aaa"), PasteMode::normal(), {R, S}},
      {"rich text, blob gone", clip(ClipKind::richText, "hi", "rtf:zzz"), PasteMode::normal(), {S}},
      {"rich text, no colon", clip(ClipKind::richText, "hi", "aaa"), PasteMode::normal(), {S}},
      {"rich text, plain", clip(ClipKind::richText, "hi", "rtf:aaa"), PasteMode::plain(), {S}},
      {"rich text captured as HTML", clip(ClipKind::richText, "hi", "html:aaa"), PasteMode::normal(), {H, S}},
      {"rich text captured as HTML, plain", clip(ClipKind::richText, "hi", "html:aaa"), PasteMode::plain(), {S}},
      {"image", clip(ClipKind::image, "", "img:png1"), PasteMode::normal(), {P, T}},
      {"image, plain", clip(ClipKind::image, "", "img:png1"), PasteMode::plain(), {P, T}},
      {"image, undecodable", clip(ClipKind::image, "", "img:notpng"), PasteMode::normal(), {P}},
      {"text mode on an image", clip(ClipKind::image, "", "img:png1"), PasteMode::text(""), {S}},
      {"text mode on rich text",
       clip(ClipKind::richText, "hi", "rtf:aaa"),
       PasteMode::text("HI"),
       {S}},
      {"file", clip(ClipKind::file, "file:///tmp/a.txt"), PasteMode::normal(), {}},
      {"file, plain", clip(ClipKind::file, "file:///tmp/a.txt"), PasteMode::plain(), {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    const auto cc = rig.service.write(c.clip, c.mode);
    ASSERT_TRUE(cc) << c.name;
    auto expected = c.types;
    expected.push_back("com.vandrel.own");
    expected.push_back("org.nspasteboard.TransientType");
    EXPECT_EQ(rig.types(), expected) << c.name;
    const auto written = rig.board.items();
    for (const auto& [type, data] : written.at(0))
      if (type.find("vandrel.own") != std::string::npos ||
          type.find("Transient") != std::string::npos)
        EXPECT_EQ(data, bytes("x")) << c.name;
    EXPECT_EQ(rig.own, std::vector<std::int64_t>{*cc}) << c.name;
    EXPECT_EQ(*cc, rig.board.changeCount()) << c.name;
  }
}

TEST(PasteServiceWrite, WritesTheRightBytes) {
  Rig rig;
  rig.service.write(clip(ClipKind::richText, "hi", "rtf:aaa"), PasteMode::normal());
  EXPECT_EQ(rig.board.items().at(0).at(0).second, rig.blobs["aaa"]);
  EXPECT_EQ(plain(rig.board), "hi");

  rig.service.write(clip(ClipKind::richText, "hi", "rtf:aaa"), PasteMode::text(""));
  EXPECT_EQ(rig.board.items().at(0).at(0), (std::pair<std::string, Bytes>{kString, Bytes{}}));

  rig.service.write(clip(ClipKind::image, "", "img:png1"), PasteMode::normal());
  EXPECT_EQ(rig.board.items().at(0).at(0).second, rig.blobs["png1"]);
  const Bytes tiff = rig.board.items().at(0).at(1).second;
  EXPECT_TRUE(QImage::fromData(tiff.data(), int(tiff.size()), "TIFF").size() == QSize(4, 3));
}

TEST(PasteServiceWrite, ReadsBlobsFromTheEncryptedFolderAndSkipsOnesThatDoNotOpen) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("vd-paste-blobs-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  BlobStore store(dir, Bytes(32, 0x11));
  const Bytes rtf = bytes("{\\rtf1 sealed}");
  const std::string name = store.save(rtf);
  BlobStore otherKey(dir, Bytes(32, 0x22));
  for (const auto& [opener, expected] : std::vector<std::pair<BlobOpener, std::vector<Bytes>>>{
           {blobOpener(store), {rtf, bytes("sealed")}},
           {blobOpener(otherKey), {bytes("sealed")}},
       }) {
    FakePasteboard board;
    FakeKeySynth keys;
    FakeTrust trust;
    ManualClock timing;
    test::RecordingPasteHost host;
    PasteService service({board, keys, trust, timing, host, opener});
    service.write(clip(ClipKind::richText, "sealed", "rtf:" + name), PasteMode::normal());
    std::vector<Bytes> written;
    const auto items = board.items();
    for (const auto& [type, data] : items.at(0))
      if (data != bytes("x")) written.push_back(data);
    EXPECT_EQ(written, expected);
  }
  std::filesystem::remove_all(dir);
}

TEST(PasteServiceWrite, FileClipsWriteOneURLPerLineDroppingEmptyAndUnparsableLines) {
  Rig rig;
  rig.service.write(clip(ClipKind::file, "file:///tmp/a.txt\n\nfile:///tmp/b%20c.txt\nnot a url"),
                    PasteMode::normal());
  EXPECT_EQ(rig.board.fileURLs(),
            (std::vector<std::string>{"file:///tmp/a.txt", "file:///tmp/b%20c.txt"}));
}

TEST(PasteServiceWrite, AClipWithoutContentLeavesTheClipboardAlone) {
  for (const ClipRecord& c : {clip(ClipKind::image, "", "img:gone"), clip(ClipKind::image, ""),
                              clip(ClipKind::file, "\n\nnot a url\n")}) {
    Rig rig;
    EXPECT_FALSE(rig.service.write(c, PasteMode::normal()));
    EXPECT_FALSE(rig.service.write(c, PasteMode::plain()));
    EXPECT_EQ(plain(rig.board), "earlier");
    EXPECT_TRUE(rig.own.empty());
  }
}

TEST(PasteServiceTitle, NamesTheClipOnThePermissionCard) {
  ClipRecord secret = clip(ClipKind::text, "hunter2");
  secret.secret = true;
  ClipRecord file = clip(ClipKind::file, "file:///a\nfile:///b");
  file.meta = "2 files";
  ClipRecord secretImage = clip(ClipKind::image, "");
  secretImage.secret = true;
  std::string flags;
  for (int i = 0; i < 45; ++i)
    flags += "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";  // a flag: one character
  std::string flags40;
  for (int i = 0; i < 40; ++i) flags40 += "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
  struct Case {
    ClipRecord clip;
    std::string title;
  };
  for (const Case& c : std::vector<Case>{
           {clip(ClipKind::text, "first line\nsecond"), "first line second"},
           {clip(ClipKind::code, std::string(100, 'a')), std::string(40, 'a')},
           {secret, "secret"},
           {secretImage, "image"},
           {file, "2 files"},
           {clip(ClipKind::text, flags), flags40},
           {clip(ClipKind::text, ""), ""},
       })
    EXPECT_EQ(permissionCardTitle(c.clip), c.title);
}

TEST(PasteServicePaste, WithoutTrustOnlyCopiesAndRaisesTheCard) {
  Rig rig;
  rig.trust.trusted = false;
  EXPECT_EQ(rig.service.paste(clip(ClipKind::text, "two\nlines"), PasteMode::normal(), false),
            PasteService::Result::copiedOnly);
  EXPECT_EQ(plain(rig.board), "two\nlines");
  EXPECT_EQ(rig.host.cards, std::vector<std::string>{"two lines"});
  rig.timing.advance(5);
  EXPECT_TRUE(rig.keys.posted.empty());
  EXPECT_EQ(plain(rig.board), "two\nlines");
  EXPECT_EQ(rig.host.closes, 0);
}

TEST(PasteServicePaste, PostsCtrlVThenRestoresTheEarlierContents) {
  Rig rig;
  const double start = rig.timing.now();
  EXPECT_EQ(rig.service.paste(clip(ClipKind::text, "new"), PasteMode::normal(), false),
            PasteService::Result::pasting);
  EXPECT_EQ(rig.host.closes, 1);
  EXPECT_TRUE(rig.keys.posted.empty()) << "posted only after the delay";
  EXPECT_EQ(plain(rig.board), "new");
  rig.timing.advance(0.06);
  ASSERT_EQ(rig.postedAt.size(), 1u);
  EXPECT_NEAR(rig.postedAt[0] - start, 0.06, 1e-6);
  rig.timing.advance(0.39);
  EXPECT_EQ(plain(rig.board), "new");
  rig.timing.advance(0.02);
  EXPECT_EQ(plain(rig.board), "earlier");
  EXPECT_EQ(rig.own.size(), 2u) << "the write and the restore are both ours";
  EXPECT_EQ(rig.own.back(), rig.board.changeCount());
  EXPECT_EQ(rig.timing.pending(), 0u);
}

TEST(PasteServicePaste, KeepOpenLeavesThePanelAndUsesTheShortDelay) {
  Rig rig;
  rig.service.paste(clip(ClipKind::text, "q"), PasteMode::normal(), true);
  EXPECT_EQ(rig.host.closes, 0);
  rig.timing.advance(0.02);
  EXPECT_EQ(rig.keys.posted, std::vector<std::string>{"ctrl+v"});
}

TEST(PasteServicePaste, WaitsForShiftSuperAndAltButNotCtrl) {
  struct Case {
    uint32_t held;
    std::optional<double> releasedAfter;  // from the paste; nothing: never
    double postedAt;                      // from the paste
  };
  for (const Case& c : std::vector<Case>{
           {KeySynth::Ctrl, std::nullopt, 0.06},
           {KeySynth::Shift, 0.3, 0.30},
           {KeySynth::Super, 0.3, 0.30},
           {KeySynth::Alt | KeySynth::Ctrl, 0.3, 0.30},
           {KeySynth::Shift, std::nullopt, 0.06 + 1.0},
       }) {
    Rig rig;
    rig.keys.held = c.held;
    const double start = rig.timing.now();
    rig.service.paste(clip(ClipKind::text, "x"), PasteMode::normal(), false);
    if (c.releasedAfter) {
      rig.timing.advance(*c.releasedAfter);
      rig.keys.held &= KeySynth::Ctrl;
    }
    rig.timing.advance(1.5);
    ASSERT_EQ(rig.postedAt.size(), 1u) << c.held;
    EXPECT_NEAR(rig.postedAt[0] - start, c.postedAt, 0.021) << c.held;
  }
}

TEST(PasteServicePaste, RestoreIsTimedFromTheKeystroke) {
  Rig rig;
  rig.keys.held = KeySynth::Shift;
  const double start = rig.timing.now();
  rig.service.paste(clip(ClipKind::text, "new"), PasteMode::normal(), false);
  rig.timing.advance(0.9);
  EXPECT_TRUE(rig.keys.posted.empty());
  EXPECT_EQ(plain(rig.board), "new") << "the old contents must not be back before Ctrl+V";
  rig.timing.advance(0.2);  // the wait ends at 1.06
  ASSERT_EQ(rig.postedAt.size(), 1u);
  EXPECT_EQ(plain(rig.board), "new");
  rig.timing.advance(start + 1.06 + 0.41 - rig.timing.now());
  EXPECT_EQ(plain(rig.board), "earlier");
}

TEST(PasteServicePaste, AForeignCopyWithinTheWindowIsNotOverwritten) {
  Rig rig;
  rig.service.paste(clip(ClipKind::text, "new"), PasteMode::normal(), false);
  rig.timing.advance(0.2);
  rig.board.copyText("someone else");
  rig.timing.advance(3);
  EXPECT_EQ(plain(rig.board), "someone else");
  EXPECT_EQ(rig.own.size(), 1u);
}

TEST(PasteServicePaste, ALaterPasteWinsOverTheEarliersRestore) {
  Rig rig;
  rig.service.paste(clip(ClipKind::text, "one"), PasteMode::normal(), false);
  rig.timing.advance(0.2);
  rig.service.paste(clip(ClipKind::text, "two"), PasteMode::normal(), false);
  rig.timing.advance(0.3);  // the first restore comes due and finds "two"
  EXPECT_EQ(plain(rig.board), "two");
  rig.timing.advance(3);
  EXPECT_EQ(plain(rig.board), "one") << "the second paste's snapshot held the first clip";
}

TEST(PasteServicePaste, OnALazyClipboardWaitsUntilTheTargetFetched) {
  Rig rig;
  rig.board.lazy = true;
  rig.service.paste(clip(ClipKind::text, "new"), PasteMode::normal(), false);
  rig.timing.advance(0.06 + 0.4 + 0.2);
  EXPECT_EQ(plain(rig.board), "new") << "not fetched yet";
  rig.board.fetched = 1;
  rig.timing.advance(0.05 + PasteService::kFetchSettle + 0.001);
  EXPECT_EQ(plain(rig.board), "earlier");
}

TEST(PasteServicePaste, ATargetThatNeverFetchesKeepsTheClipAndNothingHangs) {
  Rig rig;
  rig.board.lazy = true;
  rig.service.paste(clip(ClipKind::text, "new"), PasteMode::normal(), false);
  rig.timing.advance(10);
  EXPECT_EQ(plain(rig.board), "new");
  EXPECT_EQ(rig.timing.pending(), 0u);
}

TEST(PasteServicePaste, AKeystrokeThatCannotBePostedLeavesTheClip) {
  Rig rig;
  rig.keys.fails = true;
  EXPECT_EQ(rig.service.paste(clip(ClipKind::text, "new"), PasteMode::normal(), false),
            PasteService::Result::pasting);
  rig.timing.advance(5);
  EXPECT_EQ(plain(rig.board), "new");
  EXPECT_EQ(rig.timing.pending(), 0u);
}

TEST(PasteServicePaste, AClipWithoutContentPastesNothingAndSaysSo) {
  for (bool trusted : {true, false}) {
    Rig rig;
    rig.trust.trusted = trusted;
    EXPECT_EQ(rig.service.paste(clip(ClipKind::image, "", "img:gone"), PasteMode::normal(), false),
              PasteService::Result::nothingToPaste);
    rig.timing.advance(5);
    EXPECT_TRUE(rig.keys.posted.empty());
    EXPECT_EQ(plain(rig.board), "earlier");
    EXPECT_EQ(rig.host.toasts, std::vector<std::string>{PasteService::kNothingToPaste});
    EXPECT_TRUE(rig.host.cards.empty());
  }
}

TEST(PasteServicePaste, PendingStepsDoNothingOnceTheServiceIsGone) {
  Rig rig;
  rig.service.paste(clip(ClipKind::text, "new"), PasteMode::normal(), false);
  rig.owned.reset();
  rig.timing.advance(5);
  EXPECT_TRUE(rig.keys.posted.empty());
  EXPECT_EQ(plain(rig.board), "new");
}

TEST(PasteServiceWatcher, NeitherTheWriteNorItsRestoreBecomesAClip) {
  test::WatcherRig w;
  w.pb.copyText("earlier");
  w.settle();
  ASSERT_EQ(w.sink.texts(), std::vector<std::string>{"earlier"});

  FakeKeySynth keys;
  test::RecordingPasteHost host;
  PasteService service({w.pb, keys, w.trust, w.clock, host, {}});
  ASSERT_TRUE(service.write(clip(ClipKind::text, "copied"), PasteMode::normal()));
  w.settle();
  w.pb.copyText("again");
  w.settle();
  ASSERT_EQ(w.sink.texts(), (std::vector<std::string>{"earlier", "again"}));

  EXPECT_EQ(service.paste(clip(ClipKind::text, "pasted"), PasteMode::normal(), false),
            PasteService::Result::pasting);
  w.clock.advance(0.1);
  ASSERT_EQ(keys.posted.size(), 1u);
  w.clock.advance(0.5);  // restored as it was: a foreign copy without markers
  EXPECT_EQ(w.pb.string(kString), "again");
  EXPECT_EQ(w.pb.types(), std::vector<std::string>{kString});
  w.settle();
  EXPECT_EQ(w.sink.texts(), (std::vector<std::string>{"earlier", "again"}));

  w.pb.copyText("again");  // the same text copied anew is recorded
  w.settle();
  EXPECT_EQ(w.sink.texts(), (std::vector<std::string>{"earlier", "again", "again"}));
}

}  // namespace
}  // namespace vd
