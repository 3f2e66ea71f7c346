// The flattened list model over a real application model (fed by a history
// in memory): rows in section order with their own numbers, updates in
// place while the rows stay the same, one reset otherwise.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "app/browser/ClipListModel.h"
#include "app/browser/ClipThumbnails.h"
#include "app/model/ModelFakes.h"
#include "support/TestImages.h"

namespace vd {
namespace {

using Row = ClipListModel::Row;

struct ListRig : test::ModelRig {
  ClipThumbnails thumbnails;
  ClipListModel list;

  ListRig() {
    list.setThumbnails(&thumbnails);
    list.setNow([this] { return clock.now(); });
    list.setModel(model.get());
  }
  ~ListRig() { list.setModel(nullptr); }

  // "[Title] id id [Title] id", with each clip's Ctrl number after a colon.
  std::string shape() const {
    std::string out;
    for (const Row& r : list.rows()) {
      if (!out.empty()) out += ' ';
      out += r.header ? "[" + r.title.toStdString() + "]" : std::to_string(r.id) + (r.index ? ":" + std::to_string(r.index) : "");
    }
    return out;
  }
  const Row& rowOf(std::int64_t id) const {
    for (const Row& r : list.rows())
      if (!r.header && r.id == id) return r;
    throw std::runtime_error("no row");
  }
};

Bytes bytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }

TEST(ClipListModel, SectionsInOrderEachClipNumberedByItsOwnPlace) {
  ListRig rig;
  for (int i = 0; i < 11; ++i) rig.put(rig.text("clip " + std::to_string(i), i < 10 ? 5000 - i : 30));
  rig.model->captured(rig.code("123456"), 11);
  rig.model->reload();
  // The code first, then the newest; the eleventh has no number.
  EXPECT_EQ(rig.shape(),
            "[One-time codes (memory only)] -1:1 [Last 10 minutes] 11:2 [Today] 10:3 9:4 8:5 7:6 6:7 5:8 4:9 3 2 1");
  const Row& code = rig.rowOf(-1);
  EXPECT_EQ(code.title.toStdString(), "One-time code · ••••••");
  EXPECT_EQ(code.countdown.toStdString(), "1:00");
  EXPECT_EQ(code.badge.toStdString(), "Ctrl+1");
  EXPECT_EQ(rig.rowOf(4).badge.toStdString(), "Ctrl+9");
}

TEST(ClipListModel, AClipQueuedTwiceShowsBothPlaces) {
  ListRig rig;
  const auto a = rig.put(rig.text("alpha")), b = rig.put(rig.text("beta"));
  for (auto id : {a, b, a}) rig.history->enqueue(id);
  rig.model->setScope(Scope::queue());
  rig.model->reload();
  ASSERT_EQ(rig.shape(), "[Paste order] 1:1 2:2 1:3");
  const auto& rows = rig.list.rows();
  EXPECT_EQ(rows[1].number, 1);
  EXPECT_EQ(rows[3].number, 3);
  EXPECT_EQ(rows[3].position, 2);
  EXPECT_EQ(rows[3].badge.toStdString(), "Ctrl+3");

  // Clicking the second row of the twice-queued clip keeps the selection
  // shown there, not at its first row.
  rig.list.tap(3, false, false);
  EXPECT_EQ(rig.model->selection(), a);
  EXPECT_EQ(rig.list.selectedRow(), 3);
  EXPECT_TRUE(rows[1].selected && rows[3].selected && !rows[2].selected);
  // Shift-click from there to "beta" spans the rows between.
  rig.list.tap(2, false, true);
  EXPECT_EQ(rig.model->multi(), (std::set<std::int64_t>{a, b}));
  EXPECT_EQ(rig.list.selectedRow(), 2);
}

TEST(ClipListModel, AnUnchangedListUpdatesInPlaceAnyOtherChangeResets) {
  ListRig rig;
  ClipRecord secret = rig.text("sk_live_123");
  secret.secret = true;
  secret.meta = "Possible secret";
  secret.expires = rig.clock.now() + 7200;
  const auto s = rig.put(secret);
  const auto t = rig.put(rig.text("plain"));
  rig.model->reload();
  ASSERT_EQ(rig.shape(), "[Last 10 minutes] 2:1 1:2");
  EXPECT_EQ(rig.rowOf(s).countdown.toStdString(), "2h");

  std::vector<int> resets;
  std::vector<QList<int>> changes;
  // Gone before the two lists are, so the rig's last reset meets neither.
  QObject listening;
  QObject::connect(&rig.list, &QAbstractItemModel::modelReset, &listening, [&] { resets.push_back(1); });
  QObject::connect(&rig.list, &QAbstractItemModel::dataChanged, &listening,
                   [&](const QModelIndex&, const QModelIndex&, const QList<int>& roles) { changes.push_back(roles); });

  // Time passes: the housekeeping pass redraws the countdown where it is.
  rig.clock.jump(3601);
  rig.model->housekeeping();
  EXPECT_EQ(rig.rowOf(s).countdown.toStdString(), "59:59");
  // Still the same ids, but the clips moved past ten minutes: a new section.
  EXPECT_EQ(resets.size(), 1);
  ASSERT_EQ(rig.shape(), "[Today] 2:1 1:2");
  resets.clear();
  changes.clear();

  rig.clock.jump(5);
  rig.model->housekeeping();
  EXPECT_EQ(resets.size(), 0);
  EXPECT_EQ(rig.rowOf(s).countdown.toStdString(), "59:54");
  EXPECT_GE(changes.size(), 1);

  // A pin is an update in place; a selection changes only that flag.
  changes.clear();
  rig.history->setPinned(t, true);
  rig.model->reload();
  EXPECT_EQ(resets.size(), 0);
  EXPECT_TRUE(rig.rowOf(t).pinned);
  changes.clear();
  rig.model->setSelection(s);
  ASSERT_EQ(changes.size(), 2);  // off on one row, on on the other
  EXPECT_EQ(changes[0], QList<int>{ClipListModel::SelectedRole});

  // A new clip is a reset.
  rig.put(rig.text("new"));
  rig.model->reload();
  EXPECT_EQ(resets.size(), 1);
  EXPECT_EQ(rig.shape(), "[Last 10 minutes] 3:1 [Today] 2:2 1:3");
}

TEST(ClipListModel, LeadingPictureSwatchThumbnailOrIcon) {
  ListRig rig;
  auto colour = [&](std::string text) {
    ClipRecord r = rig.text(text);
    r.kind = ClipKind::color;
    return rig.put(r);
  };
  auto image = [&](std::optional<Bytes> thumb) {
    ClipRecord r = rig.text("");
    r.kind = ClipKind::image;
    r.meta = "8 × 8";
    r.thumbnail = std::move(thumb);
    r.blobHash = "img:" + std::to_string(rig.history->nextID);
    return rig.put(r);
  };
  const auto red = colour("#ff0000"), bad = colour("not a colour"), shortHex = colour("#0f0");
  const auto good = image(bytes(test::solidPng(Qt::blue, 64, 32))), none = image(std::nullopt);
  const auto junk = image(Bytes{'J', 'F', 'I', 'F', 0, 1, 2, 3});
  rig.model->reload();

  EXPECT_EQ(rig.rowOf(red).visual, ClipListModel::Visual::swatch);
  EXPECT_EQ(rig.rowOf(red).swatch, QColor(255, 0, 0));
  EXPECT_EQ(rig.rowOf(shortHex).swatch, QColor(0, 255, 0));
  EXPECT_EQ(rig.rowOf(bad).visual, ClipListModel::Visual::icon);
  EXPECT_EQ(rig.rowOf(none).visual, ClipListModel::Visual::icon);
  EXPECT_EQ(rig.rowOf(junk).visual, ClipListModel::Visual::icon);
  const Row& g = rig.rowOf(good);
  ASSERT_EQ(g.visual, ClipListModel::Visual::thumbnail);
  EXPECT_EQ(g.title.toStdString(), "Image · 8 × 8");

  // The provider serves it at the size asked for, covering the square.
  const QString key = g.thumbnail.mid(QString("image://clipthumb/").size());
  QSize size;
  const QImage served = rig.thumbnails.requestImage(key, &size, QSize(36, 36));
  EXPECT_EQ(served.size(), QSize(72, 36));
  EXPECT_EQ(served.pixelColor(10, 10), QColor(Qt::blue));
  EXPECT_TRUE(rig.thumbnails.requestImage("7-unknown", &size, QSize(36, 36)).isNull());
  // Once the clip is gone the list no longer serves its thumbnail.
  rig.model->deleteClips({good});
  EXPECT_TRUE(rig.thumbnails.requestImage(key, &size, QSize(36, 36)).isNull());
}

TEST(ClipListModel, ThumbnailsThatAreNoPictureDecodeToNothing) {
  for (const QByteArray& b : {QByteArray(), QByteArray("\x89PNG\r\n\x1a\n", 8), QByteArray(5000, '\xff'),
                              test::solidPng(Qt::red, 1, 1).left(30)})
    EXPECT_TRUE(ClipThumbnails::decode(b, QSize(36, 36)).isNull());
  // A picture far larger than any thumbnail is refused before decoding.
  EXPECT_TRUE(ClipThumbnails::decode(test::solidPng(Qt::red, 5000, 2), QSize(36, 36)).isNull());
}

}  // namespace
}  // namespace vd
