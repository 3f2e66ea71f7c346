// The clipboard watcher end to end on a real X server: copies made by real
// clients, the front application from the window manager, Qt timers.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "core/capture/TextRules.h"
#include "core/crypto/Hashing.h"
#include "core/policy/PasteboardPolicy.h"
#include "platform/ClipboardWatcher.h"
#include "platform/fake/FakeCaptureSettings.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/QtWorkQueue.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11Workspace.h"
#include "support/RecordingSink.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::ClipOwner;
using test::spinFor;
using test::TestWindow;
using test::xclipCopy;

constexpr const char* kIgnored = "org.example.Vault";

QByteArray png(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(QColor(20, 120, 220, 255));
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

bool startsWith(const Bytes& b, std::string_view magic) {
  return b.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), b.begin(), [](char m, std::uint8_t c) { return std::uint8_t(m) == c; });
}

struct LiveRig {
  X11Pasteboard pb;
  X11Workspace ws;
  X11Trust trust;
  QtClock clock;
  QtImageCodec codec;
  FakeCaptureSettings settings;
  test::RecordingSink sink;
  std::vector<std::string> log;
  QtWorkQueue encoder;
  ClipboardWatcher watcher{ClipboardWatcher::Deps{pb, ws, trust, clock, codec, settings, TextRules::standard(),
                                                  [this](std::string_view l) { log.emplace_back(l); }, &encoder}};

  LiveRig() {
    settings.ignored = {kIgnored};
    watcher.setOwner(&sink);
    watcher.start();
  }
  ~LiveRig() { watcher.setOwner(nullptr); }

  // Waits for `n` clips in all.
  bool clips(std::size_t n, int ms = 5000) { return spinFor([&] { return sink.clips.size() >= n; }, ms); }
  // Lets the watcher see and read whatever changed, then some.
  void idle(int ms = 800) { spinFor([] { return false; }, ms); }
  // Makes sure the watcher has read the content that is there now.
  void readSoFar() {
    const std::size_t traces = count("TRACE");
    const std::int64_t cc = pb.changeCount();
    if (cc == 0) return;
    spinFor([&] { return count("TRACE") > traces; }, 1500);
  }
  std::size_t count(std::string_view prefix) const {
    return std::size_t(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

TEST(X11Watcher, TextCopiedByXclipBecomesOneClassifiedClip) {
  LiveRig rig;
  ASSERT_TRUE(xclipCopy("https://example.com/page?utm_source=mail&id=3"));
  const double copied = rig.clock.now();
  ASSERT_TRUE(rig.clips(1));
  const double latency = rig.clock.now() - copied;
  rig.idle(600);
  ASSERT_EQ(rig.sink.clips.size(), 1u);
  const ClipRecord& r = rig.sink.clips[0].first;
  EXPECT_EQ(r.kind, ClipKind::url);
  EXPECT_EQ(r.text, "https://example.com/page?id=3");
  EXPECT_EQ(r.meta, "Removed 1 tracker");
  EXPECT_EQ(rig.sink.clips[0].second, rig.pb.changeCount());
  // The poll (0.25 s) and the settle (60 ms) bound the delay; the benchmark
  // measures it, this only reports it.
  RecordProperty("latency_ms", int(latency * 1000));
  std::printf("copy to clip: %.0f ms\n", latency * 1000);
}

TEST(X11Watcher, ConcealedCopiesAndOurOwnWritesAreSkipped) {
  LiveRig rig;
  {
    ClipOwner owner({"UTF8_STRING", "hunter2", "x-kde-passwordManagerHint", "secret"});
    ASSERT_TRUE(owner.ok());
    rig.readSoFar();
  }
  rig.pb.write({{{"public.utf8-plain-text", Bytes{'o', 'u', 'r', 's'}}}});
  rig.readSoFar();
  rig.idle(400);
  EXPECT_TRUE(rig.sink.clips.empty());
  ASSERT_TRUE(xclipCopy("after"));
  ASSERT_TRUE(rig.clips(1));
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"after"});
}

TEST(X11Watcher, CopiesWhileAnIgnoredApplicationIsInFrontAreSkipped) {
  LiveRig rig;
  TestWindow vault(kIgnored);
  ASSERT_TRUE(vault.ok());
  ASSERT_TRUE(vault.activate());
  ASSERT_TRUE(spinFor([&] {
    auto f = rig.ws.frontmostApplication();
    return f && f->bundleID == kIgnored;
  }));
  ASSERT_TRUE(xclipCopy("vault password"));
  rig.readSoFar();
  rig.idle(400);
  EXPECT_TRUE(rig.sink.clips.empty());

  TestWindow editor("org.example.Editor");
  ASSERT_TRUE(editor.activate());
  ASSERT_TRUE(spinFor([&] {
    auto f = rig.ws.frontmostApplication();
    return f && f->bundleID == "org.example.Editor";
  }));
  ASSERT_TRUE(xclipCopy("notes"));
  ASSERT_TRUE(rig.clips(1));
  EXPECT_EQ(rig.sink.clips[0].first.sourceApp, "org.example.Editor");
  EXPECT_EQ(rig.sink.clips[0].first.sourceName, "org.example.Editor");
}

TEST(X11Watcher, KeePassXCInFrontIsIgnoredByTheDefaultList) {
  const QString apps = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("applications");
  ASSERT_TRUE(QDir().mkpath(apps));
  QFile entry(apps + "/org.keepassxc.KeePassXC.desktop");
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  entry.write("[Desktop Entry]\nType=Application\nName=KeePassXC\nExec=keepassxc\nStartupWMClass=keepassxc\n");
  entry.close();

  LiveRig rig;
  rig.settings.ignored.clear();
  for (const std::string& id : PasteboardPolicy::defaultExcludedApps()) rig.settings.ignored.insert(id);
  TestWindow keepass("KeePassXC", "keepassxc");
  ASSERT_TRUE(keepass.activate());
  ASSERT_TRUE(spinFor([&] {
    auto f = rig.ws.frontmostApplication();
    return f && f->pid == keepass.pid();
  }));
  ASSERT_TRUE(xclipCopy("typed into the search field"));
  rig.readSoFar();
  rig.idle(400);
  EXPECT_TRUE(rig.sink.clips.empty());
  EXPECT_EQ(rig.ws.frontmostApplication()->bundleID, "org.keepassxc.KeePassXC");
  entry.remove();
}

TEST(X11Watcher, ImageCopyBecomesAnImageClipWithPngPayloadAndJpegThumbnail) {
  LiveRig rig;
  ASSERT_TRUE(xclipCopy(png(1200, 900), "image/png"));
  ASSERT_TRUE(rig.clips(1));
  const ClipRecord& r = rig.sink.clips[0].first;
  EXPECT_EQ(r.kind, ClipKind::image);
  EXPECT_EQ(r.meta, "1200 × 900");
  ASSERT_TRUE(r.thumbnail);
  EXPECT_TRUE(startsWith(*r.thumbnail, "\xFF\xD8\xFF"));
  const QImage thumb = QImage::fromData(QByteArray(reinterpret_cast<const char*>(r.thumbnail->data()),
                                                   qsizetype(r.thumbnail->size())));
  EXPECT_EQ(thumb.size(), QSize(480, 360));
  ASSERT_TRUE(rig.watcher.pendingImage());
  EXPECT_TRUE(startsWith(*rig.watcher.pendingImage(), "\x89PNG"));
  EXPECT_EQ(r.blobHash->rfind("img:", 0), 0u);
}

// The stored bytes of a fixed image, as they were while images were
// encoded on the main thread: the PNG payload and the JPEG thumbnail. Both
// carry the screen's resolution (96 dpi here), which a new image takes on.
TEST(X11Watcher, AFixedImageKeepsItsPayloadAndThumbnailBytes) {
  QFile file(VD_SOURCE_DIR "/tests/data/images/pattern-800x600.png");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  LiveRig rig;
  ASSERT_TRUE(xclipCopy(file.readAll(), "image/png"));
  ASSERT_TRUE(rig.clips(1));
  const ClipRecord& r = rig.sink.clips[0].first;
  EXPECT_EQ(r.meta, "800 × 600");
  EXPECT_EQ(r.blobHash, "img:ed8b7b4665e7858a6e023ecc7f684f0185368b825669039d878c1ca92eef7590");
  ASSERT_TRUE(rig.watcher.pendingImage());
  EXPECT_EQ(rig.watcher.pendingImage()->size(), 34590u);
  EXPECT_EQ("img:" + Hashing::sha256Hex(*rig.watcher.pendingImage()), r.blobHash);
  ASSERT_TRUE(r.thumbnail);
  EXPECT_EQ(Hashing::sha256Hex(*r.thumbnail), "22c83740bcc23c4f9996697a44169d87622af1c14bcbc2ba2cb77a4b031b2ebf");
}

TEST(X11Watcher, FileCopyBecomesAFileClip) {
  LiveRig rig;
  ASSERT_TRUE(xclipCopy("file:///home/user/Quarterly%20Report.pdf\r\nfile:///home/user/notes.txt\r\n",
                        "text/uri-list"));
  ASSERT_TRUE(rig.clips(1));
  const ClipRecord& r = rig.sink.clips[0].first;
  EXPECT_EQ(r.kind, ClipKind::file);
  EXPECT_EQ(r.text, "file:///home/user/Quarterly%20Report.pdf\nfile:///home/user/notes.txt");
  EXPECT_EQ(r.meta, "2 files");
  EXPECT_EQ(r.ocr, "Quarterly Report.pdf notes.txt");
}

TEST(X11Watcher, AFileManagersCopyBecomesAFileClip) {
  LiveRig rig;
  ClipOwner owner({"x-special/gnome-copied-files", "copy\nfile:///home/user/Quarterly%20Report.pdf",
                   "UTF8_STRING", "/home/user/Quarterly Report.pdf"});
  ASSERT_TRUE(owner.ok());
  ASSERT_TRUE(rig.clips(1));
  const ClipRecord& r = rig.sink.clips[0].first;
  EXPECT_EQ(r.kind, ClipKind::file);
  EXPECT_EQ(r.text, "file:///home/user/Quarterly%20Report.pdf");
  EXPECT_EQ(r.meta, "Quarterly Report.pdf");
}

TEST(X11Watcher, BadOwnersEndTheReadWithoutAClipAndTheWatcherGoesOn) {
  LiveRig rig;
  QTemporaryDir dir;
  auto file = [&](const char* name, const QByteArray& content) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return "@" + f.fileName();
  };
  const QString huge = file("huge", QByteArray(50 << 20, 'z'));
  const QString junk = file("junk", QByteArray("\x89PNG\r\n\x1a\n this is no image", 28));
  const QString half = file("half", QByteArray(1 << 20, 'h'));
  const std::vector<QStringList> owners = {
      {"--silent", "UTF8_STRING", "never answered"},
      {"UTF8_STRING", huge},                 // a 50 MB text
      {"image/png", junk},                   // a type that lies about its data
      {"--vanish", "UTF8_STRING", half},     // gone mid-transfer
  };
  for (const QStringList& args : owners) {
    ClipOwner owner(args);
    ASSERT_TRUE(owner.ok());
    rig.readSoFar();
  }
  rig.idle(400);
  EXPECT_TRUE(rig.sink.clips.empty());
  // Skips are logged without the content.
  for (const std::string& line : rig.log) EXPECT_EQ(line.find("zzz"), std::string::npos);
  EXPECT_GE(rig.count("watcher: the clipboard content is over the size limit"), 1u);
  EXPECT_GE(rig.count("watcher: the clipboard owner did not answer in time"), 1u);

  ASSERT_TRUE(xclipCopy("still watching"));
  ASSERT_TRUE(rig.clips(1));
  EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"still watching"});
}

}  // namespace
}  // namespace vd
