// The paste service on a real X server: XTest keystrokes into a real text
// client focused through the window manager, the clipboard served by Qt.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <map>

#include "app/paste/PasteService.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/X11KeySynth.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Trust.h"
#include "support/PasteProbe.h"
#include "support/RecordingPasteHost.h"
#include "support/X11Clients.h"
#include "support/TestImages.h"

namespace vd {
namespace {

using test::PasteProbe;
using test::spinFor;

void copyWithXclip(const QByteArray& text) { ASSERT_TRUE(test::xclipCopy(text)); }

const QByteArray& pngBytes() {
  static const QByteArray png = test::solidPng(Qt::blue, 8, 6);
  return png;
}
Bytes bytesOf(const QByteArray& b) { return Bytes(b.begin(), b.end()); }

const QByteArray kRtf = "{\\rtf1\\ansi {\\b bold} words}";
const QByteArray kHtml = "<meta charset=\"utf-8\"><b>bold</b> words";

struct X11Rig {
  X11Pasteboard board;
  X11KeySynth keys;
  X11Trust trust;
  QtClock timing;
  test::RecordingPasteHost host;
  std::map<std::string, Bytes> blobs{
      {"rtf1", bytesOf(kRtf)}, {"html1", bytesOf(kHtml)}, {"png1", bytesOf(pngBytes())}};
  std::vector<std::int64_t> own;
  const bool observed = [this] {
    board.setOwnWriteObserver([this](std::int64_t cc) { own.push_back(cc); });
    return true;
  }();
  PasteService service{PasteService::Deps{board, keys, trust, timing, host,
                                          [this](const std::string& name) -> std::optional<Bytes> {
                                            auto it = blobs.find(name);
                                            if (it == blobs.end()) return std::nullopt;
                                            return it->second;
                                          }}};
};

ClipRecord clip(ClipKind kind, std::string text, std::optional<std::string> blob = {}) {
  ClipRecord r;
  r.id = 1;
  r.kind = kind;
  r.text = std::move(text);
  r.blobHash = std::move(blob);
  return r;
}

// What another client reads as plain text.
std::optional<QByteArray> plainText(PasteProbe& probe) { return probe.ask("text/plain"); }

TEST(X11Paste, PastesATextClipAndRestoresTheEarlierContents) {
  X11Rig rig;
  ASSERT_TRUE(rig.keys.available());
  PasteProbe probe;
  ASSERT_TRUE(probe.focus());
  copyWithXclip("earlier contents");
  // xclip takes the clipboard from a background child of its own.
  ASSERT_TRUE(
      spinFor([&] { return rig.board.string("public.utf8-plain-text") == "earlier contents"; }));

  EXPECT_EQ(rig.service.paste(clip(ClipKind::text, "the pasted clip"), PasteMode::normal(), false),
            PasteService::Result::pasting);
  EXPECT_EQ(rig.host.closes, 1);
  EXPECT_EQ(probe.waitText("the pasted clip").toStdString(), "the pasted clip");
  ASSERT_TRUE(spinFor([&] { return rig.own.size() == 2; })) << "restored";
  EXPECT_EQ(rig.own.back(), rig.board.changeCount());
  EXPECT_EQ(plainText(probe).value_or("-").toStdString(), "earlier contents");
}

TEST(X11Paste, AWriteRightAfterAForeignCopyTakesTheClipboard) {
  X11Rig rig;
  // Qt learns a time from the owner change of a first write of ours.
  ASSERT_TRUE(rig.service.write(clip(ClipKind::text, "seed"), PasteMode::normal()));
  spinFor([] { return false; }, 200);
  copyWithXclip("foreign");
  // Seen on our own connection only: Qt has not handled the owner change yet,
  // so its idea of the time is older than the foreign claim.
  QDeadlineTimer deadline(5000);
  while (rig.board.string("public.utf8-plain-text") != "foreign" && !deadline.hasExpired()) {
  }
  ASSERT_TRUE(rig.service.write(clip(ClipKind::text, "ours"), PasteMode::normal()));
  PasteProbe probe;
  EXPECT_EQ(plainText(probe).value_or("-").toStdString(), "ours");
}

TEST(X11Paste, RichTextPastesPlainIntoAPlainFieldAndOffersRtf) {
  X11Rig rig;
  PasteProbe probe;
  ASSERT_TRUE(probe.focus());
  const ClipRecord rich = clip(ClipKind::richText, "bold words", "rtf:rtf1");
  rig.service.paste(rich, PasteMode::normal(), true);
  EXPECT_EQ(probe.waitText("bold words").toStdString(), "bold words");
  ASSERT_TRUE(spinFor([&] { return rig.own.size() == 2; }));

  ASSERT_TRUE(rig.service.write(rich, PasteMode::normal()));
  const QStringList targets = probe.targets();
  EXPECT_TRUE(targets.contains("text/rtf")) << targets.join(' ').toStdString();
  EXPECT_TRUE(targets.contains("com.vandrel.own"));
  EXPECT_TRUE(targets.contains("org.nspasteboard.TransientType"));
  EXPECT_EQ(probe.ask("x-kde-passwordManagerHint").value_or("-"), "secret");
  EXPECT_EQ(probe.ask("text/rtf").value_or("-"), kRtf);
  EXPECT_EQ(plainText(probe).value_or("-").toStdString(), "bold words");
}

TEST(X11Paste, RichTextCapturedAsHtmlOffersItsHtml) {
  X11Rig rig;
  PasteProbe probe;
  ASSERT_TRUE(rig.service.write(clip(ClipKind::richText, "bold words", "html:html1"), PasteMode::normal()));
  const QStringList targets = probe.targets();
  EXPECT_TRUE(targets.contains("text/html")) << targets.join(' ').toStdString();
  EXPECT_FALSE(targets.contains("text/rtf"));
  EXPECT_EQ(probe.ask("text/html").value_or("-"), kHtml);
  EXPECT_EQ(plainText(probe).value_or("-").toStdString(), "bold words");
}

TEST(X11Paste, PlainModeOnRichTextOffersOnlyTheString) {
  X11Rig rig;
  PasteProbe probe;
  ASSERT_TRUE(
      rig.service.write(clip(ClipKind::richText, "bold words", "rtf:rtf1"), PasteMode::plain()));
  // Besides the X11 protocol's own targets, only the string and the markers.
  const QStringList protocol = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"};
  for (const QString& t : probe.targets())
    EXPECT_TRUE(t.startsWith("text/plain") || t == "com.vandrel.own" ||
                t == "org.nspasteboard.TransientType" || t == "x-kde-passwordManagerHint" || protocol.contains(t))
        << t.toStdString();
  EXPECT_FALSE(probe.ask("text/rtf"));
  EXPECT_EQ(plainText(probe).value_or("-").toStdString(), "bold words");
}

TEST(X11Paste, AnImageClipOffersPng) {
  X11Rig rig;
  PasteProbe probe;
  ASSERT_TRUE(rig.service.write(clip(ClipKind::image, "", "img:png1"), PasteMode::normal()));
  const QStringList targets = probe.targets();
  EXPECT_TRUE(targets.contains("image/png")) << targets.join(' ').toStdString();
  EXPECT_TRUE(targets.contains("image/tiff"));
  EXPECT_FALSE(targets.contains("text/plain"));
  EXPECT_EQ(probe.ask("image/png").value_or("-"), pngBytes());
}

TEST(X11Paste, FileClipsOfferAUriList) {
  X11Rig rig;
  PasteProbe probe;
  ASSERT_TRUE(rig.service.write(clip(ClipKind::file, "file:///tmp/a.txt\n\nfile:///tmp/b.txt"),
                                PasteMode::normal()));
  const QByteArray list = probe.ask("text/uri-list").value_or("-");
  EXPECT_TRUE(list.contains("file:///tmp/a.txt")) << list.toStdString();
  EXPECT_TRUE(list.contains("file:///tmp/b.txt"));
  // And in a file manager's own form, as a copy.
  EXPECT_EQ(probe.ask("x-special/gnome-copied-files").value_or("-"),
            QByteArray("copy\nfile:///tmp/a.txt\nfile:///tmp/b.txt"));
}

TEST(X11Paste, WithNobodyToFetchTheClipItStaysForAPasteByHand) {
  X11Rig rig;
  // No client has the keyboard: the keystroke goes nowhere.
  copyWithXclip("earlier contents");
  // xclip takes the clipboard from a background child of its own.
  ASSERT_TRUE(
      spinFor([&] { return rig.board.string("public.utf8-plain-text") == "earlier contents"; }));
  rig.service.paste(clip(ClipKind::text, "kept for later"), PasteMode::normal(), false);
  spinFor([] { return false; }, int((PasteService::kFetchWait + 0.6) * 1000));
  EXPECT_EQ(rig.own.size(), 1u) << "nothing was restored";
  PasteProbe probe;
  EXPECT_EQ(plainText(probe).value_or("-").toStdString(), "kept for later");
}

}  // namespace
}  // namespace vd
