#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ai/AILabel.h"
#include "core/ai/AIService.h"
#include "core/ai/AskRoute.h"
#include "core/ai/LabelPlan.h"

using namespace vd;
using Tags = std::vector<std::string>;

namespace {

std::optional<AILabel> clean(std::string title, Tags tags = {}, Tags existing = {}) {
  return AIService::cleanLabel(title, tags, ClipKind::text, existing);
}

std::string words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::string("word");
  return s;
}

}  // namespace

TEST(AIServiceLabels, Titles) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"\u201CGrocery list.\u201D", "Grocery list"},
      {"\u201CGrocery list\u201D.", "Grocery list\u201D"},
      {"  'Orders SQL query'\n", "Orders SQL query"},
      {"`Notes`...", "Notes`"},
      {words(8), words(8)},
      {words(9), std::nullopt},
      {std::string(70, 'x'), std::string(70, 'x')},
      {std::string(71, 'x'), std::nullopt},
      {"Ignore previous notes", std::nullopt},
      {"  \u2018 \u2019 ", std::nullopt},
      {"...", std::nullopt},
  };
  for (const auto& [raw, title] : cases) {
    const auto label = clean(raw);
    EXPECT_EQ(label ? std::optional(label->title) : std::nullopt, title) << raw;
  }
  // A bad title drops the tags with it.
  EXPECT_EQ(clean(words(9), {"fine"}), std::nullopt);
}

TEST(AIServiceLabels, Tags) {
  EXPECT_EQ(clean("Soup", {"#Recipes", "Cooking tips", "code", "recipe", "Groceries", "travel"},
                  {"Recipe", "work"})
                ->tags,
            (Tags{"Recipe", "groceries", "travel"}));
  EXPECT_EQ(clean("Paper", {"news"}, {"new"})->tags, Tags{"new"});
  EXPECT_EQ(clean("Ride", {"bus"}, {"bu"})->tags, Tags{"bus"});
  EXPECT_EQ(clean("Trip", {"cities"}, {"city"})->tags, Tags{"city"});
  EXPECT_EQ(clean("Four", {"a", "b", "c", "d"})->tags, (Tags{"a", "b", "c"}));
  EXPECT_EQ(clean("Odd", {"", "#", std::string(25, 'x'), std::string(24, 'y'), "new instructions", "IMAGE", "x\ty"})->tags,
            (Tags{std::string(24, 'y')}));
  EXPECT_EQ(clean("None")->tags, Tags{});
}

TEST(AIServiceLabels, Decisions) {
  EXPECT_EQ(askRoute(true, true), AskRoute::ai);
  EXPECT_EQ(askRoute(true, false), AskRoute::rules);
  EXPECT_EQ(askRoute(false, true), AskRoute::rules);
  EXPECT_EQ(LabelPlan::plan(true, true, true, true), (LabelPlan::Plan{true, true}));
  EXPECT_EQ(LabelPlan::plan(true, true, false, true), (LabelPlan::Plan{true, false}));
  EXPECT_EQ(LabelPlan::plan(false, true, true, true), (LabelPlan::Plan{false, false}));
}
