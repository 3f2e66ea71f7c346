// The history browser on a real desktop, in this process with the
// application's own objects: what it shows is checked in the item tree
// and, read back by Tesseract from a root screenshot, on the screen.
#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>

#include "BrowserDesk.h"
#include "app/ai/AISettings.h"

namespace vd {
namespace {

TEST(BrowserDesktop, AnEmptyHistoryShowsTheFirstRunCardAndTheShortHintBar) {
  test::BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(desk.open());
  desk.draw(400);
  QQuickItem* card = desk.item("firstRunCard");
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->isVisible());
  EXPECT_FALSE(desk.item("clipColumn")->isVisible());
  EXPECT_EQ(desk.item("hints")->childItems().size(), 3);  // two hints and their repeater

  const QImage shot = desk.panelShot("first-run");
  // The card's shadow: darker just below its face than the margin beside
  // it, which no shadow reaches.
  const QRect face = desk.onScreen(desk.item("firstRunFace")).translated(-desk.onScreen(desk.item("mainView")).topLeft());
  const QColor below = shot.pixelColor(face.center().x(), face.bottom() + 3);
  const QColor beside = shot.pixelColor(face.left() - 14, face.center().y());
  EXPECT_LT(below.lightness(), beside.lightness() - 2) << below.name().toStdString() << " " << beside.name().toStdString();
  EXPECT_GE(below.lightness(), beside.lightness() - 20) << "a faint shadow";
  const std::string read = test::BrowserDesk::read(shot);
  for (const char* t : {"Nothing copied yet", "Open this window any time with Super+V.",
                        "Select this sentence and press Ctrl+C.", "open or close", "Search clips"})
    EXPECT_TRUE(test::readHas(read, t)) << t << " in:\n" << read;
}

// The rows follow the user's choice of suggested titles as it changes.
TEST(BrowserDesktop, RowsShowASuggestedTitleOnlyWhileSuggestedLabelsAreOn) {
  AISettings::shared().setSuggestLabels(false);
  test::BrowserDesk desk;
  ASSERT_TRUE(desk.ready());
  ClipRecord r;
  r.kind = ClipKind::text;
  r.text = "the body of the clip";
  r.created = double(QDateTime::currentSecsSinceEpoch()) - 30;
  r.sourceName = "Editor";
  const std::int64_t id = desk.store().insert(r, false);
  ASSERT_TRUE(desk.store().setTitle(id, "A suggested title", "model"));
  desk.model().reload();
  ASSERT_TRUE(desk.open());
  // The row's delegate hangs in the list's item tree only.
  std::function<QQuickItem*(QQuickItem*)> rowTitle = [&](QQuickItem* i) -> QQuickItem* {
    if (!i) return nullptr;
    if (i->objectName() == "rowTitle" && i->isVisible()) return i;
    for (QQuickItem* c : i->childItems())
      if (QQuickItem* found = rowTitle(c)) return found;
    return nullptr;
  };
  auto title = [&] {
    desk.draw(300);
    QQuickItem* t = rowTitle(desk.item("clipList"));
    return t ? t->property("text").toString().toStdString() : std::string("(no row)");
  };
  EXPECT_EQ(title(), "the body of the clip");
  AISettings::shared().setSuggestLabels(true);
  EXPECT_EQ(title(), "A suggested title");
  AISettings::shared().setSuggestLabels(false);
  EXPECT_EQ(title(), "the body of the clip");
}

}  // namespace
}  // namespace vd
