#include <gtest/gtest.h>

#include "core/model/Board.h"
#include "core/model/ClipFilter.h"
#include "core/model/ClipRecord.h"
#include "core/model/Snippet.h"
#include "core/store/ClipStoreTokenizer.h"

using namespace vd;

TEST(ClipKind, RawValuesRoundTripAndOutOfRangeIsNothing) {
  for (int raw = 0; raw < 8; ++raw) {
    ASSERT_TRUE(clipKindFromRaw(raw));
    EXPECT_EQ(rawValue(*clipKindFromRaw(raw)), raw);
    EXPECT_EQ(rawValue(allClipKinds[raw]), raw);
  }
  EXPECT_EQ(clipKindFromRaw(7), ClipKind::json);
  EXPECT_FALSE(clipKindFromRaw(8));
  EXPECT_FALSE(clipKindFromRaw(-1));
  EXPECT_EQ(displayName(ClipKind::url), "Link");
  EXPECT_EQ(displayName(ClipKind::richText), "Rich text");
}

TEST(ClipRecord, Fingerprint) {
  ClipRecord text{.kind = ClipKind::text, .text = "abc"};
  ClipRecord code{.kind = ClipKind::code, .text = "abc"};
  EXPECT_EQ(text.fingerprint(), "t:0:abc");
  EXPECT_EQ(code.fingerprint(), "t:6:abc");

  const std::string ref = "img:" + std::string(64, 'a');
  ClipRecord a{.kind = ClipKind::image, .text = "4000 x 3000", .blobHash = ref};
  ClipRecord b{.kind = ClipKind::image, .text = "other", .blobHash = ref};
  ClipRecord empty{.kind = ClipKind::image, .text = "", .blobHash = ref};
  EXPECT_EQ(a.fingerprint(), "b:" + ref);
  EXPECT_EQ(a.fingerprint(), b.fingerprint());
  EXPECT_EQ(empty.fingerprint(), "b:" + ref);
}

TEST(ClipRecord, EqualityComparesEveryFieldAndTagOrder) {
  ClipRecord a{.id = 3, .kind = ClipKind::text, .text = "x", .tags = {"a", "b"}};
  ClipRecord b = a;
  EXPECT_EQ(a, b);
  b.tags = {"b", "a"};
  EXPECT_NE(a, b);
  b = a;
  b.titleSource = "user";
  EXPECT_NE(a, b);
}

TEST(ValueTypes, DefaultsAndEquality) {
  EXPECT_EQ(ClipFilter{}, (ClipFilter{{}, std::nullopt, false, std::nullopt, std::nullopt}));
  EXPECT_NE(ClipFilter{}, ClipFilter{.pinnedOnly = true});
  EXPECT_EQ((Snippet{1, ";sig", "Signature", "x"}), (Snippet{1, ";sig", "Signature", "x"}));
  EXPECT_NE((Board{1, "Reading", 1}), (Board{1, "Reading", 2}));
}

TEST(ClipStoreTokenizer, RawValues) {
  EXPECT_EQ(tokenizerFromRaw("trigram"), ClipStoreTokenizer::trigram);
  EXPECT_EQ(tokenizerFromRaw("unicode61"), ClipStoreTokenizer::unicode61Prefix);
  EXPECT_FALSE(tokenizerFromRaw("porter"));
  EXPECT_FALSE(tokenizerFromRaw(""));
}
