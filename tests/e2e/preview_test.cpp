// The preview of the real vandrel with real X input: a key copied by xclip
// shows masked, Reveal shows it, moving away and back masks it again, Keep
// keeps it; a cleaned link pastes or copies its original. Controls are found
// by reading their words on the screen.
#include <gtest/gtest.h>

#include <optional>

#include "Desktop.h"
#include "app/browser_x11/BrowserDesk.h"
#include "app/settings/Settings.h"
#include "support/PasteProbe.h"

namespace vd {
namespace {

using test::panelWindow;
using test::settle;
using test::spinFor;
using test::xdotool;

// The card's area on the open panel, window-relative: its texts are read and
// its controls found there.
constexpr QRect kCard{430, 80, 690, 500};

bool opens() { return spinFor([] { return panelWindow().viewable; }, 5000); }

// Clicks the control whose words read `label` on the card, once the card
// shows it (the panel fades in, a click redraws).
void click(const char* label) {
  const auto at = test::textOnPanel("preview-e2e-find", label, kCard);
  ASSERT_TRUE(at) << "no \"" << label << "\" on the card";
  ASSERT_TRUE(test::clickOn(*at));
  settle(800);
}

// What Tesseract reads on the card right now.
std::string card(const char* name) {
  const QRect g = panelWindow().geometry;
  const QImage shot = test::rootShot(QStringLiteral("screenshots/preview-e2e-%1.png").arg(name));
  // Read at two sizes: each misses some of the small type the other gets.
  const QImage part = shot.copy(kCard.translated(g.topLeft()));
  return test::BrowserDesk::read(part, 2) + "\n" + test::BrowserDesk::read(part, 3);
}

// The card read again until it shows `want` (the panel fades in, a click
// redraws), or 10 s have passed; the last reading.
std::string cardShowing(const char* name, const std::string& want) {
  std::string read;
  spinFor([&] {
    read = card(name);
    return test::readHas(read, want);
  }, 10000);
  return read;
}

struct Desk {
  test::Vandrel app;
  test::PasteProbe probe;
  bool ready = false;

  explicit Desk(std::initializer_list<const char*> copies) {
    std::filesystem::create_directories(std::filesystem::path(VD_BINARY_DIR) / "screenshots");
    // Detected secrets are kept for their hours, not left out.
    Settings(std::filesystem::path(app.env().value("XDG_CONFIG_HOME").toStdString()) / "vandrel")
        .setDontSaveSecrets(false);
    if (!app.start() || !probe.started()) return;
    for (const char* t : copies) {
      if (!test::xclipCopy(t)) return;
      settle(700);
    }
    ready = probe.focus();
  }
};

TEST(PreviewOnTheDesktop, ACopiedKeyIsMaskedRevealedMaskedAgainAndKept) {
  Desk d({"plain words before it", "sk_live_4eC39HqLyjWDarjtT1zdp7dc"});
  ASSERT_TRUE(d.ready);
  ASSERT_TRUE(xdotool({"key", "super+v"}));
  ASSERT_TRUE(opens());

  std::string read = cardShowing("masked", "hidden");
  EXPECT_TRUE(test::readHas(read, "hidden")) << read;
  EXPECT_FALSE(test::readHas(read, "4eC39HqLy")) << read;

  click("Reveal");
  read = cardShowing("revealed", "4eC39HqLy");
  EXPECT_TRUE(test::readHas(read, "4eC39HqLy")) << read;
  EXPECT_FALSE(test::readHas(read, "hidden")) << read;

  ASSERT_TRUE(xdotool({"key", "Down"}));
  settle(500);
  ASSERT_TRUE(xdotool({"key", "Up"}));
  settle(800);
  read = cardShowing("masked-again", "hidden");
  EXPECT_TRUE(test::readHas(read, "hidden")) << read;
  EXPECT_FALSE(test::readHas(read, "4eC39HqLy")) << read;

  EXPECT_TRUE(test::readHas(read, "Deleted from history")) << read;
  click("Keep");
  read = cardShowing("kept", "Kept in history");
  EXPECT_TRUE(test::readHas(read, "Kept in history")) << read;
  EXPECT_FALSE(test::readHas(read, "Deleted from history")) << read;
  EXPECT_TRUE(panelWindow().viewable);
}

TEST(PreviewOnTheDesktop, ACleanedLinkPastesAndCopiesItsOriginal) {
  const char* original = "https://news.example/story?utm_source=feed&utm_medium=rss";
  for (bool paste : {true, false}) {
    SCOPED_TRACE(paste ? "paste" : "copy");
    Desk d({original});
    ASSERT_TRUE(d.ready);
    ASSERT_TRUE(xdotool({"key", "super+v"}));
    ASSERT_TRUE(opens());
    std::string read = cardShowing("cleaned-link", "Show origin");
    ASSERT_TRUE(test::readHas(read, "Show origin")) << read;
    click("Show original");
    read = cardShowing("original-menu", "Paste original");
    EXPECT_TRUE(test::readHas(read, "Paste original")) << read;
    if (paste) {
      click("Paste original link");
      EXPECT_EQ(d.probe.waitText(original, 8000), original);
      EXPECT_TRUE(spinFor([] { return !panelWindow().viewable; }, 5000));
    } else {
      click("Copy original link");
      EXPECT_TRUE(spinFor([&] { return test::xclipPaste().value_or("") == original; }, 5000))
          << test::xclipPaste().value_or("").toStdString();
      EXPECT_TRUE(panelWindow().viewable) << "the panel stays open";
    }
  }
}

}  // namespace
}  // namespace vd
