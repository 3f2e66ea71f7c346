// The snippet editor and the permission card over the real model and
// encrypted store, drawn by the real panel and photographed from the root.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "PaneDesk.h"
#include "core/store/ClipStore.h"
#include "platform/fake/FakeTrust.h"
#include "support/PasteProbe.h"

namespace vd {
namespace {

using test::BrowserDesk;
using test::click;
using test::shows;
using test::spinFor;
using test::textOf;

void setText(BrowserDesk& d, const char* field, const QString& text) { d.item(field)->setProperty("text", text); }
QString toastText(BrowserDesk& d) { return d.model().toast() ? QString::fromStdString(d.model().toast()->text) : QString(); }

struct Fields {
  QString title, trigger, body;
  bool operator==(const Fields&) const = default;
};
Fields fields(BrowserDesk& d) {
  return {textOf(d, "snippetTitleField"), textOf(d, "snippetTriggerField"), textOf(d, "snippetBodyArea")};
}

struct EditorDesk : test::PaneDesk {
  bool start() {
    if (ready()) store().database()->save(Snippet{0, ";sig", "Signature", "Best regards,\nAda"});
    return PaneDesk::start(Scope::snippets(), "snippetEditor");
  }
};

TEST(SnippetEditorView, NewSaveFailDeleteAndSelection) {
  EditorDesk desk;
  ASSERT_TRUE(desk.start());
  desk.model().setSelectedSnippetID(std::nullopt);
  desk.draw(200);
  EXPECT_EQ(textOf(desk, "snippetHeading"), "New snippet");
  EXPECT_FALSE(shows(desk, "deleteSnippetButton"));
  EXPECT_FALSE(shows(desk, "insertSnippetButton"));
  EXPECT_FALSE(desk.item("saveSnippetButton")->isEnabled());
  EXPECT_EQ(desk.item("snippetTriggerField")->property("placeholderText").toString(), "Trigger, e.g. ;sig");
  EXPECT_EQ(textOf(desk, "snippetHelp"), "Placeholders: {date}  {time}  {clipboard}  {cursor} stays out of paste.");

  ASSERT_TRUE(click(desk, "newSnippetButton"));
  ASSERT_TRUE(spinFor([&] { return textOf(desk, "snippetTriggerField") == ";"; }, 3000));
  // Typed by the user into the fields, through the panel's keyboard grab.
  ASSERT_TRUE(click(desk, "snippetTitleField"));
  ASSERT_TRUE(test::run("xdotool", {"type", "--delay", "30", "Home"}).has_value());
  ASSERT_TRUE(spinFor([&] { return textOf(desk, "snippetTitleField") == "Home"; }, 5000)) << fields(desk).title.toStdString();
  EXPECT_TRUE(desk.item("saveSnippetButton")->isEnabled());  // a title and the prefix as trigger
  setText(desk, "snippetTriggerField", ";home");
  setText(desk, "snippetBodyArea", "12 Elm Road\n{date}");
  desk.draw(200);
  const QImage fresh = desk.shot("snippet-new");
  std::string read = BrowserDesk::read(desk.under(fresh, desk.item("snippetEditor")));
  for (const char* want : {"New snippet", "New", "Save", "Placeholders", "12 Elm Road"})
    EXPECT_TRUE(test::readHas(read, want)) << want << " read:\n" << read;

  ASSERT_TRUE(click(desk, "saveSnippetButton"));
  ASSERT_TRUE(spinFor([&] { return desk.model().snippets().size() == 2; }, 3000));
  ASSERT_TRUE(desk.model().selectedSnippetID());
  const std::int64_t home = *desk.model().selectedSnippetID();
  EXPECT_EQ(desk.store().snippets().front(), (Snippet{home, ";home", "Home", "12 Elm Road\n{date}"}));
  desk.draw(200);
  EXPECT_EQ(textOf(desk, "snippetHeading"), "Snippet");
  EXPECT_TRUE(shows(desk, "deleteSnippetButton"));
  EXPECT_TRUE(shows(desk, "insertSnippetButton"));
  EXPECT_EQ(toastText(desk), "Snippet saved");
  read = desk.readItem("snippet-stored", "snippetEditor");
  // The prominent button's white type is checked in the tree only.
  for (const char* want : {"Snippet", "Delete", "Save"}) EXPECT_TRUE(test::readHas(read, want)) << want << " in:\n" << read;
  EXPECT_EQ(textOf(desk, "insertSnippetButton"), "Insert");

  // A trigger another snippet has: its own text, the fields kept.
  setText(desk, "snippetTriggerField", ";sig");
  setText(desk, "snippetBodyArea", "unsaved edit");
  const Fields typed = fields(desk);
  ASSERT_TRUE(click(desk, "saveSnippetButton"));
  ASSERT_TRUE(spinFor([&] { return toastText(desk) == "That trigger is already used"; }, 3000)) << toastText(desk).toStdString();
  EXPECT_EQ(fields(desk), typed);
  EXPECT_EQ(desk.model().selectedSnippetID(), home);

  // Another selection replaces the fields; unsaved edits are lost.
  const std::int64_t sig = desk.model().snippets().back().id;
  desk.model().setSelectedSnippetID(sig);
  desk.draw(100);
  EXPECT_EQ(fields(desk), (Fields{"Signature", ";sig", "Best regards,\nAda"}));

  // Delete keeps the texts; saving them again makes a new snippet.
  ASSERT_TRUE(click(desk, "deleteSnippetButton"));
  ASSERT_TRUE(spinFor([&] { return desk.model().snippets().size() == 1; }, 3000));
  desk.draw(100);
  EXPECT_EQ(textOf(desk, "snippetHeading"), "New snippet");
  EXPECT_EQ(fields(desk), (Fields{"Signature", ";sig", "Best regards,\nAda"}));
  ASSERT_TRUE(click(desk, "saveSnippetButton"));
  ASSERT_TRUE(spinFor([&] { return desk.model().snippets().size() == 2; }, 3000));
  EXPECT_NE(desk.model().selectedSnippetID(), sig);

  // Blanks make no trigger: said so, nothing stored.
  setText(desk, "snippetTriggerField", "two words");
  ASSERT_TRUE(click(desk, "saveSnippetButton"));
  ASSERT_TRUE(spinFor([&] { return toastText(desk) == AppModel::kTriggerOneWord; }, 3000));
  EXPECT_EQ(desk.store().snippets().size(), 2u);
}

TEST(SnippetEditorView, AMegabyteBodyLoadsAndSaves) {
  EditorDesk desk;
  ASSERT_TRUE(desk.start());
  std::string big;
  while (big.size() < (1u << 20)) big += "a long snippet line of words to wrap ";
  const auto id = desk.store().database()->save(Snippet{0, ";big", "Big", big});
  desk.model().reload();
  QElapsedTimer timer;
  timer.start();
  desk.model().setSelectedSnippetID(id);
  ASSERT_TRUE(spinFor([&] { return textOf(desk, "snippetBodyArea").size() == qsizetype(big.size()); }, 30000));
  std::cerr << "a 1 MiB body loaded in " << timer.elapsed() << " ms\n";
  // An edit at its end is saved whole.
  setText(desk, "snippetBodyArea", QString::fromStdString(big) + "!");
  desk.draw(300);
  desk.shot("snippet-megabyte");
  ASSERT_TRUE(click(desk, "saveSnippetButton"));
  ASSERT_TRUE(spinFor([&] { return desk.store().snippets().front().body == big + "!"; }, 30000));
}

// Insert pastes the stored body, rendered, into the application in front;
// what the fields hold unsaved is not pasted, and nothing is stored.
TEST(SnippetEditorView, InsertPastesTheRenderedStoredBodyNotTheEdits) {
  test::PasteProbe probe;
  ASSERT_TRUE(test::probeBelow(probe));
  EditorDesk desk;
  ASSERT_TRUE(desk.start());
  const auto id = desk.store().database()->save(Snippet{0, ";dt", "Dated", "Due {date}."});
  desk.model().reload();
  desk.model().setSelectedSnippetID(id);
  desk.draw(200);
  setText(desk, "snippetBodyArea", "an unsaved edit");
  const int clips = desk.store().count();
  const std::string rendered = desk.model().render("Due {date}.").text;
  ASSERT_EQ(rendered.find("{date}"), std::string::npos);
  ASSERT_TRUE(click(desk, "insertSnippetButton"));
  EXPECT_EQ(probe.waitText(QString::fromStdString(rendered), 10000).toStdString(), rendered);
  ASSERT_TRUE(spinFor([&] { return desk.panel().state().mode() == PanelMode::closed; }, 5000));
  spinFor([] { return false; }, 600);
  EXPECT_EQ(desk.store().count(), clips);
}

struct CardCase {
  const char* name;
  PermissionCard card;
  const char* title;
  const char* text;
};

TEST(PermissionCardView, EachCardShowsItsLinuxTextsInsideTheCard) {
  const CardCase cases[] = {
      {"accessibility", PermissionCard::accessibility("the selection"), "Vandrel cannot press Ctrl+V here",
       "The clip is copied. Press Ctrl+V to paste it. This X server does not accept synthetic keystrokes (its XTEST "
       "extension is off)."},
      {"screen", PermissionCard::screenRecording(), "Vadedu Radi could not read the screen",
       "Vandrel reads only the area you select, once, when you let go. It does not record your screen."},
      {"clipboard", PermissionCard::pasteboard(), "Vandrel could not read the clipboard", ""},
  };
  // As on a server without XTEST: nothing clears the cards by itself.
  FakeTrust untrusted;
  untrusted.trusted = false;
  test::PaneDesk desk(&untrusted, [] { return false; });
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(desk.open());
  desk.store().insert(test::textClip("somewhere", test::now()), false);
  desk.model().reload();
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.name);
    desk.model().setPermissionCard(c.card);
    ASSERT_TRUE(spinFor([&] { return shows(desk, "permissionCardBox"); }, 3000));
    desk.draw(300);
    EXPECT_EQ(textOf(desk, "permissionTitle"), c.title);
    EXPECT_EQ(textOf(desk, "permissionText"), c.text);
    EXPECT_EQ(shows(desk, "permissionText"), std::string(c.text).size() > 0);
    // On X11 nothing grants a permission while we run, and there is no
    // settings page to open.
    EXPECT_FALSE(shows(desk, "permissionClosesLine"));
    const std::string tree = test::joinedTexts(desk.item("permissionCard"));
    EXPECT_EQ(tree.find("System Settings"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("closes by itself"), std::string::npos) << tree;

    QQuickItem* box = desk.item("permissionCardBox");
    const QRect card = desk.onScreen(box);
    EXPECT_EQ(card.width(), 440);
    std::vector<QQuickItem*> lines;
    test::textItems(box, lines);
    ASSERT_GE(lines.size(), 3u);
    for (QQuickItem* line : lines) {
      const QRect r = desk.onScreen(line);
      EXPECT_TRUE(card.contains(r)) << line->property("text").toString().toStdString();
      // Wrapped in full: as high as all of its lines.
      if (line->property("lineCount").isValid()) {
        EXPECT_GE(line->height() + 0.5, line->property("contentHeight").toReal())
            << line->property("text").toString().toStdString();
      }
    }
    const QImage shot = desk.shot(std::string("card-") + c.name);
    const std::string read = BrowserDesk::read(desk.under(shot, box));
    EXPECT_TRUE(test::readHas(read, c.title)) << read;
    EXPECT_TRUE(test::readHas(read, "Not now")) << read;
    if (*c.text) {
      EXPECT_TRUE(test::readHas(read, "synthetic keystrokes") || test::readHas(read, "record your screen")) << read;
    }
    // The backdrop darkens what lies beside the card.
    const QRect view = desk.onScreen(desk.item("mainView"));
    const QColor beside = shot.pixelColor(card.left() - view.left() - 30, card.center().y() - view.top());
    EXPECT_LT(beside.lightness(), 200) << beside.name().toStdString();
  }

  // "Not now" and a tap on the backdrop put the card away.
  ASSERT_TRUE(click(desk, "notNowButton"));
  ASSERT_TRUE(spinFor([&] { return !desk.model().permissionCard(); }, 3000));
  desk.model().setPermissionCard(PermissionCard::screenRecording());
  ASSERT_TRUE(spinFor([&] { return shows(desk, "permissionCardBox"); }, 3000));
  const QRect card = desk.onScreen(desk.item("permissionCardBox"));
  ASSERT_TRUE(click(desk, "permissionCardBox"));  // on the card: stays
  desk.draw(200);
  EXPECT_TRUE(desk.model().permissionCard());
  ASSERT_TRUE(test::run("xdotool", {"mousemove", QString::number(card.left() - 40), QString::number(card.center().y()),
                                    "click", "1"}).has_value());
  ASSERT_TRUE(spinFor([&] { return !desk.model().permissionCard(); }, 3000));
  EXPECT_EQ(desk.panel().state().mode(), PanelMode::open);
}

}  // namespace
}  // namespace vd
