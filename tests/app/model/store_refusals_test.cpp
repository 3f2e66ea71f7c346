// Pins, boards and new boards the store refuses are said to have failed,
// never shown as done.
#include <gtest/gtest.h>

#include "ModelFakes.h"

namespace vd {
namespace {

using test::ModelRig;

struct Refusals : ::testing::Test {
  ModelRig rig;
  std::int64_t id = 0;
  void SetUp() override {
    id = rig.put(rig.text("invoice"));
    rig.model->start();
  }
  ClipRecord clip() { return *rig.history->clip(id); }
  std::string last() { return rig.toasts.empty() ? "" : rig.toasts.back(); }
};

TEST_F(Refusals, PinAndUnpin) {
  rig.model->setPinned(clip(), true);
  EXPECT_TRUE(clip().pinned);
  EXPECT_TRUE(rig.toasts.empty());
  rig.history->failing = {"setPinned"};
  rig.model->setPinned(clip(), false);
  EXPECT_EQ(last(), "Could not unpin the clip: disk I/O error");
  rig.history->rows[id].pinned = false;
  rig.model->setPinned(clip(), true);
  EXPECT_EQ(last(), "Could not pin the clip: disk I/O error");
  // A one-time code held in memory is never pinned, and says nothing.
  rig.toasts.clear();
  ClipRecord code = rig.code("123456");
  code.id = -1;
  rig.model->setPinned(code, true);
  EXPECT_TRUE(rig.toasts.empty());
}

TEST_F(Refusals, AddToBoard) {
  const auto board = rig.history->createBoard("Work");
  rig.model->addToBoard(clip(), board);
  EXPECT_EQ(last(), "Added to board");
  EXPECT_EQ(rig.history->boardPairs.size(), 1u);
  rig.history->failing = {"addToBoard"};
  rig.toasts.clear();
  rig.model->addToBoard(clip(), board);
  EXPECT_EQ(rig.toasts, (std::vector<std::string>{"Could not add to the board: disk I/O error"}));
}

TEST_F(Refusals, NewBoard) {
  struct Case {
    const char* name;
    std::string typed;
    const char* failing;
    const char* toast;      // "" for none
    const char* boardName;  // "" for no board made
  };
  const Case cases[] = {
      {"trimmed", " \tWork \t", "", "", "Work"},
      {"blank", " \t ", "", "", ""},
      {"line breaks stay", "Two\nlines", "", "", "Two\nlines"},
      {"long", std::string(10000, 'b'), "", "", ""},
      {"refused", "Trips", "createBoard", "Could not create the board: disk I/O error", ""},
      {"made but the clip refused", "Trips", "addToBoard", "Could not add to the board: disk I/O error", "Trips"},
  };
  for (const Case& c : cases) {
    rig.history->boardList.clear();
    rig.history->boardPairs.clear();
    rig.history->failing.clear();
    if (*c.failing) rig.history->failing = {c.failing};
    rig.toasts.clear();
    rig.model->newBoard(c.typed, clip());
    EXPECT_EQ(last(), c.toast) << c.name;
    if (std::string(c.name) == "long") {
      ASSERT_EQ(rig.history->boardList.size(), 1u);
      EXPECT_EQ(rig.history->boardList[0].name.size(), 10000u);
    } else if (*c.boardName) {
      ASSERT_EQ(rig.history->boardList.size(), 1u) << c.name;
      EXPECT_EQ(rig.history->boardList[0].name, c.boardName) << c.name;
    } else {
      EXPECT_TRUE(rig.history->boardList.empty()) << c.name;
    }
    // The clip is on the board only when nothing was refused.
    EXPECT_EQ(rig.history->boardPairs.size(), *c.failing || rig.history->boardList.empty() ? 0u : 1u) << c.name;
  }
}

}  // namespace
}  // namespace vd
