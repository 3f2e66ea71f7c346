// The consent card, drawn by the panel's own alert card in the real panel
// on the desktop: what it shows, where, and how its keys, its checkbox and
// a closing panel answer it.
#include <gtest/gtest.h>

#include <QQuickItem>

#include <algorithm>
#include <optional>

#include "app/ai/AIEngine.h"
#include "app/panel/PanelPrompt.h"
#include "app/browser_x11/BrowserDesk.h"
#include "support/X11Clients.h"

using namespace vd;
using namespace vd::test;

namespace {

// The card the coordinator asks for a text of `n` characters.
Alert consentFor(std::size_t n, bool alwaysAsk = false) {
  std::string text;
  while (text.size() < n) text += "The quarterly figures go out on Thursday. ";
  text.resize(n);
  const std::string shown = AIEngine::consentPreview(text);
  Alert a;
  a.message = "Send this to api.chat.test?";
  a.informative = std::to_string(n) + " characters from this clip will go over HTTPS to api.chat.test with your API key. " +
                  (shown == text ? "This is exactly what will be sent:" : "These are its first 4000 characters:");
  a.preview = Alert::Preview{shown, 420, 150};
  a.buttons = {"Send", "Cancel"};
  if (!alwaysAsk) a.suppression = "Don't ask again until Vandrel quits";
  return a;
}

void press(const char* key) { run("xdotool", {"key", key}); }

struct ConsentOnTheDesk : ::testing::Test {
  BrowserDesk desk;
  PanelPrompt* cards = nullptr;
  std::optional<AlertAnswer> got;

  void SetUp() override {
    ASSERT_TRUE(spinFor([&] { return desk.ready(); }, 15000));
    cards = &desk.panel().prompt();
    ASSERT_TRUE(desk.open());
  }
  void ask(const Alert& a) {
    got.reset();
    cards->ask(a, [this](AlertAnswer answer) { got = answer; });
    ASSERT_TRUE(spinFor([&] {
      QQuickItem* card = desk.item("promptCard");
      return card && card->isVisible();
    }));
    desk.draw(400);
  }
  // The card's buttons in their order (the row lays them out right to left).
  std::vector<QQuickItem*> buttons() {
    std::vector<QQuickItem*> out;
    QQuickItem* row = desk.item("promptButtons");
    if (!row) return out;
    for (QQuickItem* i : row->childItems()) {
      if (i->property("modelData").isValid()) out.push_back(i);
    }
    std::sort(out.begin(), out.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->property("index").toInt() < b->property("index").toInt(); });
    return out;
  }
  QImage shot(const std::string& name) {
    QImage image = desk.shot();
    const auto dir = std::filesystem::path(VD_BINARY_DIR) / "screenshots" / "consent";
    std::filesystem::create_directories(dir);
    image.save(QString::fromStdString((dir / (name + ".png")).string()));
    return image;
  }
};

}  // namespace

TEST_F(ConsentOnTheDesk, AShortTextShowsWholeAndReturnSendsWithTheBoxTicked) {
  ask(consentFor(300));
  QQuickItem* card = desk.item("promptCard");
  QQuickItem* preview = desk.item("promptPreview");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width(), 420);
  EXPECT_EQ(preview->height(), 150);
  const QRect c = desk.onScreen(card), p = desk.onScreen(preview), panel = desk.onScreen(desk.item("mainView"));
  EXPECT_TRUE(c.contains(p)) << "the preview sits inside the card";
  EXPECT_LT(std::abs(c.center().x() - panel.center().x()), 3) << "centred over the panel";
  EXPECT_EQ(desk.item("promptPreviewText")->property("text").toString().size(), 300);
  EXPECT_TRUE(desk.item("promptCheck")->isVisible());

  const QImage image = shot("short");
  const std::string read = BrowserDesk::read(image.copy(c));
  EXPECT_TRUE(readHas(read, "Send this to api.chat.test?")) << read;
  EXPECT_TRUE(readHas(read, "This is exactly what will be sent")) << read;
  EXPECT_TRUE(readHas(read, "Don't ask again until Vandrel quits")) << read;
  const std::vector<QQuickItem*> row = buttons();
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0]->property("modelData").toString(), "Send");
  EXPECT_EQ(row[1]->property("modelData").toString(), "Cancel");
  EXPECT_GT(desk.onScreen(row[0]).x(), desk.onScreen(row[1]).x()) << "the default button is the last in the row";
  // The card is opaque and light, the panel behind it dimmed.
  const QColor inside = image.pixelColor(c.left() + 12, c.center().y());
  EXPECT_GT(inside.lightness(), 200) << inside.name().toStdString();
  const QRect sendRect = desk.onScreen(row[0]);
  const QColor send = image.pixelColor(sendRect.left() + 8, sendRect.center().y());
  EXPECT_GT(send.saturation(), 60) << "Send is the prominent button: " << send.name().toStdString();

  // Ticking the box by a click, then Return.
  const QRect box = desk.onScreen(desk.item("promptCheck"));
  run("xdotool", {"mousemove", QString::number(box.left() + 8), QString::number(box.center().y()), "click", "1"});
  ASSERT_TRUE(spinFor([&] { return cards->suppressed(); }));
  press("Return");
  ASSERT_TRUE(spinFor([&] { return got.has_value(); }));
  EXPECT_EQ(got->button, 0);
  EXPECT_TRUE(got->suppressed);
  desk.draw(200);
  EXPECT_FALSE(desk.item("promptCard")->isVisible());
  EXPECT_EQ(desk.panel().state().mode(), PanelMode::open) << "Return went to the card, not to the list";
}

TEST_F(ConsentOnTheDesk, ALongTextShowsItsFirstCharactersAndEscCancels) {
  ask(consentFor(5000, true));
  EXPECT_EQ(desk.item("promptPreviewText")->property("text").toString(),
            QString::fromStdString(std::string(consentFor(5000).preview->text)));
  EXPECT_FALSE(desk.item("promptCheck")->isVisible()) << "a question's clips are always asked";
  const QImage image = shot("long");
  const std::string read = BrowserDesk::read(image.copy(desk.onScreen(desk.item("promptCard"))));
  EXPECT_TRUE(readHas(read, "These are its first 4000 characters")) << read;
  press("Escape");
  ASSERT_TRUE(spinFor([&] { return got.has_value(); }));
  EXPECT_EQ(got->button, -1);
  EXPECT_FALSE(got->suppressed);
  EXPECT_EQ(desk.panel().state().mode(), PanelMode::open) << "Esc closed the card only";
}

TEST_F(ConsentOnTheDesk, ClosingThePanelAnswersNoAndAClosedPanelIsNeverAsked) {
  ask(consentFor(300));
  desk.panel().close(false);
  ASSERT_TRUE(spinFor([&] { return got.has_value(); }));
  EXPECT_EQ(got->button, -1);
  ASSERT_TRUE(spinFor([&] { return desk.panel().state().mode() != PanelMode::open; }));
  got.reset();
  cards->ask(consentFor(300), [this](AlertAnswer answer) { got = answer; });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->button, -1);
  EXPECT_FALSE(cards->shown());
}
