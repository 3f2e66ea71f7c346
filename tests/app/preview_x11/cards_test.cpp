// The preview pane over a clip of every kind, drawn by the real panel over
// the real encrypted history and photographed from the root window: the
// header at the card's top and the action row at its bottom for each, the
// title texts, and what each kind's content shows at known points.
#include <gtest/gtest.h>

#include <functional>

#include "PreviewDesk.h"
#include "app/kit/Kit.h"

namespace vd {
namespace {

using test::PreviewDesk;

struct Card {
  const char* name;
  std::function<std::int64_t(PreviewDesk&)> make;
  std::string title;
  // Waited for before the photograph.
  std::function<bool(PreviewDesk&)> ready;
  std::function<void(PreviewDesk&, const QImage&)> check;
};

int visibleNamed(QQuickItem* root, const QString& name) {
  if (!root || !root->isVisible()) return 0;
  int n = root->objectName() == name ? 1 : 0;
  for (QQuickItem* c : root->childItems()) n += visibleNamed(c, name);
  return n;
}

TEST(PreviewCards, EveryKindKeepsHeaderOnTopAndActionsAtTheBottom) {
  const Bytes blue = test::solidPngBytes(QColor(0, 0, 255), 800, 600);
  Kit kit;
  const Card cards[] = {
      {"text", [](PreviewDesk& d) { return d.put(test::clipOf(ClipKind::text, "Meeting moved to Thursday", "4 words")); },
       "Text · 4 words", nullptr,
       [](PreviewDesk& d, const QImage&) { EXPECT_EQ(d.text("contentText"), "Meeting moved to Thursday"); }},
      {"code",
       [](PreviewDesk& d) {
         return d.put(test::clipOf(ClipKind::code, "int main() {\n  return 0;\n}", "C · 3 lines"));
       },
       "Code · C · 3 lines", nullptr,
       [](PreviewDesk& d, const QImage&) { EXPECT_TRUE(d.shown("codeView")); }},
      {"link",
       [](PreviewDesk& d) {
         return d.put(test::clipOf(ClipKind::url, "https://shop.example/item?id=4&ref=mail", "shop.example"));
       },
       "Link · shop.example", nullptr,
       [](PreviewDesk& d, const QImage&) {
         EXPECT_EQ(d.text("linkHost"), "shop.example");
         EXPECT_EQ(d.text("linkPath"), "/item · id=4 · ref=mail");
         EXPECT_EQ(d.text("linkCaption"), "Link");
         EXPECT_FALSE(d.shown("cleanedNote"));
       }},
      {"cleaned link",
       [](PreviewDesk& d) {
         ClipRecord r = test::clipOf(ClipKind::url, "https://news.example/story", "Removed 2 trackers");
         r.original = "https://news.example/story?utm_source=feed&utm_medium=rss";
         return d.put(r);
       },
       "Link", nullptr,
       [](PreviewDesk& d, const QImage&) {
         EXPECT_EQ(d.text("linkCaption"), "Pasted as");
         EXPECT_TRUE(d.shown("cleanedNote"));
         EXPECT_EQ(d.text("cleanedMeta"), "Removed 2 trackers");
         EXPECT_TRUE(d.shown("showOriginal"));
       }},
      {"image",
       [&](PreviewDesk& d) {
         ClipRecord r = test::clipOf(ClipKind::image, "", "800 × 600");
         r.blobHash = "img:" + d.model().blobFiles()->save(blue);
         r.thumbnail = test::solidPngBytes(QColor(255, 0, 0), 80, 60);
         r.ocr = "Invoice 42\nQR: https://pay.example/42";
         return d.put(r);
       },
       "Image · 800 × 600",
       [](PreviewDesk& d) {
         // Drawn through its mask, so not visible itself.
         QQuickItem* p = d.item("picture");
         return p && p->property("status").toInt() == 1;
       },
       [](PreviewDesk& d, const QImage& shot) {
         const QRect box = d.inShot(d.shown("pictureBox"));
         EXPECT_LE(test::distance(shot.pixelColor(box.center()), QColor(0, 0, 255)), 10);
         EXPECT_TRUE(d.shown("qrPayload"));
         EXPECT_EQ(d.text("qrPayload"), "https://pay.example/42");
         EXPECT_FALSE(d.shown("ocrText"));
       }},
      {"files",
       [](PreviewDesk& d) {
         return d.put(test::clipOf(ClipKind::file,
                                   "file:///home/ann/Report.pdf\nfile:///home/ann/Photos/cat.jpg\nfile:///srv/notes.txt",
                                   "3 files"));
       },
       "File · 3 files", nullptr,
       [](PreviewDesk& d, const QImage&) {
         EXPECT_EQ(d.shown("fileWell")->height(), 123);
         EXPECT_EQ(visibleNamed(d.shown("fileWell"), "fileDivider"), 2);
         EXPECT_EQ(visibleNamed(d.shown("fileWell"), "fileName"), 3);
       }},
      {"colour",
       [](PreviewDesk& d) { return d.put(test::clipOf(ClipKind::color, "#34C759", "rgb(52, 199, 89)")); },
       "Color · rgb(52, 199, 89)", nullptr,
       [](PreviewDesk& d, const QImage& shot) {
         const QRect swatch = d.inShot(d.shown("swatch"));
         EXPECT_LE(test::distance(shot.pixelColor(swatch.center()), QColor(0x34, 0xC7, 0x59)), 4);
         EXPECT_EQ(d.text("colorText"), "#34C759");
       }},
      {"bad colour", [](PreviewDesk& d) { return d.put(test::clipOf(ClipKind::color, "#zz", "")); }, "Color · ",
       nullptr,
       [&](PreviewDesk& d, const QImage& shot) {
         const QRect swatch = d.inShot(d.shown("swatch"));
         EXPECT_LE(test::distance(shot.pixelColor(swatch.center()), kit.tint("gray", false)), 4);
         EXPECT_EQ(d.text("colorText"), "#zz");
       }},
      {"secret masked", [](PreviewDesk& d) { return d.put(test::secretOf("sk_live_4eC39HqLyjWDarjtT1zdp7dc")); },
       "Secret · hidden", nullptr,
       [](PreviewDesk& d, const QImage&) {
         EXPECT_TRUE(d.shown("maskedView"));
         EXPECT_EQ(d.text("mask"), "••••••••••••");
         EXPECT_EQ(d.text("maskHint"), "Hidden because it looks like an API key or a password");
         EXPECT_EQ(d.text("footerText"), "Deleted from history after 24 hours");
         EXPECT_TRUE(d.shown("keepButton"));
         EXPECT_FALSE(d.shown("contentText"));
       }},
  };

  PreviewDesk desk;
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(desk.open());
  for (const Card& c : cards) {
    SCOPED_TRACE(c.name);
    const auto id = c.make(desk);
    ASSERT_TRUE(desk.select(id));
    if (c.ready) {
      EXPECT_TRUE(test::spinFor([&] { return c.ready(desk); }, 8000));

    }
    desk.draw(300);
    const QImage shot = desk.shot(std::string("card-") + c.name);
    EXPECT_EQ(desk.text("previewTitle").toStdString(), c.title);
    QQuickItem* card = desk.shown("previewCard");
    const QRect cardRect = desk.inShot(card);
    EXPECT_EQ(desk.inShot(desk.shown("previewHeader")).top(), cardRect.top() + 14);
    EXPECT_EQ(desk.inShot(desk.shown("actionRow")).bottom(), cardRect.bottom() - 14);
    c.check(desk, shot);
  }
}

}  // namespace
}  // namespace vd
