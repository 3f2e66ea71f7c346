// The manual clock the timed logic is tested with, and the permissions.
#include <gtest/gtest.h>

#include "platform/Permissions.h"
#include "platform/fake/FakeTrust.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/ManualClock.h"

namespace vd {
namespace {

TEST(ManualClock, RunsDueTasksInOrderAndHonoursCancel) {
  ManualClock clock(100);
  std::vector<std::string> ran;
  clock.after(0.5, [&] { ran.push_back("half"); });
  const auto dropped = clock.after(0.2, [&] { ran.push_back("dropped"); });
  const auto every = clock.every(0.3, 0.03, [&] { ran.push_back("tick@" + std::to_string(clock.now() - 100).substr(0, 3)); });
  clock.after(0.1, [&] {
    ran.push_back("chain");
    clock.after(0.05, [&] { ran.push_back("chained"); });  // scheduled while running
  });
  clock.cancel(dropped);
  clock.advance(0.7);
  EXPECT_EQ(ran, (std::vector<std::string>{"chain", "chained", "tick@0.3", "half", "tick@0.6"}));
  EXPECT_DOUBLE_EQ(clock.now(), 100.7);
  clock.cancel(every);
  clock.advance(5);
  EXPECT_EQ(ran.size(), 5u);
  EXPECT_EQ(clock.pending(), 0u);
}

TEST(Permissions, PasteboardAccessAndOpening) {
  FakeTrust trust;
  EXPECT_TRUE(Permissions::pasteboardAllowed(trust));
  trust.pasteboard = false;
  EXPECT_FALSE(Permissions::pasteboardAllowed(trust));

  FakeWorkspace ws;
  Permissions::open("", ws);
  Permissions::open("not a url", ws);
  EXPECT_TRUE(ws.opened.empty());
  // The desktop has no privacy panes to open.
  for (auto pane : {Permissions::Pane::accessibility, Permissions::Pane::inputMonitoring,
                    Permissions::Pane::screenRecording, Permissions::Pane::pasteboard}) {
    Permissions::open(Permissions::paneURL(pane), ws);
  }
  EXPECT_TRUE(ws.opened.empty());
  Permissions::open("https://example.com/help", ws);
  EXPECT_EQ(ws.opened, std::vector<std::string>{"https://example.com/help"});
}

}  // namespace
}  // namespace vd
