#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/snippets/SnippetMatcher.h"

namespace vd {
namespace {

SnippetKey T(std::string s) { return SnippetKey::typed(std::move(s)); }
SnippetKey B(std::string s = " ") { return SnippetKey::boundaryOf(std::move(s)); }
const SnippetKey BS = SnippetKey::backspaceKey();
const SnippetKey R = SnippetKey::resetKey();

// Each letter of `s` as its own key, the way a keyboard delivers them.
std::vector<SnippetKey> letters(const std::string& s) {
  std::vector<SnippetKey> keys;
  for (char c : s) keys.push_back(T(std::string(1, c)));
  return keys;
}

std::vector<SnippetKey> operator+(std::vector<SnippetKey> a, const std::vector<SnippetKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string eAcuteNfc = "caf\u00e9";
const std::string eAcuteNfd = "cafe\u0301";
const std::string thumbsUp = "\U0001F44D\U0001F3FD";  // with a skin tone

struct Case {
  const char* name;
  std::vector<std::string> triggers;
  std::vector<SnippetKey> keys;
  std::vector<SnippetMatch> matches;  // every match reported, in order
};

const std::vector<Case> kCases = {
    {"trigger and space", {";sig"}, letters(";sig") + std::vector{B()}, {{";sig", " "}}},
    {"trigger and tab", {";sig"}, letters(";sig") + std::vector{B("\t")}, {{";sig", "\t"}}},
    {"trigger typed in one key text", {";sig"}, {T(";sig"), B()}, {{";sig", " "}}},
    {"a trigger holding a space is dropped", {"a b"}, {T("a"), B(), T("b"), B()}, {}},
    {"an empty trigger is dropped", {""}, {B(), B()}, {}},
    {"case matters", {";Sig"}, letters(";sig") + std::vector{B()}, {}},
    {"backspace edits the word", {"ac"}, {T("a"), T("b"), BS, T("c"), B()}, {{"ac", " "}}},
    {"backspace on an empty word", {"a"}, {BS, BS, T("a"), B()}, {{"a", " "}}},
    {"boundary on an empty word", {"a"}, {B(), B("\t")}, {}},
    {"reset breaks the word", {"ab"}, {T("a"), R, T("b"), B()}, {}},
    {"trigger at the end of a longer word", {"sig"}, letters("xsig") + std::vector{B()}, {}},
    {"boundary empties the word", {"ab"}, {T("a"), B(), T("b"), B()}, {}},
    {"control character empties the word", {"ab"}, {T("a"), T("\x01"), T("b"), B()}, {}},
    {"control character inside a key text", {"ab"}, {T("a"), T("b\x1b"), B()}, {}},
    {"white space in key text empties the word", {"ab"}, {T("a"), T("\u00a0"), T("b"), B()}, {}},
    {"line break in key text", {"ab"}, {T("a"), T("\n"), T("b"), B()}, {}},
    {"line separator in key text", {"ab"}, {T("a"), T("\u2028"), T("b"), B()}, {}},
    {"ill-formed key text empties the word", {"ab"}, {T("a"), T("\xff"), T("b"), B()}, {}},
    {"prefix trigger alone", {";a", ";ab"}, letters(";a") + std::vector{B()}, {{";a", " "}}},
    {"longer trigger alone", {";a", ";ab"}, letters(";ab") + std::vector{B()}, {{";ab", " "}}},
    {"prefix trigger inside a word", {";a", ";ab"}, letters("x;a") + std::vector{B()}, {}},
    {"stored NFC, typed NFD", {eAcuteNfc}, letters("cafe") + std::vector{T("\u0301"), B()},
     {{eAcuteNfd, " "}}},
    {"stored NFD, typed NFC", {eAcuteNfd}, letters("caf") + std::vector{T("\u00e9"), B()},
     {{eAcuteNfc, " "}}},
    {"emoji trigger with skin tone", {";" + thumbsUp},
     {T(";"), T("\U0001F44D"), T("\U0001F3FD"), B()}, {{";" + thumbsUp, " "}}},
    {"backspace takes a whole emoji", {";"}, {T(";"), T(thumbsUp), BS, B()}, {{";", " "}}},
    {"backspace takes the accent with its letter", {"caf"},
     letters("cafe") + std::vector{T("\u0301"), BS, B()}, {{"caf", " "}}},
    {"two matches in a row", {"a"}, {T("a"), B(), T("a"), B("\t")}, {{"a", " "}, {"a", "\t"}}},
};

TEST(SnippetMatcher, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SnippetMatcher m(c.triggers, 48);
    std::vector<SnippetMatch> got;
    for (const SnippetKey& k : c.keys)
      if (auto match = m.feed(k)) got.push_back(*match);
    EXPECT_EQ(got, c.matches);
  }
}

TEST(SnippetMatcher, TriggerFilterAndCanonicalSet) {
  SnippetMatcher m({"a b", "", "\tx", "ok", eAcuteNfc, eAcuteNfd, "ok", "line\nbreak", " \u0301"}, 48);
  EXPECT_EQ(m.triggers(), (std::set<std::string>{"ok", eAcuteNfc}));
}

TEST(SnippetMatcher, SetTriggersEmptiesTheWord) {
  SnippetMatcher m({"ab"}, 48);
  m.feed(T("a"));
  m.setTriggers(m.triggerList());
  m.feed(T("b"));
  EXPECT_FALSE(m.feed(B()));
}

// The 49th character empties the word, so a trigger typed straight after a
// run of 49 starts a fresh word and matches; after a run of 48 it does not.
TEST(SnippetMatcher, LengthLimit) {
  const std::vector<SnippetKey> run49 = letters(std::string(49, 'x'));
  SnippetMatcher m({";s"}, 48);
  for (const auto& k : run49 + letters(";s")) EXPECT_FALSE(m.feed(k));
  EXPECT_EQ(m.feed(B()), (SnippetMatch{";s", " "}));

  for (const auto& k : letters(std::string(48, 'x')) + letters(";s")) m.feed(k);
  EXPECT_FALSE(m.feed(B()));

  // A trigger of exactly the limit still fits.
  const std::string longest(48, 'y');
  m.setTriggers({longest});
  for (const auto& k : letters(longest)) m.feed(k);
  EXPECT_EQ(m.feed(B()), (SnippetMatch{longest, " "}));
}

TEST(SnippetMatch, DeleteCountCountsCharacters) {
  EXPECT_EQ((SnippetMatch{"sig", " "}).deleteCount(), 4u);
  EXPECT_EQ((SnippetMatch{";" + thumbsUp, "\t"}).deleteCount(), 3u);
  EXPECT_EQ((SnippetMatch{eAcuteNfd, " "}).deleteCount(), 5u);
}

TEST(SnippetMatcher, SameText) {
  EXPECT_TRUE(SnippetMatcher::sameText(eAcuteNfc, eAcuteNfd));
  EXPECT_FALSE(SnippetMatcher::sameText("Sig", "sig"));
  EXPECT_FALSE(SnippetMatcher::sameText("\xff", "\xfe"));
}

}  // namespace
}  // namespace vd
