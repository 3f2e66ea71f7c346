// Clips no copy should hold, or whose parts went missing, on the real
// panel: each card shows without stalling on what it cannot lay out, and
// a picture that cannot be made leaves only its text line.
#include <gtest/gtest.h>

#include "PreviewDesk.h"
#include "app/preview/PreviewTexts.h"

namespace vd {
namespace {

using test::PreviewDesk;

TEST(PreviewBadInput, HugeAndBrokenClipsShowWhatTheyCan) {
  PreviewDesk desk;
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(desk.open());

  struct Case {
    const char* name;
    ClipRecord clip;
    std::function<void(PreviewDesk&)> check;
  };
  std::string manyFiles;
  for (int i = 0; i < 10000; ++i) manyFiles += "file:///home/ann/f" + std::to_string(i) + ".txt\n";
  ClipRecord missing = test::clipOf(ClipKind::image, "", "4000 × 3000");
  missing.blobHash = "img:" + std::string(64, 'a');  // no such file
  missing.thumbnail = Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  missing.ocr = "Quarterly figures\nsecond line";
  ClipRecord damaged = missing;
  damaged.blobHash = "img:" + desk.model().blobFiles()->save(Bytes(4096, 0x42));
  damaged.ocr = "";

  const Case cases[] = {
      {"8 MiB text", test::clipOf(ClipKind::text, std::string(8 << 20, 'w'), "1 word"),
       [](PreviewDesk& d) {
         EXPECT_EQ(std::size_t(d.text("contentText").remove(QChar(0x200B)).size()), PreviewTexts::kShownBytes);
       }},
      {"8 MiB code", test::clipOf(ClipKind::code, std::string(8 << 20, '{'), "JSON"),
       [](PreviewDesk& d) { EXPECT_TRUE(d.shown("codeView")); }},
      {"10,000 files", test::clipOf(ClipKind::file, manyFiles, "10000 files"),
       [](PreviewDesk& d) {
         // The well is as tall as the content leaves; rows are made as they
         // scroll into it.
         QQuickItem* well = d.shown("fileWell");
         ASSERT_TRUE(well);
         EXPECT_LE(well->height(), d.shown("fileView")->height());
         EXPECT_EQ(d.shown("fileName")->property("text").toString(), "f0.txt");
       }},
      {"20,000-character link", test::clipOf(ClipKind::url, "https://a.example/" + std::string(20000, 'p'), "a.example"),
       [](PreviewDesk& d) {
         EXPECT_EQ(d.text("linkHost"), "a.example");
         EXPECT_LE(std::size_t(d.text("linkText").size()), PreviewTexts::kShownLinkBytes);
       }},
      {"bidirectional controls in the host",
       test::clipOf(ClipKind::url, "https://pay\u202Eelpmaxe.com/x", "host"),
       [](PreviewDesk& d) { EXPECT_FALSE(d.text("linkHost").contains(QChar(0x202E))); }},
      {"missing blob, broken thumbnail", missing,
       [](PreviewDesk& d) {
         EXPECT_FALSE(d.shown("pictureBox"));
         EXPECT_EQ(d.text("ocrText"), "Quarterly figures\nsecond line");
       }},
      {"damaged blob, no text", damaged,
       [](PreviewDesk& d) {
         EXPECT_FALSE(d.shown("pictureBox"));
         EXPECT_FALSE(d.shown("imageLine"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto id = desk.put(c.clip);
    ASSERT_TRUE(desk.select(id));
    // What the pictures' workers make of it has arrived.
    desk.draw(600);
    c.check(desk);
    desk.shot(std::string("bad-") + c.name);
  }
  EXPECT_LE(desk.model().images().cachedBytes(), AppModel::kImageCacheBytes);
}

}  // namespace
}  // namespace vd
