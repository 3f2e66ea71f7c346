#include "app/launch/Updater.h"

#include <gtest/gtest.h>

#include <vector>

namespace vd {
namespace {

TEST(Updater, WithoutAKeyStartsNothingAndSaysSoOnce) {
  std::vector<std::string> logged;
  Updater updater([&](const std::string& line) { logged.push_back(line); });
  updater.start();
  updater.start();
  EXPECT_EQ(logged, std::vector<std::string>{"Updater not started: no public key in Info.plist"});
  EXPECT_EQ(updater.controller(), nullptr);
}

}  // namespace
}  // namespace vd
