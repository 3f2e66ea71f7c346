// The clipboard watcher's poll, settle and read decisions over fakes.
#include <gtest/gtest.h>

#include "core/crypto/Hashing.h"
#include "WatcherRig.h"

namespace vd {
namespace {

using test::bytes;
using test::WatcherRig;

constexpr const char* kText = "public.utf8-plain-text";

TEST(ClipboardWatcher, ContentPresentAtStartIsNeverRecorded) {
  WatcherRig rig(false);
  rig.pb.copyText("before start");
  rig.make();  // created after the copy: that content is the baseline
  rig.watcher->start();
  rig.settle();
  EXPECT_TRUE(rig.sink.clips.empty());

  rig.pb.copyText("first");
  rig.settle();
  ASSERT_EQ(rig.sink.texts(), std::vector<std::string>{"first"});
  EXPECT_EQ(rig.sink.clips[0].second, rig.pb.changeCount());
}

TEST(ClipboardWatcher, PollReadsOnlyTheCountAndSettlesBeforeReading) {
  WatcherRig rig;
  rig.clock.advance(5);
  EXPECT_EQ(rig.pb.reads, 0);

  rig.pb.copyText("hello");
  rig.clock.advance(0.25);  // the tick sees the change
  EXPECT_TRUE(rig.sink.clips.empty());
  rig.clock.advance(0.059);
  EXPECT_TRUE(rig.sink.clips.empty());
  rig.clock.advance(0.002);  // 60 ms after the tick
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"hello"});
}

TEST(ClipboardWatcher, TwoChangesWithinTheSettleTimeGiveOneReadOfTheLast) {
  WatcherRig rig;
  rig.pb.copyText("draft");
  rig.clock.advance(0.25);   // tick: settle until 0.31
  rig.clock.advance(0.03);
  rig.pb.copyText("final");  // changes while settling
  rig.settle();
  rig.clock.advance(2);
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"final"});
  EXPECT_EQ(rig.pb.reads, 1);
}

TEST(ClipboardWatcher, WordOfAChangeStartsTheSettleAtOnce) {
  WatcherRig rig(true, true);
  rig.clock.advance(0.01);  // just after a start, long before the first tick
  rig.pb.copyText("hello");
  rig.clock.advance(0.059);
  EXPECT_TRUE(rig.sink.clips.empty());
  rig.clock.advance(0.002);  // 60 ms after the copy, no tick in between
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"hello"});
  EXPECT_EQ(rig.pb.reads, 1);
  rig.clock.advance(5);  // the poll finds nothing more to read
  EXPECT_EQ(rig.pb.reads, 1);
  EXPECT_EQ(rig.sink.clips.size(), 1u);
}

TEST(ClipboardWatcher, AChangeNobodyToldOfIsFoundByThePoll) {
  WatcherRig rig(true, true);
  rig.pb.silent = true;
  rig.pb.copyText("untold");
  rig.clock.advance(0.2);
  EXPECT_TRUE(rig.sink.clips.empty());
  rig.clock.advance(0.05 + 0.061);  // the tick at 0.25, then the settle
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"untold"});
}

TEST(ClipboardWatcher, WithWordOfChangesTwoCopiesWithinTheSettleGiveOneReadOfTheLast) {
  WatcherRig rig(true, true);
  rig.pb.copyText("draft");
  rig.clock.advance(0.03);
  rig.pb.copyText("final");  // told while settling: the settle after it starts at once
  rig.clock.advance(0.03 + 0.061);
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"final"});
  EXPECT_LT(rig.clock.now() - 1'800'000'000.0, ClipboardWatcher::kPollInterval);
  rig.clock.advance(2);
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"final"});
  EXPECT_EQ(rig.pb.reads, 1);
}

TEST(ClipboardWatcher, WithWordOfChangesOwnWritesAreStillSkippedOnce) {
  WatcherRig rig(true, true);
  rig.pb.write({{{kText, bytes("pasted")}}});
  rig.clock.advance(1);
  EXPECT_TRUE(rig.sink.clips.empty());
  EXPECT_TRUE(rig.watcher->ownChangeCounts().empty());
  rig.pb.copyText("pasted");
  rig.clock.advance(0.061);
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"pasted"});
}

TEST(ClipboardWatcher, OwnWriteIsSkippedOnceAndALaterForeignCopyIsRecorded) {
  WatcherRig rig;
  // A write through the watched pasteboard registers itself.
  const std::int64_t cc = rig.pb.write({{{kText, bytes("pasted")}}});
  EXPECT_TRUE(rig.watcher->ownChangeCounts().contains(cc));
  rig.settle();
  EXPECT_TRUE(rig.sink.clips.empty());
  EXPECT_FALSE(rig.watcher->ownChangeCounts().contains(cc));

  rig.pb.copyText("pasted");  // the same text, copied by someone else
  rig.settle();
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"pasted"});

  // A count registered by hand works the same.
  rig.pb.copyText("restored");
  rig.watcher->noteOwnChange(rig.pb.changeCount());
  rig.settle();
  EXPECT_EQ(rig.sink.clips.size(), 1u);
}

TEST(ClipboardWatcher, ACopyMadeDuringTheReadsIsNeverTakenForTheOneBefore) {
  // The types are read first, the data after: another client may copy in
  // between. What the reads gave then belongs to neither copy.
  struct Case {
    const char* what;
    Pasteboard::Item first;
    std::string readType;
    Pasteboard::Item newer;
    std::vector<std::string> recorded;
  };
  const Case cases[] = {
      {"concealed copy between the types and the text",
       {{kText, bytes("notes")}}, kText,
       {{kText, bytes("hunter2")}, {"org.nspasteboard.ConcealedType", bytes("")}}, {}},
      {"ordinary copy between the types and the text: read on its own",
       {{kText, bytes("notes")}}, kText, {{kText, bytes("second")}}, {"second"}},
  };
  for (const Case& c : cases) {
    WatcherRig rig;
    bool pending = true;
    rig.pb.onRead = [&](std::string_view type) {
      if (!pending || type != c.readType) return;
      pending = false;
      rig.pb.copy(c.newer);
    };
    rig.pb.copy(c.first);
    rig.settle();
    rig.clock.advance(1);
    EXPECT_EQ(rig.sink.texts(), c.recorded) << c.what;
    EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(),
                         "watcher: the clipboard changed while it was read, not recorded"),
              1)
        << c.what;
  }
}

TEST(ClipboardWatcher, MarkedPasteboardsAreSkipped) {
  struct Case {
    const char* marker;
    bool recorded;
  };
  const Case cases[] = {
      {"com.vandrel.own", false},  // never registered, still ours
      {"org.nspasteboard.ConcealedType", false},
      {"org.nspasteboard.TransientType", false},
      {"org.nspasteboard.AutoGeneratedType", false},
      {"com.agilebits.onepassword", false},
      {"com.apple.is-remote-clipboard", true},  // another device: recorded
  };
  for (const Case& c : cases) {
    WatcherRig rig;
    rig.pb.copy({{kText, bytes("x")}, {c.marker, bytes("")}});
    rig.settle();
    EXPECT_EQ(rig.sink.clips.size(), c.recorded ? 1u : 0u) << c.marker;
  }
}

TEST(ClipboardWatcher, CaptureBlockedFollowsTheTrustAndIsKeptWhilePaused) {
  WatcherRig rig;
  rig.trust.pasteboard = false;
  rig.pb.copyText("a");
  rig.settle();
  EXPECT_EQ(rig.sink.blocked, std::vector<bool>{true});
  EXPECT_TRUE(rig.sink.clips.empty());

  rig.settings.paused = true;
  rig.trust.pasteboard = true;
  rig.pb.copyText("b");
  rig.settle();
  EXPECT_EQ(rig.sink.blocked, std::vector<bool>{true});  // untouched while paused
  EXPECT_TRUE(rig.sink.clips.empty());

  rig.settings.paused = false;
  rig.pb.copyText("c");
  rig.settle();
  EXPECT_EQ(rig.sink.blocked, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"c"});
}

TEST(ClipboardWatcher, IgnoreRulesAndTheSourceOfAClip) {
  struct Case {
    const char* what;
    std::optional<std::string> front;
    std::optional<std::string> marker;
    bool recorded;
    std::optional<std::string> sourceApp;
  };
  const Case cases[] = {
      {"front application tested first", "org.keepassxc.KeePassXC", "org.gnome.TextEditor", false, {}},
      {"marker names an ignored application", "org.gnome.TextEditor", "org.keepassxc.KeePassXC", false, {}},
      {"our own window in front", "com.vandrel.app", {}, false, {}},
      {"marker names the source", "org.gnome.TextEditor", "org.example.Sync", true, "org.example.Sync"},
      {"empty marker falls back to the front", "org.gnome.TextEditor", "", true, "org.gnome.TextEditor"},
      {"no front application", {}, {}, true, {}},
  };
  for (const Case& c : cases) {
    WatcherRig rig;
    rig.ws.front = c.front ? std::optional<RunningApp>(RunningApp{c.front, "Front Name", 7}) : std::nullopt;
    Pasteboard::Item item{{kText, bytes("copied")}};
    if (c.marker) item.emplace_back("org.nspasteboard.source", bytes(*c.marker));
    rig.pb.copy(item);
    rig.settle();
    ASSERT_EQ(rig.sink.clips.size(), c.recorded ? 1u : 0u) << c.what;
    if (!c.recorded) continue;
    const ClipRecord& r = rig.sink.clips[0].first;
    EXPECT_EQ(r.sourceApp, c.sourceApp) << c.what;
    // The name always comes from the front application.
    EXPECT_EQ(r.sourceName, c.front ? std::optional<std::string>("Front Name") : std::nullopt) << c.what;
  }
}

TEST(ClipboardWatcher, TextIsPreferredOverAnImage) {
  WatcherRig rig;
  rig.pb.copy({{"public.png", FakeImageCodec::image(10, 10)}, {kText, bytes("caption")}});
  rig.settle();
  ASSERT_EQ(rig.sink.clips.size(), 1u);
  EXPECT_EQ(rig.sink.clips[0].first.kind, ClipKind::text);
  EXPECT_FALSE(rig.watcher->pendingImage());
}

TEST(ClipboardWatcher, ReadsThatFindNothingEndQuietly) {
  const Pasteboard::Item items[] = {
      {{kText, bytes("")}},                                   // empty text
      {{"com.apple.cocoa.pasteboard.color", bytes("bad")}},  // no colour object
      {{"public.png", bytes("not an image")}},               // no image
      {{"application/x-unknown", bytes("data")}},            // no kind
      {},                                                    // nothing at all
  };
  for (const auto& item : items) {
    WatcherRig rig;
    rig.pb.copy(item);
    rig.settle();
    EXPECT_TRUE(rig.sink.clips.empty());
    EXPECT_EQ(rig.logWithout("TRACE read cc="), std::vector<std::string>{});
  }
  // A file type without any file URL.
  WatcherRig rig;
  rig.pb.copy({}, {"https://example.com/not-a-file"});
  rig.settle();
  EXPECT_TRUE(rig.sink.clips.empty());
}

TEST(ClipboardWatcher, TraceLineCarriesNothingOfTheContent) {
  WatcherRig rig;
  rig.pb.copy({{kText, bytes("private words")}, {"public.html", bytes("<b>private</b>")}});
  rig.settle();
  ASSERT_EQ(rig.log.size(), 1u);
  EXPECT_EQ(rig.log[0], "TRACE read cc=" + std::to_string(rig.pb.changeCount()) +
                            " front=org.gnome.TextEditor types=2");
  rig.ws.front.reset();
  rig.pb.copyText("again");
  rig.settle();
  EXPECT_EQ(rig.log.back(), "TRACE read cc=" + std::to_string(rig.pb.changeCount()) + " front=nil types=1");
}

TEST(ClipboardWatcher, StallOfTheMainThreadIsLogged) {
  WatcherRig rig;
  rig.clock.advance(0.25);
  rig.clock.jump(1.0);  // the tick due at 0.5 runs 0.75 s late
  rig.clock.advance(0);
  EXPECT_EQ(rig.log, std::vector<std::string>{"watcher: main thread was busy for 1000 ms"});
  rig.clock.advance(1);
  EXPECT_EQ(rig.log.size(), 1u);
}

TEST(ClipboardWatcher, WithoutAnOwnerNothingIsRead) {
  WatcherRig rig;
  rig.watcher->setOwner(nullptr);
  rig.pb.copyText("lost");
  rig.settle();
  EXPECT_EQ(rig.pb.reads, 0);
  EXPECT_TRUE(rig.log.empty());
}

TEST(ClipboardWatcher, SecretsCodesAndTheDontSavePreference) {
  WatcherRig rig;
  rig.pb.copyText("sk-live");
  rig.settle();
  ASSERT_EQ(rig.sink.clips.size(), 1u);
  EXPECT_TRUE(rig.sink.clips[0].first.secret);
  EXPECT_EQ(rig.sink.clips[0].first.meta, "API key");
  EXPECT_DOUBLE_EQ(*rig.sink.clips[0].first.expires, rig.sink.clips[0].first.created + 24 * 3600);

  rig.settings.noSecrets = true;
  rig.pb.copyText("sk-other");
  rig.settle();
  EXPECT_EQ(rig.sink.clips.size(), 1u);
  ASSERT_EQ(rig.sink.notSaved.size(), 1u);
  EXPECT_EQ(rig.sink.notSaved[0].first, "API key");
  EXPECT_EQ(rig.sink.notSaved[0].second, rig.pb.changeCount());

  // A one-time code is always handed over; the owner keeps it in memory.
  rig.pb.copyText("123456");
  rig.settle();
  ASSERT_EQ(rig.sink.clips.size(), 2u);
  EXPECT_EQ(rig.sink.clips[1].first.meta, "One-time code");
}

TEST(ClipboardWatcher, ColourFileAndRichTextClips) {
  WatcherRig rig;
  rig.pb.copy({{"com.apple.cocoa.pasteboard.color", FakePasteboard::colorData({26 / 255.0, 43 / 255.0, 60 / 255.0, 1})}});
  rig.settle();
  ASSERT_EQ(rig.sink.clips.size(), 1u);
  EXPECT_EQ(rig.sink.clips[0].first.kind, ClipKind::color);
  EXPECT_EQ(rig.sink.clips[0].first.text, "#1A2B3C");
  EXPECT_EQ(rig.sink.clips[0].first.meta, "rgb(26, 43, 60)");

  rig.pb.copy({}, {"file:///home/u/My%20Report.pdf"});
  rig.settle();
  ASSERT_EQ(rig.sink.clips.size(), 2u);
  EXPECT_EQ(rig.sink.clips[1].first.kind, ClipKind::file);
  EXPECT_EQ(rig.sink.clips[1].first.text, "file:///home/u/My%20Report.pdf");
  EXPECT_EQ(rig.sink.clips[1].first.meta, "My Report.pdf");
  EXPECT_EQ(rig.sink.clips[1].first.ocr, "My Report.pdf");

  rig.pb.copy({{kText, bytes("file list")}}, {"file:///a/one.txt", "file:///b/two/"});
  rig.settle();
  ASSERT_EQ(rig.sink.clips.size(), 3u);
  EXPECT_EQ(rig.sink.clips[2].first.text, "file:///a/one.txt\nfile:///b/two/");
  EXPECT_EQ(rig.sink.clips[2].first.meta, "2 files");
  EXPECT_EQ(rig.sink.clips[2].first.ocr, "one.txt two");

  const std::string rtf = "{\\rtf1 Hello world}";
  rig.pb.copy({{"public.rtf", bytes(rtf)}, {kText, bytes("Hello world")}});
  rig.settle();
  ASSERT_EQ(rig.sink.clips.size(), 4u);
  const ClipRecord& r = rig.sink.clips[3].first;
  EXPECT_EQ(r.kind, ClipKind::richText);
  EXPECT_EQ(r.meta, "2 words");
  EXPECT_EQ(r.blobHash, "rtf:" + Hashing::sha256Hex(bytes(rtf)));
  EXPECT_EQ(rig.watcher->pendingRTF(), bytes(rtf));
}

TEST(ClipboardWatcher, HtmlWithoutRtfIsTheRichPayload) {
  const std::string html = "<b>Hello</b> world", rtf = "{\\rtf1 Hello world}";
  struct Case {
    const char* what;
    Pasteboard::Item item;
    ClipKind kind;
    std::optional<std::string> blobHash;
    std::optional<Bytes> pending;
  };
  const Case cases[] = {
      {"HTML alone", {{"public.html", bytes(html)}, {kText, bytes("Hello world")}}, ClipKind::richText,
       "html:" + Hashing::sha256Hex(bytes(html)), bytes(html)},
      {"RTF and HTML: the RTF", {{"public.html", bytes(html)}, {"public.rtf", bytes(rtf)}, {kText, bytes("Hello world")}},
       ClipKind::richText, "rtf:" + Hashing::sha256Hex(bytes(rtf)), bytes(rtf)},
      {"HTML of a link: a link clip", {{"public.html", bytes("<a>x</a>")}, {kText, bytes("https://x.test/")}},
       ClipKind::url, std::nullopt, std::nullopt},
      {"HTML that is empty: plain text", {{"public.html", bytes("")}, {kText, bytes("Hello world")}},
       ClipKind::text, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    WatcherRig rig;
    rig.pb.copy(c.item);
    rig.settle();
    ASSERT_EQ(rig.sink.clips.size(), 1u) << c.what;
    const ClipRecord& r = rig.sink.clips[0].first;
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.text, c.kind == ClipKind::url ? "https://x.test/" : "Hello world") << c.what;
    EXPECT_EQ(r.blobHash, c.blobHash) << c.what;
    EXPECT_EQ(rig.watcher->pendingRTF(), c.pending) << c.what;
  }
}

TEST(ClipboardWatcher, ImageClipWithPayloadAndThumbnail) {
  struct Case {
    int w, h;
    std::string thumb;
  };
  const Case cases[] = {{4000, 3000, "JPEG 480 360 0.70"}, {300, 200, "JPEG 300 200 0.70"}};
  for (const Case& c : cases) {
    WatcherRig rig;
    rig.pb.copy({{"public.tiff", FakeImageCodec::image(c.w, c.h)}});
    rig.settle();
    ASSERT_EQ(rig.sink.clips.size(), 1u);
    const ClipRecord& r = rig.sink.clips[0].first;
    EXPECT_EQ(r.kind, ClipKind::image);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.meta, std::to_string(c.w) + " × " + std::to_string(c.h));
    EXPECT_EQ(r.thumbnail, bytes(c.thumb));
    const Bytes png = bytes("PNG " + std::to_string(c.w) + " " + std::to_string(c.h));
    EXPECT_EQ(rig.watcher->pendingImage(), png);  // always re-encoded
    EXPECT_EQ(r.blobHash, "img:" + Hashing::sha256Hex(png));
    EXPECT_EQ(rig.watcher->takePendingImage(), png);
    EXPECT_FALSE(rig.watcher->pendingImage());
  }
}

TEST(ClipboardWatcher, ImageThatCannotBeEncodedGivesNoClip) {
  WatcherRig rig;
  rig.codec.failEncoding = true;
  rig.pb.copy({{"public.png", FakeImageCodec::image(10, 10)}});
  rig.settle();
  EXPECT_TRUE(rig.sink.clips.empty());
}

TEST(ClipboardWatcher, OversizedAndUnansweredContentIsSkippedWithALogLine) {
  WatcherRig rig;
  rig.pb.copy({{"public.png", FakeImageCodec::image(10000, 10000)}});
  rig.settle();
  EXPECT_TRUE(rig.sink.clips.empty());
  EXPECT_EQ(rig.logWithout("TRACE"),
            std::vector<std::string>{"watcher: image of 10000 × 10000 pixels is over the size limit, not recorded"});

  rig.log.clear();
  rig.pb.copy({{kText, Bytes(ClipboardWatcher::kMaxTextBytes + 1, 'a')}});
  rig.settle();
  EXPECT_TRUE(rig.sink.clips.empty());
  EXPECT_EQ(rig.logWithout("TRACE"),
            std::vector<std::string>{"watcher: the clipboard content is over the size limit, not recorded"});

  rig.log.clear();
  rig.pb.failReads = Pasteboard::Failure::timedOut;
  rig.pb.copyText("never delivered");
  rig.settle();
  EXPECT_TRUE(rig.sink.clips.empty());
  EXPECT_EQ(rig.logWithout("TRACE"),
            std::vector<std::string>{"watcher: the clipboard owner did not answer in time, not recorded"});
  // The next copy is read as usual.
  rig.pb.failReads = Pasteboard::Failure::none;
  rig.pb.copyText("delivered");
  rig.settle();
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"delivered"});
}

TEST(ClipboardWatcher, StartsOnceAndStopsWithItsOwnerGone) {
  WatcherRig rig;
  rig.watcher->start();
  rig.pb.copyText("one");
  rig.settle();
  EXPECT_EQ(rig.sink.clips.size(), 1u);
  rig.watcher.reset();  // its timers go with it
  EXPECT_EQ(rig.clock.pending(), 0u);
  rig.pb.copyText("two");
  rig.settle();
  EXPECT_EQ(rig.sink.clips.size(), 1u);
}

}  // namespace
}  // namespace vd
