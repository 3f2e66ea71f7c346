// What the preview card changes in the history: tags, the pin and a kept
// secret, on the real encrypted database, and what a refusing store shows.

#include <gtest/gtest.h>

#include <algorithm>

#include "ModelFakes.h"
#include "StoreRig.h"

using namespace vd;
using namespace vd::test;

namespace {

ClipRecord listed(AppModel& model, std::int64_t id) {
  for (const auto& c : model.clips())
    if (c.id == id) return c;
  ADD_FAILURE() << "clip " << id << " is not listed";
  return {};
}

}  // namespace

TEST(PreviewOnStore, TagsArriveTrimmedAndLowerAndLeaveOneByOne) {
  StoreRig rig;
  const auto id = rig.db->insert(rig.text("notes"), false);
  rig.model->start();
  rig.model->addTag(listed(*rig.model, id), " #Work \n");
  rig.model->addTag(listed(*rig.model, id), "home");
  EXPECT_EQ(listed(*rig.model, id).tags, (std::vector<std::string>{"home", "work"}));

  rig.model->removeTag(listed(*rig.model, id), "work");
  EXPECT_EQ(rig.db->clip(id)->tags, (std::vector<std::string>{"home"}));
  // The search text follows: the removed tag no longer finds the clip.
  rig.model->setQuery("work");
  rig.model->reload();
  EXPECT_TRUE(rig.model->clips().empty());
  rig.model->setQuery("");
  rig.model->reload();
  // A tag the clip does not carry changes nothing.
  rig.model->removeTag(listed(*rig.model, id), "absent");
  EXPECT_EQ(rig.db->clip(id)->tags, (std::vector<std::string>{"home"}));
  rig.model->removeTag(listed(*rig.model, id), "home");
  EXPECT_TRUE(listed(*rig.model, id).tags.empty());
}

TEST(PreviewOnStore, PinAndUnpin) {
  StoreRig rig;
  const auto id = rig.db->insert(rig.text("notes"), false);
  rig.model->start();
  rig.model->setPinned(listed(*rig.model, id), true);
  EXPECT_TRUE(rig.db->clip(id)->pinned);
  EXPECT_TRUE(listed(*rig.model, id).pinned);
  rig.model->setPinned(listed(*rig.model, id), false);
  EXPECT_FALSE(rig.db->clip(id)->pinned);
}

TEST(PreviewOnStore, KeepClearsTheExpiryInTheFile) {
  StoreRig rig;
  ClipRecord secret = rig.text("sk-live-0123456789abcdef");
  secret.secret = true;
  secret.meta = "API key";
  secret.expires = rig.clock.now() + 3600;
  const auto id = rig.db->insert(secret, false);
  rig.model->start();
  rig.model->keep(listed(*rig.model, id));
  ASSERT_TRUE(rig.model->toast());
  EXPECT_EQ(rig.model->toast()->text, "Kept in history");
  EXPECT_FALSE(listed(*rig.model, id).expires);

  // Read back from the file itself, once the model has let go of it.
  const auto path = (rig.dir / "history.db").string();
  rig.model.reset();
  ClipStore reopened(path, keyOf(3), ClipStore::Tokenizer::trigram);
  const auto stored = reopened.clip(id);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->secret);
  EXPECT_FALSE(stored->expires);
  // It outlives the time it was to go at.
  reopened.purgeExpired(rig.clock.now() + 7200);
  EXPECT_TRUE(reopened.clip(id));
}

TEST(PreviewOnFaultyStore, KeepThatFailsSaysWhyAndNeverThatItKept) {
  ModelRig rig;
  ClipRecord secret = rig.text("hunter2hunter2");
  secret.secret = true;
  secret.meta = "Password";
  secret.expires = rig.clock.now() + 3600;
  const auto id = rig.put(secret);
  rig.model->start();
  rig.history->failing = {"keep"};
  rig.model->keep(listed(*rig.model, id));
  ASSERT_FALSE(rig.toasts.empty());
  EXPECT_EQ(rig.toasts.back(), "disk I/O error");
  EXPECT_EQ(std::count(rig.toasts.begin(), rig.toasts.end(), "Kept in history"), 0);
  EXPECT_TRUE(listed(*rig.model, id).expires);

  // Tag removal is quiet about a failure; the reload shows what is stored.
  rig.history->rows[id].tags = {"a"};
  rig.model->reload();
  rig.history->failing = {"removeTag"};
  const auto before = rig.toasts.size();
  rig.model->removeTag(listed(*rig.model, id), "a");
  EXPECT_EQ(rig.toasts.size(), before);
  EXPECT_EQ(listed(*rig.model, id).tags, (std::vector<std::string>{"a"}));
}

TEST(PreviewOnFaultyStore, ClipsNotStoredAreNeitherKeptNorUntagged) {
  ModelRig rig;
  rig.model->start();
  ClipRecord code = rig.code("123456");
  code.id = -1;
  rig.model->keep(code);
  rig.model->removeTag(code, "x");
  EXPECT_TRUE(rig.toasts.empty());
}
