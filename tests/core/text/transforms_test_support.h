#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text/Transforms.h"

// One row of a transform table: input, transform id, expected output
// (nullopt: the transform must return nothing).
struct TransformCase {
  std::string input;
  std::string id;
  std::optional<std::string> expected;
};

inline void expectTable(const std::vector<TransformCase>& table) {
  for (const auto& c : table) {
    const vd::Transform* t = vd::Transforms::find(c.id);
    ASSERT_NE(t, nullptr) << c.id;
    EXPECT_EQ(t->apply(c.input), c.expected) << c.id << " of '" << c.input << "'";
  }
}
