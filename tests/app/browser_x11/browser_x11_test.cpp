// The history browser on a real desktop, in this process with the
// application's own objects: what it shows is checked in the item tree
// and, read back by Tesseract from a root screenshot, on the screen.
#include <gtest/gtest.h>

#include "BrowserDesk.h"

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

  const std::string read = test::BrowserDesk::read(desk.panelShot("first-run"));
  for (const char* t : {"Nothing copied yet", "Open this window any time with Super+V.",
                        "Select this sentence and press Ctrl+C.", "open or close", "Search clips"})
    EXPECT_TRUE(test::readHas(read, t)) << t << " in:\n" << read;
}

}  // namespace
}  // namespace vd
