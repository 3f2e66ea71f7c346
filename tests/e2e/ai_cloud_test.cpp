// AI actions in the real vandrel's panel with a cloud engine: the consent
// card, what Send and Cancel let through, a connection dropped mid-answer
// and preference files with mistyped AI values. The chat stand-in listens
// on 127.0.0.1 under "api.chat.test" with a certificate of the test's own
// CA, the API key is in the session's keyring, and every place on the
// screen is found by reading it.
#include <gtest/gtest.h>

// Before any Qt header: GLib names a member "signals".
#include "support/SessionKeyring.h"

#include <variant>

#include "Desktop.h"
#include "app/ai/AISettings.h"
#include "app/settings/Settings.h"
#include "core/settings/SettingsStore.h"
#include "platform/KeyringKeyStore.h"
#include "support/ChatServer.h"
#include "support/ScreenText.h"
#include "support/TestCA.h"

namespace vd {
namespace {

using json = nlohmann::json;
using test::panelWindow;
using test::settle;
using test::spinFor;
using test::ScreenWord;

constexpr const char* kKeyService = "com.vandrel.app.apikey";
constexpr const char* kAskAgain = "Don't ask again until Vandrel quits";

std::filesystem::path outFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const auto f = std::filesystem::path(VD_BINARY_DIR) / "test-output" / "ai_cloud_e2e" / info->name();
  std::filesystem::remove_all(f);
  std::filesystem::create_directories(f);
  return f;
}

// Plain prose of exactly `n` characters: no link, code or secret in it.
std::string prose(std::size_t n) {
  std::string t;
  while (t.size() < n) t += "Teh quarterly figures go out on Thursday morning. ";
  t.resize(n);
  while (!t.empty() && t.back() == ' ') t.back() = '.';
  return t;
}

// What a fix of `prose` gives back.
std::string fixed(std::string text) {
  for (auto at = text.find("Teh"); at != std::string::npos; at = text.find("Teh", at)) text.replace(at, 3, "The");
  return text;
}

json answer(const std::string& text) {
  return {{"status", 200},
          {"body", json{{"content", {{{"type", "text"}, {"text", text}}}}, {"stop_reason", "end_turn"}}.dump()}};
}

// The open panel as it shows now, and its words.
struct Reading {
  QRect panel;  // on the root
  QImage image;
  std::vector<ScreenWord> words;

  std::string text() const { return test::screenText(words); }
  std::optional<QRect> find(const std::string& phrase) const { return test::findIn(words, phrase); }
  QPoint onRoot(QPoint p) const { return p + panel.topLeft(); }
};

// The part `area` of the panel (all of it when empty), read unless `ocr`
// is false; the whole screen is saved under `name`.
Reading readPanel(const std::string& name, QRect area = {}, bool ocr = true, int scale = 2) {
  Reading r;
  r.panel = panelWindow().geometry;
  const QImage root = test::rootShot(QString::fromStdString("screenshots/ai-cloud/" + name + ".png"));
  if (root.isNull()) return r;
  if (area.isEmpty()) area = QRect(QPoint(0, 0), r.panel.size());
  r.panel = QRect(r.panel.topLeft() + area.topLeft(), area.size());
  r.image = root.copy(r.panel);
  if (ocr) r.words = test::screenWords(r.image, scale);
  return r;
}

// Read until `phrase` shows (the panel fades in, a menu opens), or `ms`
// have passed; the last reading.
Reading readUntil(const std::string& name, const std::string& phrase, QRect area = {}, int ms = 20000) {
  Reading r;
  spinFor([&] {
    r = readPanel(name, area);
    return r.find(phrase).has_value();
  }, ms);
  return r;
}

bool clickAt(QPoint onRoot) {
  return test::xdotool({"mousemove", QString::number(onRoot.x()), QString::number(onRoot.y()), "click", "1"});
}

// The stretch of one colour through `from` in the image, along a row
// (`vertical` false) or a column, ending where the colour changes.
std::pair<int, int> runThrough(const QImage& image, QPoint from, bool vertical) {
  const QColor c = image.pixelColor(from);
  auto same = [&](int at) {
    const QPoint p = vertical ? QPoint(from.x(), at) : QPoint(at, from.y());
    return image.rect().contains(p) && test::near(image.pixelColor(p), c, 6);
  };
  int lo = vertical ? from.y() : from.x(), hi = lo;
  while (same(lo - 1)) --lo;
  while (same(hi + 1)) ++hi;
  return {lo, hi};
}

// The real vandrel with AI on, the cloud engine chosen and pointed at the
// stand-in, the key in the keyring and `text` copied.
struct CloudDesk {
  std::filesystem::path dir = outFolder();
  test::TestCA ca{dir, "cloud", {"api.chat.test"}};
  test::ChatServer chat;
  test::Vandrel app;
  SecretServiceStore keyring;
  bool ready = false;
  // Where toasts show: over the preview's row of buttons.
  QRect toastBand;

  // `prefs`, when given, is the preference file as written by hand.
  CloudDesk(const std::string& text, const json& replies, const std::optional<std::string>& prefs = {})
      : chat(dir, replies, ca.certFile().string(), ca.keyFile().string()) {
    std::filesystem::create_directories(std::filesystem::path(VD_BINARY_DIR) / "screenshots" / "ai-cloud");
    if (prefs) {
      std::filesystem::create_directories(config());
      std::ofstream(config() / SettingsStore::fileName) << *prefs;
    } else {
      Settings(config()).setAiEnabled(true);
      AISettings ai(config());
      ai.setEngine("cloud");
      ai.setCloudBase(QString::fromStdString("https://api.chat.test:" + std::to_string(chat.port())));
    }
    test::SessionKeyring::clear(kKeyService);
    KeyringKeyStore(keyring, kKeyService).setKey("sk-e2e-key", CloudProvider::anthropic);
    app.env().insert("VD_TEST_CA_FILE", QString::fromStdString(ca.caFile().string()));
    app.env().insert("VD_TEST_RESOLVE",
                     QString::fromStdString("api.chat.test:" + std::to_string(chat.port()) + ":127.0.0.1"));
    if (!app.start() || !test::xclipCopy(QByteArray::fromStdString(text))) return;
    settle(700);
    ready = test::xdotool({"key", "super+v"}) && spinFor([] { return panelWindow().viewable; }, 5000);
  }
  ~CloudDesk() { test::SessionKeyring::clear(kKeyService); }

  std::filesystem::path config() { return std::filesystem::path(app.env().value("XDG_CONFIG_HOME").toStdString()) / "vandrel"; }

  // Tools > AI actions on the selected clip, by what the screen shows:
  // the submenu once it reads `want`, or what could not be found.
  std::variant<Reading, std::string> openAIActions(const std::string& want) {
    Reading r = readUntil("tools-button", "Tools");
    const auto tools = r.find("Tools");
    if (!tools) return "no Tools button in:\n" + r.text();
    toastBand = QRect(0, tools->top() - 16, r.panel.width(), tools->height() + 32);
    clickAt(r.onRoot(tools->center()));
    // The menu opens above the button, its left edge at the button's (a
    // little left of its word), and its submenus to its right; each is
    // read alone, apart from the clip's text behind it.
    const QRect menu(tools->left() - 60, 0, 330, tools->top());
    r = readUntil("tools-menu", "AI actions", menu);
    const auto ai = r.find("AI actions");
    if (!ai) return "no AI actions in:\n" + r.text();
    clickAt(r.onRoot(ai->center()));
    // The submenu opens to the right, or, too wide for the room there, to
    // the left with its first row beside the "AI actions" row (small grey
    // type on white, read larger).
    const QSize panel = panelWindow().geometry.size();
    const QRect right(tools->left() + 150, 0, panel.width(), panel.height());
    spinFor([&] {
      r = readPanel("ai-actions", right);
      if (r.find(want)) return true;
      // The white of its top margin, beside the menu, spans its width.
      const Reading whole = readPanel("ai-actions", {}, false);
      const int from = runThrough(whole.image, QPoint(tools->left() - 40, ai->top() - 4), false).first;
      r = readPanel("ai-actions", QRect(from, ai->top() - 12, tools->left() - 34 - from, ai->height() + 24), true, 3);
      return r.find(want).has_value();
    }, 20000);
    if (!r.find(want)) return "no " + want + " in:\n" + r.text();
    return r;
  }

  // Tools > AI actions > `entry`; what could not be found, or nothing.
  std::string runAction(const std::string& entry) {
    auto opened = openAIActions(entry);
    if (auto* error = std::get_if<std::string>(&opened)) return *error;
    const Reading& r = std::get<Reading>(opened);
    clickAt(r.onRoot(r.find(entry)->center()));
    return {};
  }

  // A toast reading `phrase` shows, within 20 s.
  bool toastShows(const std::string& phrase) {
    return readUntil("toast", phrase, toastBand).find(phrase).has_value();
  }
};

// The consent card on the screen: its place, its words, its preview box
// and its checkbox, all in the panel's pixels.
struct Card {
  bool found = false;
  // On the panel; the rest in the card's own pixels.
  QRect box, preview, check;
  Reading read;
  std::vector<ScreenWord> buttons;

  static Card await(const std::string& shot) {
    Card c;
    const Reading panel = readUntil(shot, "Send this to");
    const auto title = panel.find("Send this to");
    if (!title) return c;
    // The card is one light surface around its title; the row just above
    // the title holds nothing else.
    const QPoint beside(title->left() - 3, title->top() - 4);
    const auto [left, right] = runThrough(panel.image, beside, false);
    const auto [top, bottom] = runThrough(panel.image, QPoint(left + 3, beside.y()), true);
    c.box = QRect(QPoint(left, top), QPoint(right, bottom));
    c.read = readPanel(shot + "-card", c.box);
    // The preview's frame ends just above the checkbox's line; the
    // checkbox stands left of its title.
    const auto question = c.read.find(kAskAgain);
    if (!question) return c;
    c.check = QRect(question->left() - 34, question->center().y() - 8, 28, 16);
    const int gapTop = runThrough(c.read.image, QPoint(question->left() + 10, question->top() - 3), true).first;
    const QPoint corner(question->left() + 10, gapTop - 1);
    const auto [frameLeft, frameRight] = runThrough(c.read.image, corner, false);
    const auto [frameTop, frameBottom] = runThrough(c.read.image, QPoint(frameLeft, corner.y()), true);
    c.preview = QRect(QPoint(frameLeft, frameTop), QPoint(frameRight, frameBottom));
    // The buttons, below the preview, read apart and larger: small type on
    // pills that the whole card's reading passes over.
    const QRect row(0, c.preview.bottom() + 2, c.box.width(), c.box.height() - c.preview.bottom() - 2);
    for (ScreenWord w : test::screenWords(c.read.image.copy(row), 3, false, tesseract::PSM_SPARSE_TEXT)) {
      w.box.translate(row.topLeft());
      c.buttons.push_back(w);
    }
    c.found = true;
    return c;
  }

  // Whether the checkbox's square holds a mark: anything saturated or dark.
  static bool ticked(const QImage& image, QRect square) {
    for (int y = square.top(); y <= square.bottom(); ++y)
      for (int x = square.left(); x <= square.right(); ++x) {
        const QColor p = image.pixelColor(x, y);
        if (p.saturation() > 80 || test::brightness(p) < 200) return true;
      }
    return false;
  }

  std::optional<QRect> button(const std::string& title) const {
    for (const ScreenWord& w : buttons)
      if (test::ocrFold(w.text) == test::ocrFold(title)) return w.box;
    return std::nullopt;
  }
  bool press(const std::string& title) const {
    const auto at = button(title);
    return at && clickAt(read.onRoot(at->center()));
  }
  bool tick() const {
    if (check.isEmpty()) return false;
    // The box's centre is a few pixels inside the square's right end.
    clickAt(read.onRoot(QPoint(check.right() - 12, check.center().y())));
    return spinFor([&] {
      const Reading now = readPanel("ticked", read.panel.translated(-panelWindow().geometry.topLeft()), false);
      return ticked(now.image, check);
    }, 10000);
  }
};

TEST(AICloudOnTheDesktop, TheCardShowsAShortClipWholeAndCancelSendsNothing) {
  const std::string text = prose(300);
  CloudDesk d(text, json::array({answer(fixed(text))}));
  ASSERT_TRUE(d.ready);
  ASSERT_EQ(d.runAction("Fix spelling and grammar"), "");
  const Card card = Card::await("short");
  ASSERT_TRUE(card.found) << card.read.text();
  const std::string read = card.read.text();
  for (const std::string want :
       {"Send this to api.chat.test?",
        "300 characters from this clip will go over HTTPS to api.chat.test with your API key.",
        "This is exactly what will be sent:", "Teh quarterly figures go out on Thursday morning.", kAskAgain}) {
    EXPECT_TRUE(test::readHas(card.read.text(), want)) << want << " in\n" << read;
  }
  EXPECT_EQ(card.preview.size(), QSize(420, 150)) << "the preview's frame";
  EXPECT_TRUE(QRect(QPoint(0, 0), card.box.size()).contains(card.preview)) << "inside the card";
  ASSERT_TRUE(card.button("Send") && card.button("Cancel")) << test::screenText(card.buttons);
  EXPECT_GT(card.button("Send")->x(), card.button("Cancel")->x()) << "the default button is the last in the row";
  EXPECT_LT(card.check.right(), card.preview.center().x()) << "the checkbox, below the preview at the left";
  EXPECT_FALSE(Card::ticked(card.read.image, card.check)) << "the box starts clear";

  // Ticked, then Cancel: nothing goes, and the next action asks again.
  ASSERT_TRUE(card.tick());
  ASSERT_TRUE(card.press("Cancel"));
  EXPECT_TRUE(d.toastShows("Cancelled."));
  EXPECT_TRUE(d.chat.requests().empty());
  ASSERT_EQ(d.runAction("Fix spelling and grammar"), "");
  const Card again = Card::await("short-again");
  ASSERT_TRUE(again.found) << "a ticked box with Cancel asks again";
  EXPECT_FALSE(Card::ticked(again.read.image, again.check)) << "each card starts clear";
  ASSERT_TRUE(again.press("Cancel"));
  EXPECT_TRUE(d.toastShows("Cancelled."));
  EXPECT_TRUE(d.chat.requests().empty());
}

TEST(AICloudOnTheDesktop, SendPostsTheClipOnceAndATickedBoxSkipsLaterCards) {
  const std::string text = prose(300);
  CloudDesk d(text, json::array({answer(fixed(text))}));
  ASSERT_TRUE(d.ready);
  ASSERT_EQ(d.runAction("Fix spelling and grammar"), "");
  const Card card = Card::await("send");
  ASSERT_TRUE(card.found) << card.read.text();
  ASSERT_TRUE(card.press("Send"));
  ASSERT_TRUE(spinFor([&] { return !d.chat.requests().empty(); }, 20000));
  EXPECT_TRUE(d.toastShows("Done. Saved as a new clip"));
  const auto sent = d.chat.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].json()["messages"].back()["content"].get<std::string>().find(text), std::string::npos)
      << "the clip, whole: " << sent[0].body;
  EXPECT_EQ(sent[0].header("x-api-key"), "sk-e2e-key");
  // The result is a new clip above the old one, and selected.
  const Reading after = readUntil("send-result", "The quarterly figures go out");
  EXPECT_TRUE(after.find("The quarterly figures go out")) << after.text();
  EXPECT_TRUE(after.find("Teh quarterly figures go out")) << after.text();

  // Send alone asks again; Send with the box ticked is the last card.
  ASSERT_EQ(d.runAction("Fix spelling and grammar"), "");
  const Card second = Card::await("send-second");
  ASSERT_TRUE(second.found) << "an unticked Send asks again";
  ASSERT_TRUE(second.tick());
  ASSERT_TRUE(second.press("Send"));
  ASSERT_TRUE(spinFor([&] { return d.chat.requests().size() == 2; }, 20000));
  EXPECT_TRUE(d.toastShows("Done. Saved as a new clip"));

  ASSERT_EQ(d.runAction("Fix spelling and grammar"), "");
  ASSERT_TRUE(spinFor([&] { return d.chat.requests().size() == 3; }, 20000)) << "sent without a card";
  const Reading third = readUntil("send-third", "Done. Saved as a new clip", d.toastBand);
  EXPECT_TRUE(third.find("Done. Saved as a new clip")) << third.text();
  EXPECT_FALSE(readPanel("send-no-card").find("Send this to")) << "no card was shown";
  EXPECT_EQ(d.chat.requests().size(), 3u);
}

TEST(AICloudOnTheDesktop, ALongClipShowsItsFirstFourThousandCharactersAndSendsItWhole) {
  const std::string text = prose(5000);
  CloudDesk d(text, json::array({answer(fixed(text))}));
  ASSERT_TRUE(d.ready);
  ASSERT_EQ(d.runAction("Fix spelling and grammar"), "");
  const Card card = Card::await("long");
  ASSERT_TRUE(card.found) << card.read.text();
  for (const std::string want :
       {"Send this to api.chat.test?",
        "5000 characters from this clip will go over HTTPS to api.chat.test with your API key.",
        "These are its first 4000 characters:", "Teh quarterly figures go out on Thursday morning.", kAskAgain}) {
    EXPECT_TRUE(test::readHas(card.read.text(), want)) << want << " in\n" << card.read.text();
  }
  EXPECT_FALSE(test::readHas(card.read.text(), "exactly what will be sent")) << card.read.text();
  EXPECT_EQ(card.preview.size(), QSize(420, 150)) << "the preview's frame";
  ASSERT_TRUE(card.press("Send"));
  ASSERT_TRUE(spinFor([&] { return !d.chat.requests().empty(); }, 20000));
  EXPECT_TRUE(d.toastShows("Done. Saved as a new clip"));
  const auto sent = d.chat.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].json()["messages"].back()["content"].get<std::string>().find(text), std::string::npos)
      << "the preview is cut, the clip is not";
}

TEST(AICloudOnTheDesktop, ADroppedConnectionSaysSoAndSavesNothing) {
  const std::string text = prose(300);
  json dropped = answer(fixed(text));
  dropped["delayMs"] = 8000;
  dropped["closeMidBody"] = true;
  CloudDesk d(text, json::array({dropped}));
  ASSERT_TRUE(d.ready);
  ASSERT_EQ(d.runAction("Fix spelling and grammar"), "");
  const Card card = Card::await("dropped");
  ASSERT_TRUE(card.found) << card.read.text();
  ASSERT_TRUE(card.press("Send"));
  ASSERT_TRUE(spinFor([&] { return !d.chat.requests().empty(); }, 20000));

  // While the stand-in holds its answer, the panel takes typing.
  ASSERT_TRUE(test::xdotool({"type", "--delay", "60", "zebra"}));
  const Reading typed = readUntil("dropped-typing", "zebra");
  EXPECT_TRUE(typed.find("zebra")) << typed.text();
  EXPECT_FALSE(readPanel("dropped-still", d.toastBand).find("Couldn't reach")) << "typed before the answer came";
  EXPECT_TRUE(d.toastShows("Couldn't reach api.chat.test. Check the connection"));
  EXPECT_EQ(d.chat.requests().size(), 1u) << "no second try";

  ASSERT_TRUE(test::xdotool({"key", "--delay", "60", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                             "BackSpace"}));
  const Reading list = readUntil("dropped-list", "Teh quarterly figures go out");
  EXPECT_TRUE(list.find("Teh quarterly figures go out")) << list.text();
  EXPECT_FALSE(list.find("The quarterly figures go out")) << "half an answer is no clip: " << list.text();
}

// Preference files written by hand with mistyped AI values: the panel
// says why no action runs, nothing is sent, and the values stay as typed.
TEST(AICloudOnTheDesktop, MistypedAIPreferencesBlockActionsWithTheirSentence) {
  struct Case {
    const char* prefs;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"aiEnabled": true, "ai.engine": "Cloud", "ai.cloudBase": ["https://api.chat.test"],
           "ai.suggestLabels": "maybe"})",
       "Choose an engine in Settings > AI."},
      {R"({"aiEnabled": true, "ai.engine": "cloud", "ai.cloudBase": "http://api.chat.test",
           "ai.cloudProvider": "OpenAICompatible"})",
       "Only https addresses are allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefs);
    const std::string text = prose(300);
    CloudDesk d(text, json::array({answer(fixed(text))}), c.prefs);
    ASSERT_TRUE(d.ready);
    const auto opened = d.openAIActions(c.reason);
    ASSERT_TRUE(std::holds_alternative<Reading>(opened)) << std::get<std::string>(opened);
    EXPECT_FALSE(std::get<Reading>(opened).find("Fix spelling")) << "no action is offered";
    d.app.signal(SIGTERM);
    ASSERT_TRUE(d.app.endsCleanly());
    EXPECT_TRUE(d.chat.requests().empty());

    const json written = json::parse(test::Vandrel::readAll(d.config() / SettingsStore::fileName));
    const json typed = json::parse(c.prefs);
    for (const auto& [key, value] : typed.items()) {
      EXPECT_EQ(written.value(key, json()), value) << key << " kept as written";
    }
  }
}

}  // namespace
}  // namespace vd
