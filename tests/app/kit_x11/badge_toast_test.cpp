// Application badges over real desktop entries and icons in the test HOME,
// and the toast over the model on a real encrypted store.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>

#include "ViewShot.h"
#include "app/kit/AppIcons.h"
#include "app/kit/Kit.h"
#include "app/model/ClipStoreHistory.h"
#include "app/model/ModelFakes.h"
#include "core/store/ClipStore.h"
#include "platform/x11/X11Workspace.h"
#include "support/TempDir.h"

namespace vd {
namespace {

using test::backdrop;
using test::countNear;
using test::distance;
using test::ViewShot;

const char* look(bool dark) { return dark ? "dark" : "light"; }

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

void writeIcon(const QString& path, QColor colour) {
  QDir().mkpath(QFileInfo(path).path());
  QImage img(48, 48, QImage::Format_ARGB32);
  img.fill(colour);
  ASSERT_TRUE(img.save(path, "PNG")) << path.toStdString();
}

void writeEntry(const QString& id, const QString& icon) {
  writeFile(dataHome() + "/applications/" + id + ".desktop",
            ("[Desktop Entry]\nType=Application\nName=Sample\nExec=true\nIcon=" + icon + "\n").toUtf8());
}

struct Badges {
  X11Workspace workspace;
  AppIcons icons{[this](const std::string& id) { return workspace.desktopIcon(id); }};
  Badges() { AppIcons::setShared(&icons); }
  ~Badges() { AppIcons::setShared(nullptr); }
};

QString badgeRow() {
  return "Row { x: 10; y: 10; spacing: 10\n"
         "  AppBadge { objectName: 'sample'; bundle: 'com.example.sample'; size: 32 }\n"
         "  AppBadge { objectName: 'nothing'; size: 32 }\n"
         "  AppBadge { objectName: 'climb'; bundle: '../../x'; size: 32 }\n"
         "  AppBadge { objectName: 'slash'; bundle: 'a/b'; size: 32 }\n"
         "  AppBadge { objectName: 'huge'; bundle: 'x'.repeat(10240); size: 32 }\n"
         "  AppBadge { objectName: 'control'; bundle: 'com.\\u0007bell'; size: 32 }\n"
         "  AppBadge { objectName: 'themed'; bundle: 'com.example.themed'; size: 32 }\n"
         "  AppBadge { objectName: 'absolute'; bundle: 'com.example.absolute'; size: 32 }\n"
         "  AppBadge { objectName: 'broken'; bundle: 'com.example.broken'; size: 32 } }";
}

TEST(AppBadgeView, IconsOfInstalledEntriesLettersOtherwiseAndLateInstallsFound) {
  const QString home = dataHome();
  ASSERT_FALSE(home.isEmpty());
  // Installed before: a theme icon, an icon by absolute path, an entry
  // whose icon file is cut short.
  writeIcon(home + "/icons/hicolor/48x48/apps/vd-kit-themed.png", QColor("#ff00ff"));
  writeEntry("com.example.themed", "vd-kit-themed");
  const QString absolute = home + "/vd-kit-icons/absolute.png";
  writeIcon(absolute, QColor("#00ff00"));
  writeEntry("com.example.absolute", absolute);
  writeFile(home + "/vd-kit-icons/broken.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  writeEntry("com.example.broken", home + "/vd-kit-icons/broken.png");
  QFile::remove(home + "/applications/com.example.sample.desktop");

  Badges badges;
  Kit kit;
  for (bool dark : {false, true}) {
    SCOPED_TRACE(look(dark));
    ViewShot v;
    ASSERT_TRUE(v.load(badgeRow(), {440, 60}, dark)) << v.errors.toStdString();
    const QImage img = v.grab(QStringLiteral("badges-") + look(dark));
    auto letter = [&](const char* name) {
      QQuickItem* b = v.item(name);
      EXPECT_TRUE(b) << name;
      return b ? b->property("hasIcon").toBool() ? QString("icon") : kit.badgeLetter(b->property("bundle"), b->property("name"))
               : QString();
    };
    EXPECT_EQ(letter("sample"), "S");
    for (const char* name : {"nothing", "climb", "slash", "huge", "control"}) EXPECT_EQ(letter(name), "?") << name;
    // An entry whose icon file is cut short: its letter.
    EXPECT_EQ(letter("broken"), "B");
    EXPECT_EQ(letter("themed"), "icon");
    EXPECT_EQ(letter("absolute"), "icon");
    auto inner = [&](const char* name) { return v.rectOf(v.item(name)).toRect().adjusted(4, 4, -4, -4); };
    EXPECT_GE(countNear(img, inner("themed"), QColor("#ff00ff"), 8), 400);
    EXPECT_GE(countNear(img, inner("absolute"), QColor("#00ff00"), 8), 400);
    // The placeholder: the secondary colour at 22 % behind the letter.
    const QColor secondary = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    const QRect s = v.rectOf(v.item("sample")).toRect();
    EXPECT_LE(distance(img.pixelColor(s.left() + 3, s.center().y()), test::over(secondary, 0.22, backdrop(dark))), 6);
    EXPECT_LE(distance(img.pixelColor(s.left(), s.top()), backdrop(dark)), 10);
  }

  // Installed after the failed look-up: found at the next.
  writeIcon(home + "/icons/hicolor/48x48/apps/vd-kit-sample.png", QColor("#0000ff"));
  writeEntry("com.example.sample", "vd-kit-sample");
  ViewShot v;
  ASSERT_TRUE(v.load(badgeRow(), {440, 60}, false)) << v.errors.toStdString();
  const QImage img = v.grab("badges-installed-later");
  EXPECT_TRUE(v.item("sample")->property("hasIcon").toBool());
  EXPECT_GE(countNear(img, v.rectOf(v.item("sample")).toRect().adjusted(4, 4, -4, -4), QColor("#0000ff"), 8), 400);
}

// The model over a real store, as the application builds it.
struct ToastRig : test::ModelRig {
  test::TempDir dir;
  ClipStore* db = nullptr;
  ToastRig() : ModelRig(false) {
    auto store = std::make_unique<ClipStore>((dir.path() / "history.db").string(), Bytes(32, 7),
                                             ClipStore::Tokenizer::trigram);
    db = store.get();
    AppModel::Parts parts;
    parts.store = std::make_unique<ClipStoreHistory>(std::move(store));
    parts.settings = &settings;
    parts.capture = &capture;
    parts.clock = &clock;
    parts.panel = &panel;
    parts.ai = &ai;
    model = std::make_unique<AppModel>(std::move(parts));
  }
};

TEST(ToastView, TheCapsuleFitsItsTextAndUndoRestoresTheDeletedClip) {
  Kit kit;
  for (bool dark : {false, true}) {
    SCOPED_TRACE(look(dark));
    ToastRig rig;
    const auto keep = rig.db->insert(rig.text("keep me", 20), false);
    const auto gone = rig.db->insert(rig.text("delete me", 10), false);
    rig.model->start();
    ASSERT_EQ(rig.model->totalCount(), 2);

    ViewShot v;
    ASSERT_TRUE(v.load("Column { x: 20; y: 20; spacing: 20\n"
                       "  ToastView { objectName: 'plain'; toast: ({text: 'Copied'}) }\n"
                       "  ToastView { objectName: 'live'; appModel: testModel; toast: testModel.toast;"
                       " visible: !!testModel.toast } }",
                       {300, 140}, dark, true, rig.model.get()))
        << v.errors.toStdString();
    rig.model->deleteClips({gone});
    ASSERT_TRUE(rig.model->toast());
    ASSERT_TRUE(rig.model->toast()->undoID);
    EXPECT_EQ(rig.model->totalCount(), 1);
    const QImage img = v.grab(QStringLiteral("toast-") + look(dark));

    QQuickItem* plain = v.item("plain");
    QQuickItem* live = v.item("live");
    ASSERT_TRUE(plain && live);
    QQuickItem* plainText = ViewShot::find(plain, "toastText");
    EXPECT_DOUBLE_EQ(plain->width(), plainText->implicitWidth() + 32);
    EXPECT_DOUBLE_EQ(plain->height(), plainText->implicitHeight() + 18);
    EXPECT_FALSE(ViewShot::find(plain, "undo")->isVisible());
    QQuickItem* undo = ViewShot::find(live, "undo");
    ASSERT_TRUE(undo->isVisible());
    QQuickItem* liveText = ViewShot::find(live, "toastText");
    EXPECT_EQ(liveText->property("text").toString(), "Deleted");
    EXPECT_DOUBLE_EQ(live->width(), liveText->implicitWidth() + 12 + undo->implicitWidth() + 32);
    EXPECT_GT(undo->mapToScene(QPointF(0, 0)).x(), liveText->mapToScene(QPointF(liveText->width(), 0)).x());
    // Opaque in the window colour, a capsule: the ends are round.
    const QRect r = v.rectOf(plain).toRect();
    EXPECT_LE(distance(img.pixelColor(r.center().x(), r.top() + 3), kit.windowColor(dark)), 2);
    EXPECT_LE(distance(img.pixelColor(r.left() + 1, r.top() + 1), backdrop(dark)), 20);
    // Undo in the accent colour.
    EXPECT_GE(countNear(img, v.rectOf(undo).toRect(), kit.accent(), 40), 10);

    // One click on Undo: the clip is back in the store, selected, the toast
    // gone.
    const QPointF at = undo->mapToScene(QPointF(undo->width() / 2, undo->height() / 2));
    QTest::mouseClick(v.window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    ASSERT_TRUE(test::spin([&] { return !rig.model->toast(); }, 3000));
    EXPECT_EQ(rig.db->count(), 2);
    EXPECT_EQ(rig.model->totalCount(), 2);
    ASSERT_TRUE(rig.model->selection());
    EXPECT_EQ(rig.db->clip(*rig.model->selection())->text, "delete me");
    EXPECT_FALSE(live->isVisible());
    (void)keep;
  }
}

}  // namespace
}  // namespace vd
