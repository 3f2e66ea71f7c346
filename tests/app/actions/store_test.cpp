// The row's and the pane's verbs over the real encrypted history on disk.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <fstream>

#include "app/actions/ClipActions.h"
#include "app/actions/SelectionActions.h"
#include "app/model/StoreRig.h"

using namespace vd;
using namespace vd::test;

namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Stored newest first, the model started on them.
std::vector<std::int64_t> store(StoreRig& rig, const std::vector<ClipRecord>& clips) {
  std::vector<std::int64_t> ids;
  double age = 1;
  for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
    ClipRecord r = *it;
    r.created = rig.clock.now() - 100 + age++;
    ids.insert(ids.begin(), rig.db->insert(r, false));
  }
  rig.model->start();
  return ids;
}

}  // namespace

TEST(ActionsOnStore, ATransformStoresANewClipOrNothing) {
  StoreRig rig;
  const auto ids = store(rig, {rig.text("plain words here")});
  ClipActions row;
  row.setAppModel(rig.model.get());
  row.setClipID(ids[0]);

  row.runTool("upper");
  ASSERT_TRUE(eventually([&] { return !rig.toasts.empty(); }));
  EXPECT_EQ(rig.toasts.back(), "UPPERCASE saved as a new clip");
  EXPECT_EQ(rig.db->count(), 2);
  EXPECT_EQ(rig.db->clip(*rig.model->selection())->text, "PLAIN WORDS HERE");

  row.setClipID(ids[0]);
  rig.toasts.clear();
  row.runTool("b64d");
  ASSERT_TRUE(eventually([&] { return !rig.toasts.empty(); }));
  EXPECT_EQ(rig.toasts.back(), "Base64 decode: this clip is not valid input");
  EXPECT_EQ(rig.db->count(), 2);
}

TEST(ActionsOnStore, AMergeJoinsInListOrderAndKeepsSecretsAndCodesOffTheDisk) {
  StoreRig rig;
  ClipRecord secret = rig.text("hunter2-Correct-Horse");
  secret.secret = true;
  secret.meta = "Password";
  const auto ids = store(rig, {rig.text("top words"), secret, rig.text("bottom words")});
  rig.model->captured(rig.code("482913"), 7);
  SelectionActions pane;
  pane.setAppModel(rig.model.get());

  // Picked from the bottom up, with the code held in memory.
  const std::int64_t code = rig.model->codes().front().id;
  rig.model->setMulti({ids[2], ids[1], ids[0], code});
  ASSERT_EQ(pane.count(), 4);
  pane.merge();
  EXPECT_EQ(rig.toasts.back(), "Merged 2 clips, left out 2 secrets");
  const auto merged = rig.db->clip(*rig.model->selection());
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->text, "top words\nbottom words");
  EXPECT_FALSE(merged->secret);
  EXPECT_FALSE(merged->expires);

  // Read back from the file: the merged clip holds neither.
  rig.model->closeStore();
  ClipStore again((rig.dir / "history.db").string(), keyOf(3), ClipStore::Tokenizer::trigram);
  int holding = 0;
  for (const auto& c : again.search("", {}, 100))
    if (c.text.find("482913") != std::string::npos ||
        (c.text.find("hunter2") != std::string::npos && c.id != ids[1]))
      ++holding;
  EXPECT_EQ(holding, 0);
  EXPECT_EQ(readAll(rig.dir / "history.db").find("top words"), std::string::npos);
}
