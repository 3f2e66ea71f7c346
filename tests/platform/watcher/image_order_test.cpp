// Images are encoded off the main thread: the clips behind one keep their
// order, failures drop only the image, and an image that outlives its
// owner or its watcher is never handed over.
#include <gtest/gtest.h>

#include "WatcherRig.h"
#include "core/crypto/Hashing.h"

namespace vd {
namespace {

using test::bytes;
using test::WatcherRig;

constexpr const char* kText = "public.utf8-plain-text";

// Takes the payloads the way the application model does: the one that
// matches the clip's reference, then the rich one is cleared.
struct PayloadSink final : CaptureSink {
  ClipboardWatcher* watcher = nullptr;
  std::vector<std::pair<ClipRecord, std::optional<Bytes>>> clips;

  void captured(ClipRecord r, std::int64_t) override {
    std::optional<Bytes> payload;
    if (r.blobHash) payload = r.blobHash->starts_with("img:") ? watcher->takePendingImage() : watcher->pendingRTF();
    watcher->clearPendingRTF();
    clips.emplace_back(std::move(r), std::move(payload));
  }
  void secretNotSaved(const std::string&, std::int64_t) override {}
  void setCaptureBlocked(bool) override {}
};

void copyImage(WatcherRig& rig, int w, int h) {
  rig.pb.copy({{"public.png", FakeImageCodec::image(w, h)}});
  rig.clock.advance(0.6);
}

void copyText(WatcherRig& rig, const std::string& text) {
  rig.pb.copyText(text);
  rig.clock.advance(0.6);
}

TEST(WatcherImageOrder, CopiesBehindAnImageBeingEncodedWaitTheirTurn) {
  WatcherRig rig;
  copyImage(rig, 4000, 3000);
  EXPECT_TRUE(rig.sink.clips.empty());
  EXPECT_EQ(rig.encoder.pending(), 1u);
  copyText(rig, "copied right after");
  rig.settings.noSecrets = true;
  copyText(rig, "sk-not-for-keeping");
  EXPECT_TRUE(rig.sink.clips.empty());
  EXPECT_TRUE(rig.sink.notSaved.empty());
  EXPECT_EQ(rig.watcher->waiting(), 3u);

  rig.encoder.runAll();
  ASSERT_EQ(rig.sink.clips.size(), 2u);
  EXPECT_EQ(rig.sink.clips[0].first.kind, ClipKind::image);
  EXPECT_EQ(rig.sink.clips[0].first.meta, "4000 × 3000");
  EXPECT_EQ(rig.sink.clips[1].first.text, "copied right after");
  EXPECT_LT(rig.sink.clips[0].second, rig.sink.clips[1].second);
  ASSERT_EQ(rig.sink.notSaved.size(), 1u);
  EXPECT_EQ(rig.watcher->waiting(), 0u);

  // Nothing waits: a text goes straight through.
  copyText(rig, "on its own");
  EXPECT_EQ(rig.sink.clips.size(), 3u);
}

TEST(WatcherImageOrder, EveryClipTakesItsOwnPayload) {
  WatcherRig rig;
  PayloadSink sink;
  sink.watcher = rig.watcher.get();
  rig.watcher->setOwner(&sink);
  copyImage(rig, 20, 10);
  rig.pb.copy({{kText, bytes("Hello world")}, {"public.rtf", bytes("{\\rtf1 Hello}")}});
  rig.clock.advance(0.6);
  copyImage(rig, 30, 10);
  rig.encoder.runAll();

  ASSERT_EQ(sink.clips.size(), 3u);
  EXPECT_EQ(sink.clips[0].second, bytes("PNG 20 10"));
  EXPECT_EQ(sink.clips[1].first.kind, ClipKind::richText);
  EXPECT_EQ(sink.clips[1].second, bytes("{\\rtf1 Hello}"));
  EXPECT_EQ(sink.clips[2].second, bytes("PNG 30 10"));
  for (const auto& [r, payload] : sink.clips) {
    ASSERT_TRUE(r.blobHash && payload);
    EXPECT_TRUE(r.blobHash->ends_with(":" + Hashing::sha256Hex(*payload)));
  }
}

TEST(WatcherImageOrder, AnImageThatFailsOnTheEncoderDropsOnlyItself) {
  struct Case {
    const char* what;
    Bytes data;
    bool failEncoding;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"does not decode", bytes("not an image"), false, {}},
      {"cannot be encoded", FakeImageCodec::image(10, 10), true, {}},
      {"over the pixel bound",
       FakeImageCodec::image(8001, 8000),
       false,
       {"watcher: image of 8001 × 8000 pixels is over the size limit, not recorded"}},
  };
  for (const Case& c : cases) {
    WatcherRig rig;
    rig.codec.failEncoding = c.failEncoding;
    rig.pb.copy({{"public.png", c.data}});
    rig.clock.advance(0.6);
    copyText(rig, "after it");
    rig.encoder.runAll();
    EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"after it"}) << c.what;
    EXPECT_FALSE(rig.watcher->pendingImage()) << c.what;
    EXPECT_EQ(rig.logWithout("TRACE"), c.log) << c.what;
  }

  // At the bound itself the image is kept.
  WatcherRig rig;
  copyImage(rig, 8000, 8000);
  rig.encoder.runAll();
  ASSERT_EQ(rig.sink.clips.size(), 1u);
  EXPECT_EQ(rig.sink.clips[0].first.meta, "8000 × 8000");
}

TEST(WatcherImageOrder, AHundredImagesWaitingArriveInOrder) {
  WatcherRig rig(true, true);
  for (int i = 1; i <= 100; ++i) {
    rig.pb.copy({{"public.png", FakeImageCodec::image(i, 7)}});
    rig.clock.advance(0.07);  // told of the change: settled and read
  }
  ASSERT_EQ(rig.watcher->waiting(), 100u);
  rig.encoder.runAll();
  ASSERT_EQ(rig.sink.clips.size(), 100u);
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(rig.sink.clips[i - 1].first.meta, std::to_string(i) + " × 7");
}

TEST(WatcherImageOrder, ImagesPastTheWaitingBoundAreNotRecorded) {
  WatcherRig rig(false);
  rig.waitingLimit = 2 * FakeImageCodec::image(1000, 1000).size();
  rig.make();
  rig.watcher->start();
  for (int w : {1000, 1001, 1002}) copyImage(rig, w, 1000);
  EXPECT_EQ(rig.watcher->waiting(), 2u);
  EXPECT_EQ(rig.logWithout("TRACE"),
            std::vector<std::string>{"watcher: too many images are waiting to be encoded, not recorded"});
  rig.encoder.runAll();
  ASSERT_EQ(rig.sink.clips.size(), 2u);
  // Room again once the encoder caught up.
  copyImage(rig, 1003, 1000);
  rig.encoder.runAll();
  EXPECT_EQ(rig.sink.clips.size(), 3u);
}

TEST(WatcherImageOrder, AnImageWithoutOwnerOrWatcherIsNeverHandedOver) {
  {
    WatcherRig rig;
    copyImage(rig, 50, 50);
    rig.watcher->setOwner(nullptr);  // capture stopped at quit
    rig.encoder.runAll();
    rig.watcher->setOwner(&rig.sink);
    copyText(rig, "later");
    EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"later"});
  }
  for (const bool workDone : {false, true}) {
    WatcherRig rig;
    copyImage(rig, 50, 50);
    if (workDone) rig.encoder.workNext();
    rig.watcher.reset();
    rig.encoder.runAll();  // the completion finds the watcher gone
    EXPECT_TRUE(rig.sink.clips.empty());
  }
}

}  // namespace
}  // namespace vd
