// The model end to end on a real desktop: the X11 clipboard watched by the
// real watcher, the history key in the session's keyring, the encrypted
// database on disk. Text copied by xclip lands in history.db and is found
// by a search; a one-time code stays in memory and leaves the clipboard
// after codeSeconds. A large image is encoded off the main thread and a
// text copied while it is encoded is stored after it.

#include <gtest/gtest.h>


#include <QBuffer>
#include <QImage>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "app/ai/AICoordinator.h"
#include "app/model/AppCaptureSettings.h"
#include "app/model/ModelWiring.h"
#include "app/panel/PanelService.h"
#include "app/settings/Settings.h"
#include "core/capture/TextRules.h"
#include "core/crypto/Hashing.h"
#include "core/store/BlobStore.h"
#include "core/store/ClipStore.h"
#include "platform/ClipboardWatcher.h"
#include "platform/KeyVault.h"
#include "platform/x11/QtClock.h"
#include "platform/x11/QtImageCodec.h"
#include "platform/x11/QtWorkQueue.h"
#include "platform/x11/SecretServiceStore.h"
#include "platform/x11/TesseractRecognizer.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Trust.h"
#include "platform/x11/X11Workspace.h"
#include "support/TempDir.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::spinFor;
using test::xclipCopy;
using test::xclipPaste;

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool listed(const std::vector<ClipRecord>& clips, const std::string& text) {
  return std::any_of(clips.begin(), clips.end(), [&](const ClipRecord& c) { return c.text == text; });
}

TEST(ModelDesktop, CopiesReachTheEncryptedHistoryAndCodesStayInMemory) {
  test::TempDir data, config;
  X11Pasteboard pb;
  ASSERT_TRUE(pb.available());
  X11Workspace ws;
  X11Trust trust;
  QtClock clock;
  QtImageCodec codec;
  TesseractRecognizer recognizer;
  SecretServiceStore keyring;
  Settings settings(config.path());
  settings.setCodeSeconds(2);
  AppCaptureSettings prefs(settings);
  ClipboardWatcher watcher({pb, ws, trust, clock, codec, prefs, TextRules::standard(), {}});
  NoPanel panel;
  AIOff ai;

  ModelWiring wiring{data.path(), keyring, watcher, pb, recognizer, clock, trust, settings, panel, ai, {}};
  AppModel& model = wiring.makeShared();
  ASSERT_FALSE(model.storeError()) << *model.storeError();
  ASSERT_EQ(AppModel::shared(), &model);
  model.start();

  // A text copied by another program ends up in the history.
  const std::string text = "quarterly figures from the spreadsheet";
  ASSERT_TRUE(xclipCopy(QByteArray::fromStdString(text)));
  ASSERT_TRUE(spinFor([&] { return listed(model.clips(), text); }, 10000));
  model.setQuery("quarterly");
  model.reload();
  ASSERT_EQ(model.clips().size(), 1u);
  EXPECT_EQ(model.clips()[0].text, text);
  model.setQuery("");
  model.reload();

  // The same file read through a connection of its own, under the key from
  // the keyring: the clip is stored, encrypted.
  const Bytes key = KeyVault::key(keyring);
  ClipStore reader((data.path() / "history.db").string(), key, ClipStore::Tokenizer::trigram);
  EXPECT_EQ(reader.search("quarterly", {}, 10).size(), 1u);
  EXPECT_EQ(readAll(data.path() / "history.db").find("quarterly"), std::string::npos);

  // A one-time code: shown, never stored, wiped from the clipboard.
  ASSERT_TRUE(xclipCopy("Your code is 482913"));
  ASSERT_TRUE(spinFor([&] { return !model.codes().empty(); }, 10000));
  EXPECT_LT(model.clips().front().id, 0);
  EXPECT_TRUE(reader.search("482913", {}, 10).empty());
  EXPECT_EQ(reader.count(), 1);
  for (const char* f : {"history.db", "history.db-wal"})
    EXPECT_EQ(readAll(data.path() / f).find("482913"), std::string::npos) << f;
  ASSERT_TRUE(spinFor([&] { return pb.types().empty(); }, 10000));
  auto pasted = xclipPaste();
  EXPECT_TRUE(!pasted || pasted->isEmpty());

  // The wipe itself is no copy: nothing new arrives after it.
  spinFor([] { return false; }, 1000);
  EXPECT_EQ(reader.count(), 1);
  EXPECT_EQ(model.totalCount(), 1);
  watcher.setOwner(nullptr);
}

// A screenshot-like picture: bands, a gradient and text-like stripes.
QByteArray largePNG(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x)
      line[x] = (y / 24) % 3 == 0 && (x / 6) % 4 != 0 ? qRgb(30, 30, 30) : qRgb(x * 255 / w, y * 255 / h, 200);
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

TEST(ModelDesktop, ATextCopiedWhileABigImageIsEncodedIsStoredAfterIt) {
  test::TempDir data, config;
  X11Pasteboard pb;
  ASSERT_TRUE(pb.available());
  X11Workspace ws;
  X11Trust trust;
  QtClock clock;
  QtImageCodec codec;
  TesseractRecognizer recognizer;
  SecretServiceStore keyring;
  Settings settings(config.path());
  AppCaptureSettings prefs(settings);
  QtWorkQueue encoder, payloads;
  ClipboardWatcher watcher({pb, ws, trust, clock, codec, prefs, TextRules::standard(), {}, &encoder});
  NoPanel panel;
  AIOff ai;
  ModelWiring wiring{data.path(), keyring, watcher, pb,      recognizer, clock,    trust,
                     settings,    panel,   ai,      {},      nullptr,    nullptr,  nullptr,
                     &payloads};
  AppModel& model = wiring.makeShared();
  ASSERT_FALSE(model.storeError()) << *model.storeError();
  model.start();

  const QByteArray image = largePNG(4000, 3000);
  ASSERT_TRUE(xclipCopy(image, "image/png"));
  // Read and with the encoder: the text follows 50 ms later.
  ASSERT_TRUE(spinFor([&] { return watcher.waiting() > 0; }, 10000));
  spinFor([] { return false; }, 50);
  const std::string text = "copied while the screenshot was encoded";
  ASSERT_TRUE(xclipCopy(QByteArray::fromStdString(text)));
  std::size_t mostWaiting = 0;
  ASSERT_TRUE(spinFor(
      [&] {
        mostWaiting = std::max(mostWaiting, watcher.waiting());
        return model.totalCount() == 2;
      },
      30000));
  EXPECT_EQ(mostWaiting, 2u);  // the text did wait behind the image

  const auto clips = model.store()->search("", {}, 10);
  ASSERT_EQ(clips.size(), 2u);
  const ClipRecord& img = clips[1];
  const ClipRecord& txt = clips[0];
  EXPECT_EQ(txt.text, text);
  EXPECT_EQ(img.kind, ClipKind::image);
  EXPECT_LT(img.id, txt.id);
  EXPECT_LE(img.created, txt.created);
  EXPECT_EQ(img.meta.substr(0, std::string("4000 × 3000").size()), "4000 × 3000");
  ASSERT_TRUE(img.blobHash && img.thumbnail);
  // The payload as stored opens to the PNG the clip names.
  auto payload = model.blobFiles()->load(std::string(*BlobStore::nameInReference(*img.blobHash)));
  ASSERT_TRUE(payload);
  EXPECT_EQ("img:" + Hashing::sha256Hex(*payload), *img.blobHash);
  watcher.setOwner(nullptr);
  model.closeStore();
}

}  // namespace
}  // namespace vd
