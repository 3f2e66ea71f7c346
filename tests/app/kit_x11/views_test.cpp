// The kit's views drawn under Xvfb in the light and dark appearance, checked
// at known points for their geometry and colours.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "ViewShot.h"
#include "app/kit/Kit.h"
#include "app/kit/Symbols.h"

namespace vd {
namespace {

using test::backdrop;
using test::countNear;
using test::distance;
using test::over;
using test::ViewShot;

const char* look(bool dark) { return dark ? "dark" : "light"; }

TEST(KitViews, KindIconsShowTheirTintCornerAndARealGlyph) {
  // Every kind, then a one-time code and another secret.
  const QString clips =
      "[{kind:0},{kind:1},{kind:2},{kind:3},{kind:4},{kind:5},{kind:6},{kind:7},"
      "{kind:0,secret:true,meta:'One-time code'},{kind:5,secret:true,meta:'API key'}]";
  Kit kit;
  for (bool dark : {false, true}) {
    ViewShot v;
    ASSERT_TRUE(v.load(QStringLiteral("Row { x: 10; y: 10; spacing: 8\n"
                                      "  Repeater { model: %1; KindIcon { clip: modelData; size: 36 } }\n"
                                      "  SymbolIcon { objectName: 'unknown'; width: 36; height: 36; name: 'no.such.name';"
                                      " size: 0.42 * 36; color: 'black' } }")
                           .arg(clips),
                       {520, 60}, dark))
        << v.errors.toStdString();
    const QImage img = v.grab(QStringLiteral("kind-icons-") + look(dark));
    const QColor bg = backdrop(dark);
    const QVariantList list = [&] {
      QVariantList l;
      for (int k = 0; k < 8; ++k) l << QVariantMap{{"kind", k}};
      l << QVariantMap{{"kind", 0}, {"secret", true}, {"meta", "One-time code"}};
      l << QVariantMap{{"kind", 5}, {"secret", true}, {"meta", "API key"}};
      return l;
    }();
    for (int i = 0; i < list.size(); ++i) {
      const int x = 10 + i * 44, y = 10;
      const QColor tint = kit.tint(kit.kindTint(list[i]), dark);
      SCOPED_TRACE(kit.kindSymbol(list[i]).toStdString() + " " + look(dark));
      // The corner is rounded by 0.3 x 36: its very corner shows the
      // backdrop, the top edge's middle the tint at 18 %.
      EXPECT_LE(distance(img.pixelColor(x, y), bg), 4);
      EXPECT_LE(distance(img.pixelColor(x + 2, y + 2), bg), 12);
      EXPECT_LE(distance(img.pixelColor(x + 18, y), over(tint, 0.18, bg)), 4);
      EXPECT_LE(distance(img.pixelColor(x + 11, y + 1), over(tint, 0.18, bg)), 4);
      // The glyph in the full tint at the centre.
      const QRect centre(x + 10, y + 10, 16, 16);
      EXPECT_GE(countNear(img, centre, tint, 40), 12);
      // A glyph of the font, not the placeholder.
      const auto g = Symbols::glyph(kit.kindSymbol(list[i]).toStdString());
      ASSERT_TRUE(g);
      EXPECT_NE(g->codepoint, Symbols::placeholder);
    }
    // The placeholder itself is drawn too: the font is loaded.
    const QRect unknown = v.rectOf(v.item("unknown")).toRect();
    EXPECT_GE(countNear(img, unknown, Qt::black, 90), 12);
  }
}

TEST(KitViews, KeyCapsPillsAndTheirSizes) {
  for (bool dark : {false, true}) {
    ViewShot v;
    ASSERT_TRUE(v.load("Column { x: 10; y: 10; spacing: 10\n"
                       "  Row { spacing: 10\n"
                       "    Kbd { objectName: 'cmd'; text: '\\u2318' }\n"
                       "    Kbd { objectName: 'esc'; text: 'Esc' } }\n"
                       "  PillButtonStyle { objectName: 'big'; text: 'Paste'; prominent: true }\n"
                       "  PillButtonStyle { objectName: 'compact'; text: 'Paste'; prominent: true; compact: true }\n"
                       "  PillButtonStyle { objectName: 'plain'; text: 'Copy' }\n"
                       "  PillButtonStyle { objectName: 'plainCompact'; text: 'Copy'; compact: true } }",
                       {300, 220}, dark))
        << v.errors.toStdString();
    const QImage img = v.grab(QStringLiteral("kbd-pills-") + look(dark));
    const QColor bg = backdrop(dark);
    const QColor primary = dark ? Qt::white : Qt::black;
    SCOPED_TRACE(look(dark));

    for (const char* name : {"cmd", "esc"}) {
      QQuickItem* cap = v.item(name);
      ASSERT_TRUE(cap);
      const QQuickItem* label = cap->childItems().value(0);
      ASSERT_TRUE(label);
      EXPECT_DOUBLE_EQ(cap->width(), label->implicitWidth() + 12) << name;
      EXPECT_DOUBLE_EQ(cap->height(), label->implicitHeight() + 4) << name;
      const QRect r = v.rectOf(cap).toRect();
      // Radius 5: the corner pixel is the backdrop, the left edge's middle
      // the primary colour at 10 %.
      EXPECT_LE(distance(img.pixelColor(r.left(), r.top()), bg), 6) << name;
      EXPECT_LE(distance(img.pixelColor(r.left() + 1, r.center().y()), over(primary, 0.1, bg)), 4) << name;
    }

    struct Pill {
      const char* name;
      double height, padding;
      bool prominent;
    };
    const Pill pills[] = {{"big", 38, 18, true}, {"compact", 30, 16, true}, {"plain", 30, 14, false},
                          {"plainCompact", 30, 14, false}};
    Kit kit;
    for (const Pill& p : pills) {
      QQuickItem* b = v.item(p.name);
      ASSERT_TRUE(b) << p.name;
      auto* label = b->property("contentItem").value<QQuickItem*>();
      ASSERT_TRUE(label);
      EXPECT_DOUBLE_EQ(b->height(), p.height) << p.name;
      EXPECT_DOUBLE_EQ(b->width(), label->implicitWidth() + 2 * p.padding) << p.name;
      const QRect r = v.rectOf(b).toRect();
      EXPECT_LE(distance(img.pixelColor(r.left(), r.top()), bg), 8) << p.name;
      const QColor inside = img.pixelColor(r.left() + int(p.height / 2), r.top() + 2);
      if (p.prominent) {
        EXPECT_LE(distance(inside, over(kit.accent(), 0.92, bg)), 12) << p.name;
        EXPECT_LE(distance(img.pixelColor(r.left() + int(p.height / 2), r.bottom() - 2), kit.accent()), 12)
            << p.name;
      } else {
        const QColor well = dark ? over(Qt::white, 0.07, bg) : over(Qt::black, 0.055, bg);
        EXPECT_LE(distance(inside, well), 4) << p.name;
      }
    }
  }
}

TEST(KitViews, MenuRowsAlignTheirTitlesAndHighlightUnderThePointer) {
  Kit kit;
  for (bool dark : {false, true}) {
    ViewShot v;
    ASSERT_TRUE(v.load("MenuCard { x: 20; y: 10; width: 260\n"
                       "  MenuHeader { t: 'Boards' }\n"
                       "  MenuItem { objectName: 'checked'; title: 'Recent'; symbol: 'clock'; checked: true }\n"
                       "  MenuItem { objectName: 'plain'; title: 'Pinned'; symbol: 'pin' }\n"
                       "  MenuItem { objectName: 'indent'; title: 'Work'; indent: true; trailing: '3' }\n"
                       "  MenuItem { objectName: 'bare'; title: 'All kinds' }\n"
                       "  MenuDivider {}\n"
                       "  MenuItem { objectName: 'tags'; title: 'Tags'; symbol: 'number'; indent: true;"
                       " chevron: 'chevron.right' }\n"
                       "  MenuItem { objectName: 'long'; title: 'A board whose name is far too long for the card' } }",
                       {320, 320}, dark))
        << v.errors.toStdString();
    SCOPED_TRACE(look(dark));
    auto titleX = [&](const char* row) {
      QQuickItem* r = v.item(row);
      EXPECT_TRUE(r) << row;
      auto* t = r ? ViewShot::find(r, "title") : nullptr;
      return t ? t->mapToScene(QPointF(0, 0)).x() : -1;
    };
    for (const char* row : {"checked", "plain", "indent", "bare", "tags", "long"})
      EXPECT_DOUBLE_EQ(v.item(row)->height(), 28) << row;
    EXPECT_DOUBLE_EQ(titleX("checked"), titleX("plain"));
    EXPECT_DOUBLE_EQ(titleX("indent"), titleX("plain"));
    EXPECT_DOUBLE_EQ(titleX("tags"), titleX("plain"));
    EXPECT_DOUBLE_EQ(titleX("bare"), titleX("plain") - 28);
    // The long title is cut to the card.
    auto* longTitle = ViewShot::find(v.item("long"), "title");
    EXPECT_TRUE(longTitle->property("truncated").toBool());
    EXPECT_LE(longTitle->mapToScene(QPointF(longTitle->width(), 0)).x(), 20 + 260 - 8);

    const QImage still = v.grab(QStringLiteral("menu-") + look(dark));
    const QRectF plain = v.rectOf(v.item("plain"));
    const QColor menu = dark ? QColor::fromRgbF(0.25, 0.25, 0.25) : QColor(Qt::white);
    EXPECT_LE(distance(still.pixelColor(int(plain.left()) + 4, int(plain.center().y())), menu), 3);

    // The pointer over "Pinned": the accent behind it, its text white.
    const QPointF at = plain.center();
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.window, &move);
    ASSERT_TRUE(test::spin([&] { return v.item("plain")->property("hover").toBool(); }, 3000));
    const QImage hovered = v.grab(QStringLiteral("menu-hover-") + look(dark));
    EXPECT_LE(distance(hovered.pixelColor(int(plain.left()) + 4, int(plain.center().y())), kit.accent()), 3);
    const QRect titleArea(int(titleX("plain")), int(plain.top()) + 6, 40, 16);
    EXPECT_GE(countNear(hovered, titleArea, Qt::white, 40), 8);
    EXPECT_EQ(countNear(still, titleArea, kit.accent(), 3), 0);
    EXPECT_FALSE(v.item("checked")->property("hover").toBool());
  }
}

}  // namespace
}  // namespace vd
