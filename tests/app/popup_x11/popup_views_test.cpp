// The pop-up card and the QR result drawn for real in the panel's own
// window: what each kind of clip and payload shows, checked in the item
// tree and in the pixels, with the pictures saved in the build folder.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include "app/kit/Kit.h"
#include "app/kit_x11/ViewShot.h"
#include "app/model/ModelFakes.h"
#include "app/panel/NotchPanel.h"
#include "app/panel/PanelShell.h"
#include "app/panel/PanelState.h"
#include "support/TestImages.h"

namespace vd {
namespace {

using test::spin;

// Where the card lies in the 1184 wide window, and its two heights.
constexpr int kCardLeft = (1184 - 560) / 2;
constexpr double kClipHeight = 104, kQRHeight = 162;

struct Card {
  test::ModelRig rig;
  PanelState state;
  QQmlApplicationEngine engine;
  std::unique_ptr<PanelWindow> panel;
  NotchPanel* window = nullptr;

  Card() {
    PanelShell::prepare();
    panel = PanelShell::build(engine, state, *rig.model, rig.clock,
                             [](const std::string& l) { ADD_FAILURE() << l; });
    window = dynamic_cast<NotchPanel*>(panel.get());
    NotchGeometry geo;
    geo.screenFrame = {0, 0, 1920, 1080};
    geo.bandHeight = 0;
    geo.notchWidth = 0;
    geo.centerX = 592;
    state.setGeo(geo);
  }

  // Shows `clip`, or the QR payload, as the controller would, and draws.
  QImage show(const std::optional<ClipRecord>& clip, const std::optional<std::string>& qr, const QString& name) {
    state.setPopupClip(clip);
    state.setQR(qr);
    const ScreenSize size{560, qr ? kQRHeight : kClipHeight};
    state.setMode(PanelMode::popup);
    state.setSize(size);
    panel->setFrame({0, 0, 1184, 632});
    panel->setSurface(size, false);
    panel->orderFront();
    if (!spin([&] { return window->isExposed(); })) return {};
    // The card fades in.
    QQuickItem* slot = item("popupSlot");
    if (!slot || !spin([&] { return slot->opacity() >= 1; })) return {};
    int frames = 0;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    window->requestUpdate();
    spin([&] { return frames >= 2; }, 5000);
    QObject::disconnect(c);
    QImage image = window->grabWindow();
    image.save(QStringLiteral(VD_BINARY_DIR "/popup-") + name + ".png");
    return image;
  }

  QQuickItem* item(const char* name) const { return test::ViewShot::find(window->contentItem(), name); }
  QString text(const char* name) const {
    QQuickItem* i = item(name);
    return i && i->isVisible() ? i->property("text").toString() : QString();
  }
  bool visible(const char* name) const {
    QQuickItem* i = item(name);
    return i && i->isVisible();
  }
  QRect rect(const char* name) const {
    QQuickItem* i = item(name);
    return i ? QRectF(i->mapToScene(QPointF(0, 0)), i->size()).toRect() : QRect();
  }
};

ClipRecord clip(ClipKind kind, std::string text, std::string meta = "") {
  ClipRecord c;
  c.id = 7;
  c.kind = kind;
  c.text = std::move(text);
  c.meta = std::move(meta);
  return c;
}

TEST(PopupView, EachKindOfClip) {
  ClipRecord text = clip(ClipKind::text, "Meeting moved\nto Thursday");
  text.sourceName = "Notes";
  ClipRecord image = clip(ClipKind::image, "", "PNG 64 × 48");
  image.thumbnail = test::solidPngBytes(QColor(220, 30, 30), 64, 48);
  ClipRecord broken = image;
  broken.thumbnail = bytesOf("\x89PNG garbage, not a picture");
  ClipRecord link = clip(ClipKind::url, "https://shop.example.org/item/42", "shop.example.org");
  link.original = "https://shop.example.org/item/42?utm_source=mail&fbclid=x";
  ClipRecord secret = clip(ClipKind::text, "sk-live-51HxYzVeryPrivate", "API key");
  secret.secret = true;
  ClipRecord code = clip(ClipKind::text, "482913", "One-time code");
  code.secret = true;
  code.id = -1;
  ClipRecord unsaved = clip(ClipKind::text, "", "Not saved");
  unsaved.secret = true;
  unsaved.id = 0;
  const std::string bullets = "••••••••••••";

  struct Case {
    const char* name;
    ClipRecord clip;
    std::string caption, main, tracking;
    bool thumbnail;
  };
  const Case cases[] = {
      {"text", text, "Copied · Text · Notes", "Meeting moved to Thursday", "", false},
      {"image", image, "Copied · Image", "Image · PNG 64 × 48", "", true},
      {"broken-image", broken, "Copied · Image", "Image · PNG 64 × 48", "", false},
      {"cleaned-link", link, "Copied · Link", "https://shop.example.org/item/42", "Tracking removed from shop.example.org",
       false},
      {"secret", secret, "Secret copied", bullets, "", false},
      {"code", code, "Code copied", bullets, "", false},
      {"unsaved-secret", unsaved, "Secret copied · not saved", bullets, "", false},
  };
  for (const Case& c : cases) {
    Card card;
    ASSERT_NE(card.window, nullptr);
    const QImage shot = card.show(c.clip, std::nullopt, c.name);
    ASSERT_FALSE(shot.isNull()) << c.name;
    EXPECT_EQ(card.text("popupCaption").toStdString(), c.caption) << c.name;
    EXPECT_EQ(card.text("popupMain").toStdString(), c.main) << c.name;
    EXPECT_EQ(card.text("popupTracking").toStdString(), c.tracking) << c.name;
    EXPECT_EQ(card.text("popupShortcut"), "Super+V") << c.name;
    EXPECT_EQ(card.visible("popupThumbnail"), c.thumbnail) << c.name;
    EXPECT_EQ(card.visible("popupKindIcon"), !c.thumbnail) << c.name;
    // No secret's text anywhere in the card.
    EXPECT_EQ(card.text("popupMain").contains("sk-live"), false) << c.name;

    // The picture: 44 square, 22 in from the card's left, centred in the
    // padded row (12 at the top, 14 below).
    const QRect pic = card.rect("popupPicture");
    EXPECT_EQ(pic, QRect(kCardLeft + 22, 12 + (104 - 12 - 14 - 44) / 2, 44, 44)) << c.name;
    const QColor middle = shot.pixelColor(pic.center());
    EXPECT_EQ(test::distance(middle, QColor(220, 30, 30)) < 30, c.thumbnail) << c.name << " " << middle.name().toStdString();
    // The surface: drawn inside the card, clear beside and under it.
    EXPECT_EQ(qAlpha(shot.pixel(kCardLeft + 560 - 30, 8)), 255) << c.name;
    EXPECT_EQ(qAlpha(shot.pixel(kCardLeft + 560 + 30, 50)), 0) << c.name;
    EXPECT_EQ(qAlpha(shot.pixel(kCardLeft + 280, 104 + 30)), 0) << c.name;
    // The shortcut on the right, inside the card.
    const QRect key = card.rect("popupShortcut");
    EXPECT_GT(key.left(), card.rect("popupMain").right()) << c.name;
    EXPECT_LE(key.right(), kCardLeft + 560 - 22) << c.name;
  }
}

TEST(PopupView, BadInputStaysOneLine) {
  std::string huge(20u << 20, 'x');
  huge.replace(0, 6, "start\n");
  std::string odd = std::string("a\0b\u202eevil\u202c\r\nnext", 21);
  for (const std::string& s : {huge, odd, std::string(10'000, 'w')}) {
    Card card;
    card.show(clip(ClipKind::text, s), std::nullopt, "bad-input");
    const QString main = card.text("popupMain");
    EXPECT_FALSE(main.contains('\n'));
    EXPECT_FALSE(main.contains(QChar(0)));
    EXPECT_FALSE(main.contains(QChar(0x202e)));
    EXPECT_LE(main.size(), 1001);
    // One line of 15 px type.
    EXPECT_LT(card.rect("popupMain").height(), 30);
  }
}

TEST(PopupView, ClicksAndThePointerAreTold) {
  Card card;
  card.show(clip(ClipKind::text, "hover me"), std::nullopt, "hover");
  QSignalSpy hover(&card.state, &PanelState::popupHoverAsked);
  QSignalSpy click(&card.state, &PanelState::dismissPopupAsked);
  QTest::mouseMove(card.window, QPoint(kCardLeft + 200, 50));
  ASSERT_TRUE(spin([&] { return hover.count() >= 1; }, 3000));
  EXPECT_TRUE(hover.last().at(0).toBool());
  QTest::mouseClick(card.window, Qt::LeftButton, {}, QPoint(kCardLeft + 200, 50));
  ASSERT_TRUE(spin([&] { return click.count() == 1; }, 3000));
  QTest::mouseMove(card.window, QPoint(kCardLeft + 200, 300));
  ASSERT_TRUE(spin([&] { return !hover.last().at(0).toBool(); }, 3000));
  // The card is one accessible button that says what a press does, and a
  // press closes it.
  QQuickItem* c = card.item("clipCard");
  ASSERT_NE(c, nullptr);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Description), "Closes the pop-up");
  EXPECT_EQ(a->text(QAccessible::Name), "Copied · Text, hover me");
  ASSERT_NE(a->actionInterface(), nullptr);
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(spin([&] { return click.count() == 2; }, 3000));
}

TEST(QRResult, EachKindOfPayload) {
  struct Case {
    const char* name;
    std::string payload;
    std::string heading, before, host, after;
    bool open;
    std::string copy;
    bool note;
  };
  const Case cases[] = {
      {"https", "https://example.org/path?q=1", "QR code found. Not opened.", "https://", "example.org", "/path?q=1",
       true, "Copy link", true},
      {"mailto", "mailto:someone@example.org", "QR code found. Not opened.", "mailto:someone@example.org", "", "",
       true, "Copy link", true},
      {"ftp", "ftp://files.example.org/a.zip", "QR code found. Not opened.", "ftp://", "files.example.org", "/a.zip",
       false, "Copy link", true},
      {"plain", "Wi-Fi: home\npassword 1234", "QR code found", "Wi-Fi: home password 1234", "", "", false, "Copy text",
       false},
  };
  for (const Case& c : cases) {
    Card card;
    const QImage shot = card.show(std::nullopt, c.payload, std::string("qr-" + std::string(c.name)).c_str());
    ASSERT_FALSE(shot.isNull()) << c.name;
    EXPECT_EQ(card.text("qrHeading").toStdString(), c.heading) << c.name;
    EXPECT_EQ(card.text("qrBefore").toStdString(), c.before) << c.name;
    EXPECT_EQ(card.text("qrHost").toStdString(), c.host) << c.name;
    EXPECT_EQ(card.text("qrAfter").toStdString(), c.after) << c.name;
    EXPECT_EQ(card.visible("openButton"), c.open) << c.name;
    EXPECT_EQ(card.item("copyButton")->property("title").toString().toStdString(), c.copy) << c.name;
    EXPECT_EQ(card.visible("qrNote"), c.note) << c.name;
    if (c.note) {
      EXPECT_EQ(card.text("qrNote"), "Vandrel never opens a link on its own.");
    }
    EXPECT_FALSE(card.visible("clipCard")) << c.name;
    if (!c.host.empty()) {
      QQuickItem* host = card.item("qrHost");
      EXPECT_EQ(host->property("font").value<QFont>().weight(), QFont::Bold) << c.name;
      // The scheme, then the host right after it.
      EXPECT_EQ(card.rect("qrHost").left(), card.rect("qrBefore").right() + 1) << c.name;
    }
    // The whole card is drawn, and nothing under it.
    EXPECT_EQ(qAlpha(shot.pixel(kCardLeft + 280, int(kQRHeight) - 8)), 255) << c.name;
    EXPECT_EQ(qAlpha(shot.pixel(kCardLeft + 280, int(kQRHeight) + 30)), 0) << c.name;
    // The buttons' row fits in the card.
    EXPECT_LE(card.rect("copyButton").bottom(), int(kQRHeight) - 16 + 3) << c.name;
    if (c.open) {
      // White on the accent.
      const QRect b = card.rect("openButton");
      const QColor fill = shot.pixelColor(b.left() + 8, b.center().y());
      EXPECT_LT(test::distance(fill, Kit().accent()), 40) << c.name << " " << fill.name().toStdString();
    }
  }
}

TEST(QRResult, TheButtonsAskTheController) {
  Card card;
  card.show(std::nullopt, "https://example.org/", "qr-buttons");
  QSignalSpy act(&card.state, &PanelState::qrActAsked);
  QTest::mouseClick(card.window, Qt::LeftButton, {}, card.rect("copyButton").center());
  ASSERT_TRUE(spin([&] { return act.count() == 1; }, 3000));
  EXPECT_FALSE(act.last().at(0).toBool());
  QTest::mouseClick(card.window, Qt::LeftButton, {}, card.rect("openButton").center());
  ASSERT_TRUE(spin([&] { return act.count() == 2; }, 3000));
  EXPECT_TRUE(act.last().at(0).toBool());
}

}  // namespace
}  // namespace vd
