#include <gtest/gtest.h>

#include "tests/core/store/StoreTesting.h"

using namespace vd;
using namespace vd::testing;

namespace {

class ClipStoreCollections : public ::testing::Test {
 protected:
  TempDir dir;
  ClipStore store{dir.file("history.db"), fixtureKey(), ClipStore::Tokenizer::trigram};

  std::vector<std::int64_t> queued() {
    std::vector<std::int64_t> ids;
    for (const auto& r : store.queue()) ids.push_back(r.id);
    return ids;
  }
};

using Ids = std::vector<std::int64_t>;

}  // namespace

TEST_F(ClipStoreCollections, Boards) {
  const auto reading = store.createBoard("reading");
  const auto upper = store.createBoard("Reading");
  EXPECT_NE(reading, upper);
  EXPECT_EQ(store.createBoard("reading"), reading);
  const auto clip = store.insert(textClip("on two boards"), false);
  store.add(clip, reading);
  store.add(clip, reading);
  store.add(clip, upper);
  EXPECT_EQ(store.boards(), (std::vector<Board>{{upper, "Reading", 1}, {reading, "reading", 1}}));
  EXPECT_EQ(store.boardIDs(clip).size(), 2u);

  EXPECT_THROW(store.renameBoard(reading, "Reading"), ClipStoreError);
  store.renameBoard(reading, "Later");
  store.remove(clip, upper);
  store.remove(clip, upper);
  EXPECT_EQ(store.boards(), (std::vector<Board>{{reading, "Later", 1}, {upper, "Reading", 0}}));
  store.deleteBoard(reading);
  store.deleteBoard(reading);
  EXPECT_EQ(store.boards(), (std::vector<Board>{{upper, "Reading", 0}}));
  EXPECT_TRUE(store.clip(clip));
  EXPECT_TRUE(store.boardIDs(clip).empty());
}

TEST_F(ClipStoreCollections, QueueKeepsOrderAndDuplicates) {
  const auto a = store.insert(textClip("a", 1), false);
  const auto b = store.insert(textClip("b", 2), false);
  store.enqueue(b);
  store.enqueue(a);
  store.enqueue(b);
  EXPECT_EQ(queued(), (Ids{b, a, b}));
  EXPECT_EQ(store.queueCount(), 3);
  store.moveInQueue(b, 5);  // only the first entry moves
  EXPECT_EQ(queued(), (Ids{a, b, b}));
  store.dequeue(b);
  EXPECT_EQ(queued(), Ids{a});
  store.dequeue(b);
  store.clearQueue();
  EXPECT_EQ(store.queueCount(), 0);
}

TEST_F(ClipStoreCollections, MoveInQueue) {
  struct Case {
    int clip;
    std::int64_t to;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {3, 0, {3, 1, 2}}, {1, 5, {2, 3, 1}},  {2, -1, {2, 1, 3}},
      {2, 1, {1, 2, 3}}, {1, 2, {2, 3, 1}},  {9, 0, {1, 2, 3}},
  };
  Ids clips;
  for (int i = 1; i <= 9; ++i) clips.push_back(store.insert(textClip("c" + std::to_string(i)), false));
  for (const auto& c : cases) {
    store.clearQueue();
    for (int i : {1, 2, 3}) store.enqueue(clips[i - 1]);
    store.moveInQueue(clips[c.clip - 1], c.to);
    Ids expected;
    for (int i : c.expected) expected.push_back(clips[i - 1]);
    EXPECT_EQ(queued(), expected) << "move " << c.clip << " to " << c.to;
  }
  store.enqueue(clips[8]);
  EXPECT_EQ(queued().back(), clips[8]);
}

TEST_F(ClipStoreCollections, MoveKeepsEveryEntryOfALongQueue) {
  Ids clips;
  store.transaction([&] {
    for (int i = 0; i < 700; ++i) {
      clips.push_back(store.insert(textClip("q" + std::to_string(i)), false));
      store.enqueue(clips.back());
    }
  });
  EXPECT_EQ(store.queue().size(), 500u);
  store.moveInQueue(clips[650], 0);
  EXPECT_EQ(store.queueCount(), 700);
  Ids expected = clips;
  expected.erase(expected.begin() + 650);
  expected.insert(expected.begin(), clips[650]);
  EXPECT_EQ(queued(), Ids(expected.begin(), expected.begin() + 500));
  // The tail past the listed entries is still there, in order.
  store.moveInQueue(clips[699], 0);
  store.moveInQueue(clips[698], 0);
  EXPECT_EQ(queued()[0], clips[698]);
  EXPECT_EQ(queued()[1], clips[699]);
  EXPECT_EQ(store.queueCount(), 700);
}

TEST_F(ClipStoreCollections, Snippets) {
  const auto sig = store.save({0, ";sig", "signature", "Best,\nMe"});
  const auto addr = store.save({0, ";addr", "Address", "1 Main St"});
  EXPECT_EQ(store.snippets(), (std::vector<Snippet>{{addr, ";addr", "Address", "1 Main St"},
                                                     {sig, ";sig", "signature", "Best,\nMe"}}));
  try {
    store.save({0, ";sig", "Other", "x"});
    FAIL();
  } catch (const ClipStoreError& e) {
    EXPECT_EQ(e.kind(), ClipStoreError::Kind::triggerTaken);
    EXPECT_EQ(e.sentence(), "That trigger is already used");
  }
  try {
    store.save({addr, ";sig", "Address", "x"});
    FAIL();
  } catch (const ClipStoreError& e) {
    EXPECT_EQ(e.kind(), ClipStoreError::Kind::triggerTaken);
  }
  EXPECT_EQ(store.save({sig, ";sig", "Signature", "Cheers"}), sig);
  EXPECT_EQ(store.save({12345, ";none", "None", ""}), 12345);
  EXPECT_EQ(store.snippets().size(), 2u);
  store.deleteSnippet(addr);
  store.deleteSnippet(addr);
  EXPECT_EQ(store.snippets(), (std::vector<Snippet>{{sig, ";sig", "Signature", "Cheers"}}));
}
