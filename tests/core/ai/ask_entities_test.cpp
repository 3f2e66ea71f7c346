#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ai/AIService.h"
#include "core/ai/AskEntities.h"
#include "core/ai/AskKind.h"

using namespace vd;

namespace {

ClipRecord clip(std::int64_t id, Date created, std::string text, ClipKind kind = ClipKind::text) {
  ClipRecord c;
  c.id = id;
  c.created = created;
  c.text = std::move(text);
  c.kind = kind;
  return c;
}

std::vector<std::int64_t> ids(const std::vector<ClipRecord>& clips) {
  std::vector<std::int64_t> out;
  for (const auto& c : clips) out.push_back(c.id);
  return out;
}

}  // namespace

TEST(AskKind, RawTextsAreTheNamesAndNothingElseReads) {
  for (AskKind k : allAskKinds) EXPECT_EQ(askKindFrom(id(k)), k);
  EXPECT_EQ(askKindFrom("vin"), std::nullopt);
  EXPECT_EQ(askKindFrom("Link"), std::nullopt);
  EXPECT_EQ(askKindFrom(""), std::nullopt);
}

TEST(AskEntities, ExtractTable) {
  struct Case {
    const char* kind;
    std::string text;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      // Only the first link counts, and an e-mail link gives nothing.
      {"link", "write to mailto:ann@example.com or see https://example.org/x", std::nullopt},
      {"link", "write to ann@example.com, then https://example.org/x", std::nullopt},
      {"link", "docs at https://example.org/a?b=1 and https://other.example", "https://example.org/a?b=1"},
      {"email", "Reach me: ann.lee+work@example.co.uk today", "ann.lee+work@example.co.uk"},
      {"email", "no address here", std::nullopt},
      {"phone", "call +44 20 7946 0958 after six", "+44 20 7946 0958"},
      {"phone", "nothing to dial", std::nullopt},
      {"number", "order 4711 shipped", "4711"},
      {"number", "total 1,234.50 due", "1,234.50"},
      {"number", "room 7 only", std::nullopt},
      {"number", "code A12 and x99", std::nullopt},
      {"number", "version 3 of 7", std::nullopt},
      {"number", "pi is .5 or 0.25", "0.25"},
      {"iban", "pay to DE89 3704 0044 0532 0130 00 please", "DE89 3704 0044 0532 0130 00"},
      {"iban", "IBAN GB29NWBK60161331926819.", "GB29NWBK60161331926819"},
      {"iban", "de89 3704 0044 0532 0130 00", std::nullopt},
      {"vin", "car 1HGCM82633A004352 sold", "1HGCM82633A004352"},
      {"vin", "car 1HGCM82633A00435I sold", std::nullopt},  // I is never in a VIN
      {"vin", "car 1HGCM82633A0043521 sold", std::nullopt},  // 18 long
      {"address", "Ship to 221 Baker Street, London", "221 Baker Street, London"},
      {"any", "4711 https://example.org", std::nullopt},
      {"code", "4711 https://example.org", std::nullopt},
      {"colour", "4711", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = AskEntities::extract(c.kind, c.text);
    if (c.kind == std::string("address") && got) {
      EXPECT_EQ(got->rfind("221 Baker Street", 0), 0u) << *got;
      continue;
    }
    EXPECT_EQ(got, c.want) << c.kind << ": " << c.text;
  }
}

TEST(AskEntities, IllFormedTextIsReadNotCrashedOn) {
  EXPECT_EQ(AskEntities::extract("number", std::string("\xff\xfe 4711 \xc3")), "4711");
  EXPECT_EQ(AskEntities::extract("link", std::string("\xff https://example.org")), "https://example.org");
}

TEST(AskGather, OneKeywordWithoutHitSearchesOnce) {
  std::vector<std::string> queries;
  const AskSearch search = [&](std::string_view q, std::optional<Date>) {
    queries.emplace_back(q);
    return std::vector<ClipRecord>{};
  };
  EXPECT_TRUE(AIService::gather({"bank"}, std::nullopt, search).empty());
  EXPECT_EQ(queries, (std::vector<std::string>{"bank"}));
}

TEST(AskGather, NoJoinedHitMergesPerKeywordNewestFirstWithoutRepeats) {
  std::vector<std::string> queries;
  std::vector<std::optional<Date>> sinces;
  const AskSearch search = [&](std::string_view q, std::optional<Date> since) {
    queries.emplace_back(q);
    sinces.push_back(since);
    if (q == "bank") return std::vector<ClipRecord>{clip(1, 50, "a"), clip(2, 30, "b")};
    if (q == "office") return std::vector<ClipRecord>{clip(3, 30, "c"), clip(1, 50, "a"), clip(4, 10, "d")};
    if (q == "phone") return std::vector<ClipRecord>{clip(5, 70, "e"), clip(2, 30, "b")};
    return std::vector<ClipRecord>{};
  };
  const auto got = AIService::gather({"bank", "office", "phone"}, 20.0, search);
  EXPECT_EQ(queries, (std::vector<std::string>{"bank office phone", "bank", "office", "phone"}));
  for (const auto& s : sinces) EXPECT_EQ(s, 20.0);
  // Equal times keep their merge order (2 before 3); 4 is older than since.
  EXPECT_EQ(ids(got), (std::vector<std::int64_t>{5, 1, 2, 3}));
}

TEST(AskGather, JoinedHitKeepsTheSearchOrder) {
  int calls = 0;
  const AskSearch search = [&](std::string_view, std::optional<Date>) {
    ++calls;
    return std::vector<ClipRecord>{clip(1, 10, "a"), clip(2, 90, "b")};
  };
  EXPECT_EQ(ids(AIService::gather({"x1", "y2"}, std::nullopt, search)), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(calls, 1);
}

TEST(AskRuleAnswer, SkipsImagesAndFilesAndListsAtMostFourOthers) {
  ClipRecord image = clip(1, 0, "", ClipKind::image);
  image.ocr = "IBAN DE89370400440532013000";
  image.text = "DE89370400440532013000";  // recognised text stored with the image
  const std::vector<ClipRecord> clips = {image,           clip(2, 0, "f 1HGCM82633A004352", ClipKind::file),
                                         clip(3, 0, "no"), clip(4, 0, "iban DE89370400440532013000"),
                                         clip(5, 0, "e"),  clip(6, 0, "f"),
                                         clip(7, 0, "g")};
  const auto r = AIService::ruleAnswer("iban", clips, "Found by: x", AskResult::How::model);
  EXPECT_EQ(r.answer, "DE89370400440532013000");
  ASSERT_TRUE(r.source);
  EXPECT_EQ(r.source->id, 4);
  EXPECT_EQ(ids(r.closest), (std::vector<std::int64_t>{1, 2, 3, 5}));
  EXPECT_EQ(r.how, AskResult::How::model);
  EXPECT_EQ(r.why, "Found by: x");
}

TEST(AskRuleAnswer, KindsWithoutAFinderNeverAnswer) {
  const std::vector<ClipRecord> clips = {clip(1, 0, "4711"), clip(2, 0, "https://example.org"),
                                         clip(3, 0, "x"), clip(4, 0, "y"), clip(5, 0, "z")};
  for (const char* kind : {"any", "code"}) {
    const auto r = AIService::ruleAnswer(kind, clips, "w", AskResult::How::rules);
    EXPECT_EQ(r.answer, std::nullopt) << kind;
    EXPECT_EQ(r.source, std::nullopt) << kind;
    EXPECT_EQ(ids(r.closest), (std::vector<std::int64_t>{1, 2, 3, 4})) << kind;
  }
}
