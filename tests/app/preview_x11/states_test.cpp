// The card's view-local state over the real panel: what Reveal, the tag
// field and Keep do, and that all of it belongs to one clip's id, however
// the selection moved (under the multi-selection pane too).
#include <gtest/gtest.h>

#include <QMetaObject>

#include "PreviewDesk.h"

namespace vd {
namespace {

using test::PreviewDesk;

void press(QQuickItem* item, const char* signal) {
  ASSERT_TRUE(item) << signal;
  ASSERT_TRUE(QMetaObject::invokeMethod(item, signal)) << signal;
}

TEST(PreviewSecrets, TheMaskSaysNothingOfTheLength) {
  PreviewDesk desk;
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(desk.open());
  const auto shortOne = desk.put(test::secretOf("a1b"));
  const auto longOne = desk.put(test::secretOf(std::string(40, 'k')));
  ASSERT_TRUE(desk.select(shortOne));
  desk.draw(300);
  const QRect region = desk.inShot(desk.shown("maskedView"));
  const QImage a = desk.shot("secret-3").copy(region);
  ASSERT_TRUE(desk.select(longOne));
  desk.draw(300);
  const QImage b = desk.shot("secret-40").copy(desk.inShot(desk.shown("maskedView")));
  EXPECT_EQ(desk.inShot(desk.shown("maskedView")), region);
  EXPECT_TRUE(a == b) << "the masked regions differ";
}

TEST(PreviewSecrets, RevealLastsWhileSelectedAndKeepFollowsTheExpiry) {
  PreviewDesk desk;
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(desk.open());
  const auto other = desk.put(test::clipOf(ClipKind::text, "plain words", "2 words"));
  const auto secret = desk.put(test::secretOf("sk_live_4eC39HqLyjWDarjtT1zdp7dc"));
  ASSERT_TRUE(desk.select(secret));
  press(desk.shown("revealButton"), "clicked");
  ASSERT_TRUE(test::spinFor([&] { return desk.shown("contentText") != nullptr; }));
  EXPECT_EQ(desk.text("previewTitle"), "Secret · Possible secret");
  EXPECT_EQ(desk.text("contentText"), "sk_live_4eC39HqLyjWDarjtT1zdp7dc");
  desk.model().reload();
  desk.draw(200);
  EXPECT_EQ(desk.text("previewTitle"), "Secret · Possible secret") << "a reload keeps it revealed";
  desk.shot("secret-revealed");

  // Away and back: masked again.
  ASSERT_TRUE(desk.select(other));
  ASSERT_TRUE(desk.select(secret));
  EXPECT_EQ(desk.text("previewTitle"), "Secret · hidden");
  EXPECT_TRUE(desk.shown("maskedView"));

  press(desk.shown("keepButton"), "clicked");
  ASSERT_TRUE(test::spinFor([&] { return desk.text("footerText") == "Kept in history"; }));
  ASSERT_TRUE(desk.model().toast());
  EXPECT_EQ(desk.model().toast()->text, "Kept in history");
  EXPECT_EQ(desk.shown("footerSymbol")->property("name").toString(), "checkmark");
  EXPECT_FALSE(desk.shown("keepButton"));
  EXPECT_FALSE(desk.store().clip(secret)->expires);
  desk.draw(200);
  desk.shot("secret-kept");
}

TEST(PreviewState, BelongsToTheClipAcrossTheMultiSelectionPane) {
  PreviewDesk desk;
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(desk.open());
  const auto a = desk.put(test::secretOf("first-secret-0123456789"));
  const auto b = desk.put(test::secretOf("second-secret-0123456789"));
  QQuickItem* pane = desk.pane();

  struct Step {
    const char* name;
    std::function<void()> moveAway;
  };
  const Step steps[] = {
      {"selection moved under the multi-selection pane",
       [&] {
         desk.model().setMulti({a, b});
         ASSERT_TRUE(test::spinFor([&] { return desk.shown("multiPane") != nullptr; }));
         desk.model().setSelection(b);
         desk.draw(100);
         desk.model().setMulti({});
       }},
      {"selection moved on the card", [&] { desk.model().setSelection(b); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(desk.select(a));
    press(desk.shown("revealButton"), "clicked");
    pane->setProperty("addingTag", true);
    pane->setProperty("newTag", "half typed");
    pane->setProperty("choice", 2);
    s.moveAway();
    ASSERT_TRUE(test::spinFor([&] { return desk.shown("previewCard") != nullptr; }));
    EXPECT_EQ(desk.text("previewTitle"), "Secret · hidden");
    EXPECT_FALSE(pane->property("reveal").toBool());
    EXPECT_FALSE(pane->property("addingTag").toBool());
    EXPECT_EQ(pane->property("newTag").toString(), "");
    EXPECT_EQ(pane->property("choice").toInt(), 0);
  }

  // With two selected the multi-selection pane shows, even with a clip
  // selected; with one, the card.
  desk.model().setMulti({a});
  desk.draw(100);
  EXPECT_TRUE(desk.shown("previewCard"));
  desk.model().setMulti({a, b});
  desk.draw(100);
  EXPECT_TRUE(desk.shown("multiPane"));
  EXPECT_FALSE(desk.shown("previewCard"));
  desk.model().setMulti({});

  desk.model().setSelection(std::nullopt);
  ASSERT_TRUE(test::spinFor([&] { return desk.shown("nothingSelected") != nullptr; }));
  desk.draw(200);
  desk.shot("nothing-selected");
}

TEST(PreviewHeaderOnDesk, TagsAndPinGoThroughTheStore) {
  PreviewDesk desk;
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(desk.open());
  const auto id = desk.put(test::clipOf(ClipKind::text, "plan for the week", "4 words"));
  ASSERT_TRUE(desk.select(id));
  QQuickItem* pane = desk.pane();
  pane->setProperty("addingTag", true);
  pane->setProperty("newTag", "#Work ");
  QQuickItem* field = desk.shown("tagField");
  ASSERT_TRUE(field);
  ASSERT_TRUE(QMetaObject::invokeMethod(field, "submit"));
  ASSERT_TRUE(test::spinFor([&] { return desk.shown("tagChip") != nullptr; }));
  EXPECT_EQ(desk.store().clip(id)->tags, (std::vector<std::string>{"work"}));
  EXPECT_FALSE(pane->property("addingTag").toBool());
  EXPECT_EQ(pane->property("newTag").toString(), "");

  press(desk.shown("previewHeader"), "togglePin");
  ASSERT_TRUE(test::spinFor([&] { return desk.shown("pinSymbol")->property("name").toString() == "pin.fill"; }));
  EXPECT_TRUE(desk.store().clip(id)->pinned);
  EXPECT_EQ(desk.shown("pinButton")->property("pinned").toBool(), true);
  desk.draw(200);
  desk.shot("header-tag-pinned");

  press(desk.shown("tagChip"), "remove");
  ASSERT_TRUE(test::spinFor([&] { return desk.shown("tagChip") == nullptr; }));
  EXPECT_TRUE(desk.store().clip(id)->tags.empty());
  press(desk.shown("previewHeader"), "togglePin");
  ASSERT_TRUE(test::spinFor([&] { return !desk.store().clip(id)->pinned; }));
}

TEST(PreviewSecrets, AOneTimeCodeIsForgottenNotKept) {
  PreviewDesk desk;
  ASSERT_TRUE(desk.ready());
  // A stored clip besides: with none the first-run card takes the pane's
  // place.
  desk.put(test::clipOf(ClipKind::text, "older words", "2 words"));
  // Copied before the panel opens: another program's copy may close it.
  ASSERT_TRUE(test::xclipCopy("Your verification code is 482913"));
  ASSERT_TRUE(test::spinFor([&] { return !desk.model().codes().empty(); }, 10000));
  ASSERT_TRUE(desk.open());
  desk.model().reload();
  const auto id = desk.model().codes().front().id;
  ASSERT_TRUE(desk.select(id)) << "mode " << PanelState::name(desk.panel().state().mode()) << " card "
                               << (desk.item("previewCard") ? desk.item("previewCard")->isVisible() : -1) << " pane "
                               << desk.pane()->isVisible() << " main " << desk.item("mainView")->isVisible();
  desk.draw(300);
  desk.shot("one-time-code");
  EXPECT_EQ(desk.text("previewTitle"), "One-time code");
  EXPECT_EQ(desk.text("maskHint"), "Hidden because it's a one-time code");
  EXPECT_EQ(desk.text("footerText").toStdString(),
            "Forgotten " + std::to_string(desk.settings().values().codeSeconds) +
                " seconds after you copied it. Kept in memory only.");
  EXPECT_EQ(desk.shown("footerSymbol")->property("name").toString(), "timer");
  EXPECT_FALSE(desk.shown("keepButton"));
  EXPECT_FALSE(desk.shown("tagControl"));
  press(desk.shown("revealButton"), "clicked");
  ASSERT_TRUE(test::spinFor([&] { return desk.shown("contentText") != nullptr; }));
  EXPECT_EQ(desk.text("previewTitle"), "One-time code");
  EXPECT_TRUE(desk.text("contentText").contains("482913"));
}

}  // namespace
}  // namespace vd
