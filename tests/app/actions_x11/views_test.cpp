// The action row, the Tools menu, the multi-selection pane and the diff
// sheet drawn under Xvfb over a model of fakes, checked at known points.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "app/browser_x11/BrowserDesk.h"
#include "app/kit/Kit.h"
#include "app/kit_x11/ViewShot.h"
#include "app/model/ModelFakes.h"

namespace vd {
namespace {

using test::backdrop;
using test::BrowserDesk;
using test::countNear;
using test::distance;
using test::over;
using test::readHas;
using test::ViewShot;

// A model of fakes holding the clips given, newest first, the first one
// selected; AI scripted and switched on when asked.
struct ViewRig : test::ModelRig {
  test::ScriptedAI scripted;
  std::vector<std::int64_t> ids;
  explicit ViewRig(std::vector<ClipRecord> clips, bool ai = false) : ModelRig(true, &scripted) {
    scripted.setClock(&clock);
    settings.ai = ai;
    double age = 1;
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
      it->created = clock.now() - 100 + age++;
      ids.insert(ids.begin(), put(*it));
    }
    model->start();
    if (!ids.empty()) model->setSelection(ids.front());
  }
};

ClipRecord clipOf(ClipKind kind, std::string text, std::string ocr = {}, std::optional<std::string> original = {}) {
  ClipRecord r;
  r.kind = kind;
  r.text = std::move(text);
  r.ocr = std::move(ocr);
  r.original = std::move(original);
  return r;
}

std::string read(const QImage& image) { return BrowserDesk::read(image); }

// A click at the middle of an item, as the pointer gives it.
void click(QQuickWindow* w, QQuickItem* item) {
  const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
}

// The last row of a menu.
QQuickItem* lastRow(QObject* menu) {
  QQuickItem* row = nullptr;
  const int count = menu->property("count").toInt();
  QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, count - 1));
  return row;
}

const QString kRow = QStringLiteral("ActionRow { objectName: 'row'; x: 20; y: 20; width: 560; appModel: testModel;"
                                    " clip: testModel.clips.length > 0 ? testModel.clips[0] : null }");

TEST(ActionViews, TheRowForTextImageAndCleanedLink) {
  struct Case {
    const char* name;
    ClipRecord clip;
    bool pasteAs;
    std::vector<std::string> chips;
    bool tools;
  };
  const std::vector<Case> cases = {
      {"text", clipOf(ClipKind::text, "hello big world"), true,
       {"As copied", "Plain text", "UPPERCASE", "lowercase"}, true},
      {"image", clipOf(ClipKind::image, "", "one line of words\nQR: https://qr.example/p"), false,
       {"Image", "Text in image", "QR link"}, false},
      {"cleaned-link", clipOf(ClipKind::url, "https://shop.example.com/item", {}, "https://shop.example.com/item?utm=1"),
       false, {"Link", "Markdown", "Original"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewRig rig({c.clip});
    rig.model->setShowPasteAs(c.pasteAs);
    ViewShot v;
    ASSERT_TRUE(v.load(kRow, {600, 120}, false, true, rig.model.get())) << v.errors.toStdString();
    const QImage img = v.grab(QStringLiteral("actions-row-") + c.name);
    QQuickItem* strip = v.item("pasteAsStrip");
    ASSERT_TRUE(strip && strip->isVisible());
    const QRectF s = v.rectOf(strip);
    // The strip sits on the well, its first chip chosen: accent at 18 %.
    const QColor card = backdrop(false);
    QQuickItem* first = v.item(("chip:" + c.chips[0]).c_str());
    ASSERT_TRUE(first);
    const QRectF f = v.rectOf(first);
    EXPECT_LE(distance(img.pixelColor(int(f.left() + 6), int(f.center().y())), over(Kit().accent(), 0.18,
                       over(QColor(0, 0, 0), 0.055, card))), 14);
    EXPECT_GE(s.left(), 20 + 40);
    const std::string seen = read(img);
    for (const auto& chip : c.chips) {
      EXPECT_TRUE(v.item(("chip:" + chip).c_str())) << chip;
      EXPECT_TRUE(readHas(seen, chip)) << chip << " in " << seen;
    }
    for (const char* label : {"Paste as", "Copy", "Add to queue", "Paste"}) EXPECT_TRUE(readHas(seen, label)) << label;
    EXPECT_EQ(v.item("rowTools")->isVisible(), c.tools);
    EXPECT_EQ(readHas(seen, "Tools"), c.tools) << seen;
    // Paste at the right end, on the accent.
    const QRectF paste = v.rectOf(v.item("rowPaste"));
    EXPECT_NEAR(paste.right(), 580, 1);
    EXPECT_GE(countNear(img, paste.toRect().adjusted(4, 4, -4, -4), Kit().accent(), 40), 40);
  }
}

TEST(ActionViews, TheToolsMenuWithAndWithoutAI) {
  struct Case {
    const char* name;
    bool ai;
    std::optional<std::string> reason;
  };
  for (const Case& c : {Case{"without-ai", false, {}}, Case{"with-ai", true, {}},
                        Case{"ai-blocked", true, std::string("Too little text for AI.")}}) {
    SCOPED_TRACE(c.name);
    ViewRig rig({clipOf(ClipKind::text, "some words to work on")}, c.ai);
    rig.scripted.blocked = c.reason;
    ViewShot v;
    ASSERT_TRUE(v.load(kRow, {600, 460}, false, true, rig.model.get())) << v.errors.toStdString();
    QQuickItem* row = v.item("row");
    QMetaObject::invokeMethod(row, "openTools");
    ASSERT_TRUE(test::spin([&] {
      QObject* menu = row->property("toolsMenu").value<QObject*>();
      return menu && menu->property("opened").toBool();
    }));
    QImage img = v.grab(QStringLiteral("actions-tools-") + c.name);
    std::string seen = read(img);
    for (const char* group : {"Case", "Lines", "Encode", "JSON", "Hash", "Numbers"})
      EXPECT_TRUE(readHas(seen, group)) << group << " in " << seen;
    EXPECT_EQ(readHas(seen, "AI actions"), c.ai) << seen;
    if (!c.ai) continue;
    QObject* menu = row->property("toolsMenu").value<QObject*>();
    QQuickItem* aiRow = lastRow(menu);
    ASSERT_TRUE(aiRow);
    click(v.window, aiRow);
    ASSERT_TRUE(test::spin([&] {
      QObject* sub = row->findChild<QObject*>("toolsMenu:AI actions");
      return sub && sub->property("opened").toBool();
    }));
    img = v.grab(QStringLiteral("actions-tools-") + c.name + "-submenu");
    seen = read(img);
    if (c.reason) {
      EXPECT_TRUE(readHas(seen, *c.reason)) << seen;
      EXPECT_FALSE(readHas(seen, "Summarize")) << seen;
    } else {
      for (const char* entry : {"Summarize", "Fix spelling and grammar", "Rewrite", "Translate", "Custom instruction",
                                "Suggest title and tags"})
        EXPECT_TRUE(readHas(seen, entry)) << entry << " in " << seen;
    }
  }
}

TEST(ActionViews, ThePaneForTwoAndThreeClips) {
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    ViewRig rig({clipOf(ClipKind::text, "one"), clipOf(ClipKind::text, "two"), clipOf(ClipKind::text, "three")});
    std::set<std::int64_t> picked(rig.ids.begin(), rig.ids.begin() + n);
    rig.model->setMulti(picked);
    ViewShot v;
    ASSERT_TRUE(v.load(QStringLiteral("MultiSelectionPane { objectName: 'pane'; x: 10; y: 10; width: 620; "
                                      "height: 400; appModel: testModel }"),
                       {640, 420}, false, true, rig.model.get()))
        << v.errors.toStdString();
    const QImage img = v.grab(QStringLiteral("actions-pane-%1").arg(n));
    int shown = 0;
    for (QQuickItem* b : v.item("selectionButtons")->childItems())
      if (b->isVisible() && b->width() > 0) ++shown;
    EXPECT_EQ(shown, n == 2 ? 4 : 3);
    const std::string seen = read(img);
    EXPECT_TRUE(readHas(seen, std::to_string(n) + " clips selected")) << seen;
    EXPECT_TRUE(readHas(seen, "Merge into one")) << seen;
    EXPECT_EQ(readHas(seen, "Diff (Ctrl+D)"), n == 2) << seen;
    EXPECT_TRUE(readHas(seen, "Queue all")) << seen;
    EXPECT_TRUE(readHas(seen, "Delete")) << seen;
    // The card is white on the backdrop, rounded by 26.
    EXPECT_LE(distance(img.pixelColor(320, 30), QColor("white")), 3);
    EXPECT_GE(distance(img.pixelColor(11, 11), QColor("white")), 20);
  }
}

TEST(ActionViews, DiffsOfIdenticalAddedTooLongAndSecretTexts) {
  std::string many;
  for (int i = 0; i < 2001; ++i) many += "line " + std::to_string(i) + "\n";
  ClipRecord secret = clipOf(ClipKind::text, "hunter2-password");
  secret.secret = true;
  struct Case {
    const char* name;
    ClipRecord a, b;
  };
  const std::vector<Case> cases = {
      {"identical", clipOf(ClipKind::text, "alpha\nbeta\ngamma"), clipOf(ClipKind::text, "alpha\nbeta\ngamma")},
      {"added-empty-line", clipOf(ClipKind::text, "alpha\nbeta"), clipOf(ClipKind::text, "alpha\n\nbeta")},
      {"too-long", clipOf(ClipKind::text, many), clipOf(ClipKind::text, "short")},
      {"secret", clipOf(ClipKind::text, "alpha"), secret},
  };
  const QColor green = Kit().tint("green", false), red = Kit().tint("red", false), white("white");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewRig rig({});
    rig.model->setDiffPair(std::make_pair(c.a, c.b));
    ViewShot v;
    ASSERT_TRUE(v.load(QStringLiteral("Rectangle { x: 0; y: 0; width: 640; height: 380; color: Surf.card\n"
                                      "  DiffView { anchors.fill: parent; appModel: testModel } }"),
                       {640, 380}, false, true, rig.model.get()))
        << v.errors.toStdString();
    const QImage img = v.grab(QStringLiteral("actions-diff-") + c.name);
    const QRect body(20, 60, 580, 300);
    const std::string seen = read(img);
    EXPECT_TRUE(readHas(read(img.copy(v.rectOf(v.item("diffTitle")).toRect().adjusted(-4, -4, 4, 4))), "Diff"));
    const std::string n = c.name;
    if (n == "identical") {
      EXPECT_EQ(countNear(img, body, green, 60), 0);
      EXPECT_EQ(countNear(img, body, red, 60), 0);
      EXPECT_TRUE(readHas(seen, "alpha") && readHas(seen, "gamma")) << seen;
      EXPECT_EQ(v.item("diffLines")->property("count").toInt(), 3);
    } else if (n == "added-empty-line") {
      // The second row is a green band over the card, with its mark.
      QQuickItem* band = v.item("diffRow:1");
      ASSERT_TRUE(band);
      const QRectF r = v.rectOf(band);
      EXPECT_LE(distance(img.pixelColor(int(r.right() - 20), int(r.center().y())), over(green, 0.12, white)), 4);
      EXPECT_GE(countNear(img, r.toRect(), green, 60), 4);
      EXPECT_EQ(countNear(img, body, red, 60), 0);
    } else if (n == "too-long") {
      EXPECT_EQ(v.item("diffLines")->property("count").toInt(), 1);
      EXPECT_GE(countNear(img, body, red, 60), 20);
      EXPECT_TRUE(readHas(seen, "too long to compare: more than 2000 lines")) << seen;
    } else {
      EXPECT_TRUE(readHas(seen, "Secrets are not compared.")) << seen;
      EXPECT_FALSE(readHas(seen, "hunter2")) << seen;
      EXPECT_FALSE(v.item("diffLines")->isVisible());
    }
  }
}

}  // namespace
}  // namespace vd
