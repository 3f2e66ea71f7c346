#include <gtest/gtest.h>

#include <random>

#include "tests/core/store/SearchOracle.h"
#include "tests/core/store/StoreTesting.h"

using namespace vd;
using namespace vd::testing;

namespace {

// A history whose dates disagree with its ids in every way the store meets:
// copies de-duplicated to the top, many clips of one second (and of one
// exact date), and old clips imported after newer ones.
class ClipStoreRecency : public ::testing::Test {
 protected:
  TempDir dir;
  ClipStore store{dir.file("history.db"), fixtureKey(), ClipStore::Tokenizer::trigram};
  std::int64_t board = 0;

  void SetUp() override {
    static const char* words[] = {"common", "tea", "coffee", "kettle", "report", "invoice",
                                  "Budget", "server", "deploy", "rare", "zebra", "quartz"};
    static const char* apps[] = {"editor", "browser", "terminal"};
    std::mt19937 rng(7);
    board = store.createBoard("Keep");
    std::vector<std::int64_t> ids;
    const auto add = [&](int i, Date created) {
      ClipRecord r = textClip("", created, i % 5 == 0 ? ClipKind::code : ClipKind::text);
      for (int w = 0; w < 4; ++w) r.text += std::string(words[rng() % 12]) + " ";
      if (i % 3 == 0) r.text += "common ";
      r.text += "n" + std::to_string(i);
      r.sourceApp = apps[i % 3];
      r.sourceName = std::string("App ") + apps[i % 3];
      r.pinned = i % 17 == 0;
      if (i % 11 == 0) r.tags = {"tagged"};
      const auto id = store.insert(r, true);
      ids.push_back(id);
      if (i % 13 == 0) store.add(id, board);
      return r;
    };
    store.transaction([&] {
      std::vector<ClipRecord> made;
      // Ordinary copies, a second apart.
      for (int i = 0; i < 700; ++i) made.push_back(add(i, 10000 + i));
      // Three hundred copies within one second, dates out of id order, some
      // exactly equal.
      for (int i = 700; i < 1000; ++i) add(i, 20000 + double((i * 37) % 100) / 100.0);
      // Imported old clips, arriving after newer ones.
      for (int i = 1000; i < 1300; ++i) add(i, 5000 + double((i * 7919) % 3000) + 0.5);
      // Copies made again later: each moves its clip to the top.
      for (int i = 0; i < 700; i += 9) {
        ClipRecord again = made[std::size_t(i)];
        again.created = 30000 + i / 3;  // three bumps share a second
        store.insert(again, true);
      }
      // One copied again with an old date goes back where its date is.
      ClipRecord late = made[5];
      late.created = 1;
      store.insert(late, true);
    });
  }
};

}  // namespace

TEST_F(ClipStoreRecency, EveryPlanListsExactlyTheNewestMatches) {
  const SearchOracle oracle(store);
  const char* queries[] = {"",       "common",     "tea",   "coffee kettle", "rare zebra", "n15",
                           "n99",    "quartz",     "BUDGET", "App editor",   "#tagged",    "nothing",
                           "tea co", "n1",         "zq",    "e",             "mm",         "n"};
  const ClipFilter filters[] = {
      {},
      {.kinds = {ClipKind::code}},
      {.app = "browser"},
      {.kinds = {ClipKind::text}, .app = "terminal"},
      {.pinnedOnly = true},
      {.boardID = board},
      {.tag = "tagged"},
  };
  for (const char* q : queries) {
    for (const auto& f : filters) {
      for (int limit : {1, 7, 200, 5000}) {
        EXPECT_EQ(idsOf(store.search(q, f, limit)), oracle.ids(q, f, limit))
            << "query '" << q << "' limit " << limit << " kinds " << f.kinds.size() << " app "
            << f.app.value_or("-") << " pinned " << f.pinnedOnly << " board "
            << f.boardID.has_value() << " tag " << f.tag.has_value();
      }
    }
  }
}

// The list a walk newest first ends on a second shared by many clips: those
// of that second are ordered by date and id, not by where the index put them.
TEST_F(ClipStoreRecency, TheLastSecondOfAListIsOrderedExactly) {
  const SearchOracle oracle(store);
  for (int limit = 1; limit <= 320; limit += 13) {
    EXPECT_EQ(idsOf(store.search("n", {}, limit)), oracle.ids("n", {}, limit)) << limit;
    EXPECT_EQ(idsOf(store.search("App", {}, limit)), oracle.ids("App", {}, limit)) << limit;
  }
}

// Writes after the history was built keep the order: deletes, new texts,
// a clip copied again, retention.
TEST_F(ClipStoreRecency, WritesKeepTheIndexInStep) {
  const auto top = store.search("", {}, 1).front();
  store.deleteClip(top.id);
  const auto any = store.search("kettle", {}, 50).back();
  store.setText(any.id, "kettle replaced entirely");
  store.setNote(any.id, "with a note");
  store.addTag(any.id, "later");
  auto copy = textClip("kettle replaced entirely", 40000);
  EXPECT_EQ(store.insert(copy, true), any.id);
  store.deleteOlderThan(6000, std::nullopt);
  const SearchOracle oracle(store);
  for (const char* q : {"kettle", "replaced", "#later", "note", "common", "ke", ""}) {
    EXPECT_EQ(idsOf(store.search(q, {}, 200)), oracle.ids(q, {}, 200)) << q;
  }
  EXPECT_EQ(store.search("kettle", {}, 1).front().id, any.id);
}

// Dates far outside the usual range share the first or the last second, and
// still list in date order.
TEST(ClipStoreRecencyRange, ExtremeDatesStillListInOrder) {
  TempDir dir;
  ClipStore store(dir.file("history.db"), fixtureKey(), ClipStore::Tokenizer::trigram);
  const Date dates[] = {-1e300, -5e12, -1.5, 0, 0.25, 1e12, 5e12, 1e300,
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1766300100.5};
  for (Date d : dates) store.insert(textClip("dated clip " + std::to_string(d), d), false);
  const SearchOracle oracle(store);
  for (int limit : {1, 3, 100}) {
    EXPECT_EQ(idsOf(store.search("dated", {}, limit)), oracle.ids("dated", {}, limit));
    EXPECT_EQ(idsOf(store.search("", {}, limit)), oracle.ids("", {}, limit));
  }
  EXPECT_EQ(store.search("dated", {}, 1).front().created, std::numeric_limits<double>::infinity());
}

// A second with more clips than there is room for between its neighbours
// (every second around it taken) makes the store deal the sequences out
// again; clips copied into that stretch later still find their place.
TEST(ClipStoreRecencyRange, CrowdedSecondsKeepTheirOrder) {
  TempDir dir;
  ClipStore store(dir.file("history.db"), fixtureKey(), ClipStore::Tokenizer::trigram);
  store.transaction([&] {
    for (int i = 0; i < 400; ++i) store.insert(textClip("dense " + std::to_string(i), 1000 + i), false);
    for (int i = 0; i < 300; ++i) {
      store.insert(textClip("crowded " + std::to_string(i), 1200 + double(i % 97) / 97.0), false);
    }
  });
  for (int i = 0; i < 50; ++i) {
    store.insert(textClip("late crowded " + std::to_string(i), 1200.5), false);
    store.insert(textClip("dense " + std::to_string(i * 7), 1200.25), true);
  }
  const SearchOracle oracle(store);
  for (const char* q : {"", "dense", "crowded", "late", "ed 4"}) {
    for (int limit : {1, 50, 333, 1000}) {
      EXPECT_EQ(idsOf(store.search(q, {}, limit)), oracle.ids(q, {}, limit)) << q << " " << limit;
    }
  }
}
