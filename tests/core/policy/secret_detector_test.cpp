#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include <unicode/regex.h>
#include <string>
#include <vector>

#include "core/policy/SecretDetector.h"
#include "core/policy/SecretPatterns.h"

namespace vd {
void PrintTo(const SecretVerdict& v, std::ostream* os) {
  *os << (v.kind == SecretVerdict::Kind::secret   ? "secret \"" + v.label + "\""
          : v.kind == SecretVerdict::Kind::normal ? std::string("normal")
                                                  : std::string("oneTimeCode"));
}
}  // namespace vd

using namespace vd;
using Verdict = SecretDetector::Verdict;

namespace {

// Credential-shaped strings are put together at run time from a fixed seed,
// so the repository holds nothing that scanners would take for a live key.
std::string randomChars(std::size_t n, std::string_view alphabet, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += alphabet[pick(gen)];
  return s;
}

constexpr std::string_view kAlnum =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kUpperDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kB64url =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";

std::string alnum(std::size_t n, unsigned seed = 1) {
  // Always holds a digit, so rows that ask for one are met.
  return randomChars(n - 1, kAlnum, seed) + "7";
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

std::string pemBlock(std::string_view label) {
  const std::string dashes = "-----";
  return dashes + "BEGIN " + std::string(label) + dashes + "\n" +
         randomChars(64, kAlnum, 9) + "\n" + dashes + "END " + std::string(label) + dashes;
}

Verdict secret(std::string_view label) { return Verdict::secret(std::string(label)); }
const Verdict kNormal = Verdict::normal();
const Verdict kCode = Verdict::oneTimeCode();

struct Case {
  std::string name;
  std::string text;
  Verdict expected;
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const Verdict v = SecretDetector::verdict(c.text);
    EXPECT_EQ(v, c.expected) << c.name << ": \"" << c.text.substr(0, 120) << "\"";
  }
}

}  // namespace

TEST(SecretDetector, KnownSecretPatterns) {
  const std::string jwtHead = std::string("ey") + "J" + randomChars(20, kB64url, 3);
  const std::string jwtBody = std::string("ey") + "J" + randomChars(30, kB64url, 4);
  const std::string jwtSig = randomChars(43, kB64url, 5);
  check({
      {"RSA key", pemBlock("RSA PRIVATE KEY"), secret("Private key")},
      {"OpenSSH key", pemBlock("OPENSSH PRIVATE KEY"), secret("Private key")},
      {"encrypted key", pemBlock("ENCRYPTED PRIVATE KEY"), secret("Private key")},
      {"bare label", pemBlock("PRIVATE KEY"), secret("Private key")},
      {"key inside prose", "here it is:\n" + pemBlock("EC PRIVATE KEY") + "\nbye",
       secret("Private key")},
      {"lower-case label", pemBlock("rsa PRIVATE KEY"), kNormal},
      {"public key", pemBlock("PUBLIC KEY"), kNormal},

      {"long-term access key", "AK" + std::string("IA") + randomChars(16, kUpperDigits, 2),
       secret("AWS access key")},
      {"temporary access key in a line",
       "id=" + std::string("AS") + "IA" + randomChars(16, kUpperDigits, 3) + " region=eu",
       secret("AWS access key")},
      {"access key one short", "AK" + std::string("IA") + randomChars(15, kUpperDigits, 2),
       kNormal},
      {"access key one long", "AK" + std::string("IA") + randomChars(17, kUpperDigits, 2),
       kNormal},
      {"access key lower-case",
       "ak" + std::string("ia") + randomChars(16, "abcdefghij", 2) + " x", kNormal},

      {"classic token p", "gh" + std::string("p_") + alnum(36), secret("GitHub token")},
      {"classic token o", "gh" + std::string("o_") + alnum(30), secret("GitHub token")},
      {"classic token u", "gh" + std::string("u_") + alnum(40), secret("GitHub token")},
      {"classic token s", "gh" + std::string("s_") + alnum(36), secret("GitHub token")},
      {"classic token r", "gh" + std::string("r_") + alnum(36), secret("GitHub token")},
      {"fine-grained token",
       "github" + std::string("_pat_") + alnum(22) + "_" + alnum(59, 2), secret("GitHub token")},

      {"bot token", "xo" + std::string("xb-") + "1234567890-" + alnum(24),
       secret("Slack token")},
      {"user token in a sentence",
       "use xo" + std::string("xp-") + "12345678-" + alnum(12) + " for now",
       secret("Slack token")},
      {"token type letter unknown", "xo" + std::string("xz-") + "1234567890 x", kNormal},

      {"Anthropic before generic", "sk" + std::string("-ant-") + "api03-" + alnum(60),
       secret("Anthropic key")},
      {"secret key", "sk" + std::string("-") + alnum(48), secret("API key")},
      {"project key", "sk" + std::string("-proj-") + alnum(40) + "_" + alnum(20, 4),
       secret("API key")},
      {"secret key after a digit-free one",
       "sk-" + randomChars(30, kLetters, 5) + " sk-" + alnum(24), secret("API key")},

      {"live secret", "sk" + std::string("_live_") + alnum(24), secret("Stripe key")},
      {"test restricted", "rk" + std::string("_test_") + alnum(24), secret("Stripe key")},
      {"webhook secret", "wh" + std::string("sec_") + randomChars(32, kB64url, 6) + "+/=",
       secret("Stripe webhook secret")},
      {"Resend key", "re" + std::string("_") + alnum(30), secret("Resend key")},
      {"Google key", "AI" + std::string("za") + randomChars(34, kB64url, 7) + "x",
       secret("Google API key")},
      {"web token", jwtHead + "." + jwtBody + "." + jwtSig, secret("JSON web token")},
      {"bearer header", "Authorization: Bearer " + randomChars(40, kB64url, 8) + "==",
       secret("Bearer token")},
      {"bearer lower-case", "bearer\t" + randomChars(30, kAlnum, 8), secret("Bearer token")},
  });
}

TEST(SecretDetector, NearMissesOfPatterns) {
  // Each of these misses its row; the verdict shows what it falls to.
  const auto v = [](const std::string& t) { return SecretDetector::verdict(t); };
  EXPECT_NE(v("gh" + std::string("p_") + alnum(29)), secret("GitHub token"));
  EXPECT_NE(v("github" + std::string("_pat_") + alnum(39)), secret("GitHub token"));
  EXPECT_NE(v("xo" + std::string("xb-") + "123456789"), secret("Slack token"));
  EXPECT_NE(v("sk" + std::string("-ant-") + alnum(19)), secret("Anthropic key"));
  EXPECT_NE(v("sk-" + randomChars(40, kLetters, 3)), secret("API key"));
  EXPECT_NE(v("task-" + alnum(40)), secret("API key"));
  EXPECT_NE(v("pk" + std::string("_live_") + alnum(24)), secret("Stripe key"));
  EXPECT_NE(v("sk" + std::string("_live_") + alnum(15)), secret("Stripe key"));
  EXPECT_NE(v("re_" + randomChars(30, kLetters, 3)), secret("Resend key"));
  EXPECT_NE(v("AI" + std::string("za") + randomChars(34, kB64url, 7)), secret("Google API key"));
  EXPECT_NE(v("AI" + std::string("za") + randomChars(36, kAlnum, 7)), secret("Google API key"));
  EXPECT_NE(v("eyJhbGci.eyJzdWIi.abc"), secret("JSON web token"));
  EXPECT_EQ(v("Bearer " + alnum(23)), kNormal);
  EXPECT_EQ(v("the bearer of bad news"), kNormal);
}

TEST(SecretDetector, OneTimeCodes) {
  check({
      {"six digits", "123456", kCode},
      {"trimmed", "  \n123456\n", kCode},
      {"four digits", "4821", kCode},
      {"eight digits", "48213377", kCode},
      {"blank groups", "123 456", kCode},
      {"hyphen groups", "123-456", kCode},
      {"G- prefix", "G-482913", kCode},
      {"twelve characters", "12-34-56-78", kCode},
      {"other script digits", "\u0661\u0662 \u0663\u0664 \u0665\u0666", kCode},
      {"three digits", "123", kNormal},
      {"nine digits", "123456789", kNormal},
      {"phone number", "04155552671", kNormal},
      {"starts with a hyphen", "-123456", kNormal},
      {"letter inside", "12a456", kNormal},
      {"thirteen characters", "1 2 3 4 5 6 7", kNormal},
      {"blank only", " \n\t \r\n ", kNormal},
      {"empty", "", kNormal},
  });
}

TEST(SecretDetector, CodeMessages) {
  // 200 characters, most of them many bytes long.
  const std::string head = "Your code is 123456 ";
  const std::string thumbs = "\U0001F44D\U0001F3FD";  // one character, eight bytes
  const std::string at200 = head + repeat(thumbs, 200 - 20);
  const std::string at201 = at200 + thumbs;
  check({
      {"plain code", "Your code is 123456", kCode},
      {"plain code colon", "PIN: 4821", kCode},
      {"German code", "Ihr Code lautet: 831234", kCode},
      {"strong word", "Your verification code: 482 913. Do not share it.", kCode},
      {"G- message", "G-482913 is your sign-in code.", kCode},
      {"2fa", "Use 771203 for 2FA", kCode},
      {"three lines", "Acme\nYour one-time passcode\n552109", kCode},
      {"four lines", "Acme\nYour one-time passcode\n552109\nThanks", kNormal},
      {"blank lines do not count", "Acme\n\n\nYour login code\n\n552109", kCode},
      {"two groups", "Verification: use 1234 or 5678", kNormal},
      {"no keyword", "Meet at 1530 in room 4", kNormal},
      {"order number", "Order 12345 has shipped", kNormal},
      {"group inside a longer run", "Your code is 123456789", kNormal},
      {"decimal is no group", "Your code is 1234.5", kNormal},
      {"200 characters", at200, kCode},
      {"201 characters", at201, kNormal},
  });
}

TEST(SecretDetector, CodeValue) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"123456", "123456"},
      {" 123 456 ", "123 456"},
      {"123-456", "123-456"},
      {"G-482913", "G-482913"},
      {"Your code is 123456", "123456"},
      {"Your verification code: 482 913.", "482 913"},
      {"G-482913 is your sign-in code.", "482913"},
      {"No digits in this message", "No digits in this message"},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(SecretDetector::codeValue(text), code) << text;
}

TEST(SecretDetector, RandomTokens) {
  const std::string token32 = alnum(32, 11);
  check({
      {"random 32", token32, secret("Possible secret")},
      {"random 24", alnum(24, 12), secret("Possible secret")},
      {"random 256", alnum(256, 13), secret("Possible secret")},
      {"random 23", token32.substr(0, 22) + "7", kNormal},
      {"random 257", alnum(257, 13), kNormal},
      {"with a dot", token32.substr(0, 20) + "." + token32.substr(20), kNormal},
      {"with an at sign", token32 + "@x", kNormal},
      {"leading slash", "/" + token32, kNormal},
      {"leading hyphen", "-" + token32, kNormal},
      {"non-ASCII letter", token32 + "\u00e9", kNormal},
      {"one digit", randomChars(31, kLetters, 5) + "7", kNormal},
      {"few letters", "12345678901234567890abc9", kNormal},
      {"hex digest", randomChars(40, "0123456789abcdef", 3), kNormal},
      {"UUID", "550e8400-e29b-41d4-a716-446655440000", kNormal},
      {"hyphen-joined words", "release-candidate-build-2024-final", kNormal},
      {"snake words and a number", "customer_account_settings_v2_backup", kNormal},
      {"run-together words", "SuperLongCamelCaseIdentifier2024", kNormal},
      {"run-together lower case", "averyveryverylongidentifier12", kNormal},
      {"low entropy", "aaaaaaaaaaaabbbbbbbbbbbb1212cdef", kNormal},
      {"few distinct characters", repeat("abcdefghijk12", 3), kNormal},
  });
  // Entropy: fifteen characters equally often give log2(15) = 3.91 bits,
  // fourteen give 3.81.
  EXPECT_TRUE(SecretDetector::looksLikeRandomToken(repeat("A2B3C4D5E6FGHJK", 2)));
  EXPECT_FALSE(SecretDetector::looksLikeRandomToken(repeat("A2B3C4D5E6FGHJ", 2)));
  // Word-like share: 12 of 30 characters (40 %) is too much, 11 is not.
  const std::string rest18 = alnum(18, 21);
  ASSERT_TRUE(SecretDetector::looksLikeRandomToken("Abcdefghijk_" + rest18));
  EXPECT_FALSE(SecretDetector::looksLikeRandomToken("Abcdefghijkl_" + rest18.substr(1)));
  EXPECT_FALSE(SecretDetector::looksLikeRandomToken("ABCDEFGHIJKL/" + rest18.substr(1)));
  // Word-like pieces under 40 % of the text leave the rest to entropy.
  EXPECT_TRUE(SecretDetector::looksLikeRandomToken("api_" + alnum(40, 4)));
  EXPECT_FALSE(SecretDetector::looksLikeRandomToken(""));
}

TEST(SecretDetector, OrdinaryTexts) {
  check({
      {"prose",
       "The quick brown fox jumps over the lazy dog. Then it naps until 1400, when the "
       "farmer comes home.",
       kNormal},
      {"UUID in a sentence", "Request 550e8400-e29b-41d4-a716-446655440000 failed.", kNormal},
      {"git hash in a commit message",
       "Revert 3f2a9c0b1d4e5f60718293a4b5c6d7e8f9a0b1c2 because it broke the build", kNormal},
      {"short hash", "Fixed in 3f2a9c0", kNormal},
      {"phone number", "+1 415 555 2671", kNormal},
      {"phone in a sentence", "Call me at 0171 2345678 tonight", kNormal},
      {"price", "$1,299.99", kNormal},
      {"price in a sentence", "The total is 1299 EUR, due by Friday", kNormal},
      {"year", "2024", kCode},  // four digits alone read as a code, by design
      {"ISO date", "2024-05-17", kCode},  // eight digits and hyphens, the same
      {"e-mail address", "john.doe@example.com", kNormal},
      {"file path", "/usr/local/share/applications/some-long-name.desktop", kNormal},
      {"web link", "https://example.com/path/to/page?id=12345&lang=en", kNormal},
      {"code", "int main() {\n  return 0;\n}\n", kNormal},
      {"hex colour", "#FF8800", kNormal},
      {"base64 with line breaks", randomChars(60, kAlnum, 2) + "\n" + randomChars(60, kAlnum, 3),
       kNormal},
  });
}

TEST(SecretDetector, LongTexts) {
  const std::string key = pemBlock("RSA PRIVATE KEY");
  const std::string filler = repeat("word ", 4000);
  const auto padded = [&](std::size_t characters) {
    std::string t = repeat("x", characters - key.size() - 1) + "\n" + key;
    return t;
  };
  EXPECT_EQ(SecretDetector::verdict(padded(20'000)), secret("Private key"));
  EXPECT_EQ(SecretDetector::verdict(padded(20'001)), kNormal);
  // Characters, not bytes: 20,000 characters of two bytes each still count.
  std::string wide = repeat("\u00e9", 20'000 - key.size() - 1) + "\n" + key;
  EXPECT_EQ(SecretDetector::verdict(wide), secret("Private key"));
  EXPECT_EQ(SecretDetector::verdict(filler + "\n" + filler), kNormal);
  EXPECT_EQ(SecretDetector::verdict(repeat("1", 5'000'000)), kNormal);
}

TEST(SecretDetector, IllFormedUtf8) {
  for (const std::string t : {std::string("\xff\xfe"), std::string("123456\xff"),
                              std::string("\xc3"), std::string("Your code is \x80 123456"),
                              "sk-" + alnum(30) + "\xed\xa0\x80"}) {
    (void)SecretDetector::verdict(t);
    (void)SecretDetector::codeValue(t);
    (void)SecretDetector::looksLikeRandomToken(t);
  }
  EXPECT_EQ(SecretDetector::verdict("\xff" + std::string("123456")), kNormal);
  EXPECT_EQ(SecretDetector::verdict("Your code is 123456\xff"), kCode);
}

TEST(SecretDetector, LabelsAndMask) {
  EXPECT_FALSE(SecretDetector::wipesClipboard("Possible secret"));
  EXPECT_TRUE(SecretDetector::wipesClipboard("AWS access key"));
  EXPECT_TRUE(SecretDetector::wipesClipboard("Private key"));
  EXPECT_EQ(SecretDetector::mask("anything at all"), repeat("\u2022", 12));
  EXPECT_EQ(SecretDetector::mask(""), repeat("\u2022", 12));
}

// Hostile input: long runs built to make a backtracking matcher retry at
// every position. No pattern may hit the matcher's step limit on any of them.
TEST(SecretPatterns, NoPatternBacktracksBadly) {
  EXPECT_EQ(SecretPatterns::table().size(), 13u);
  const std::vector<std::string> hostile = {
      repeat("a", 20'000),
      repeat("1", 20'000),
      repeat("-", 20'000),
      repeat(" ", 20'000),
      "-----BEGIN " + repeat("A", 19'000),
      repeat("-----BEGIN ", 1'800),
      "-----BEGIN " + repeat("PRIVATE KEY ", 1'500),
      repeat("AKIA", 5'000),
      repeat("ghp_", 5'000),
      "github_pat_" + repeat("a_", 9'000) + "\u00e9",
      repeat("xoxb-", 4'000),
      repeat("sk-", 6'600),
      "-" + repeat("sk-a", 5'000) + "\u00e9",
      repeat("sk-ant-", 2'800),
      repeat("sk_live_", 2'500),
      repeat("whsec_", 3'300),
      repeat("re_", 6'600),
      repeat("re_a", 5'000) + "\u00e9",
      repeat("AIza", 5'000),
      repeat("eyJ", 6'600),
      repeat("eyJaaaaaaaaa.", 1'500),
      repeat("Bearer ", 2'800),
      "bearer " + repeat(" ", 19'000),
      "bearer " + repeat("a", 19'000) + repeat("=", 100),
  };
  for (const auto& text : hostile) {
    const icu::UnicodeString wide = utf16(text);
    for (const auto& row : SecretPatterns::table()) {
      for (std::int32_t from = 0; from < wide.length(); from += 997) {
        EXPECT_FALSE(row.regex.find(wide, from).stopped)
            << row.label << " on \"" << text.substr(0, 30) << "...\"";
      }
    }
    EXPECT_FALSE(SecretPatterns::uuid().find(wide).stopped);
    (void)SecretDetector::verdict(text);
  }
  // The code patterns only ever see texts of at most 200 characters.
  const std::vector<std::string> shortHostile = {
      repeat("1", 200), repeat("123 ", 50), repeat("123-", 50), repeat("code ", 40),
      "code" + repeat(" ", 190) + "is", repeat("G-", 100), repeat("verif", 40),
  };
  for (const auto& text : shortHostile) {
    const icu::UnicodeString wide = utf16(text);
    for (const Regex* r : {&SecretPatterns::strongWords(), &SecretPatterns::plainCode(),
                           &SecretPatterns::digitGroup()}) {
      EXPECT_FALSE(r->find(wide).stopped) << r->pattern();
      EXPECT_GE(r->count(wide, 100), 0) << r->pattern();
    }
    (void)SecretDetector::verdict(text);
  }
}

TEST(SecretPatterns, RunawayPatternIsStopped) {
  const Regex nested("^(a+)+$");
  const auto result = nested.find(utf16(repeat("a", 40) + "b"));
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.match);
  EXPECT_FALSE(Regex("(unclosed").ok());
}

// The run-together test is worked out without the pattern it stands for;
// on short texts the pattern itself is safe to run, and both must agree.
TEST(SecretPatterns, RunTogetherWordsAgreesWithItsPattern) {
  const Regex pattern("^([A-Z]?[a-z]{2,}){3,}[0-9]*$");
  std::mt19937 gen(3);
  for (int i = 0; i < 20'000; ++i) {
    const std::string t = randomChars(1 + gen() % 14, i % 2 ? "abAB1" : "abcA1", gen());
    EXPECT_EQ(SecretPatterns::isRunTogetherWords(t), pattern.matchesWhole(utf16(t))) << t;
  }
  for (const char* t : {"SuperLongCamel2024", "abcdef", "Abcdef12", "AbAbAb", "abab", "ABcdef"}) {
    EXPECT_EQ(SecretPatterns::isRunTogetherWords(t), pattern.matchesWhole(utf16(t))) << t;
  }
}

// The rows whose run must hold a digit check it outside the pattern; a
// brute-force search over every start and end says what they must find.
TEST(SecretPatterns, DigitRuleAgreesWithBruteForce) {
  const auto& table = SecretPatterns::table();
  const auto row = std::find_if(table.begin(), table.end(),
                                [](const auto& r) { return r.label == "API key"; });
  ASSERT_NE(row, table.end());
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse;
  std::unique_ptr<icu::RegexPattern> whole(icu::RegexPattern::compile(
      utf16("\\bsk-[A-Za-z0-9_-]{20,}\\b"), 0, parse, status));
  ASSERT_TRUE(U_SUCCESS(status));
  std::mt19937 gen(5);
  int found = 0;
  for (int i = 0; i < 400; ++i) {
    std::string t;
    while (t.size() < 34) {
      const auto r = gen() % 10;
      t += r < 3 ? std::string("sk-") : r < 7 ? randomChars(1 + gen() % 6, "ab-", gen())
           : r < 8 ? std::string("1") : r < 9 ? std::string(" ") : std::string("\u00e9");
    }
    const icu::UnicodeString wide = utf16(t);
    bool expected = false;
    std::unique_ptr<icu::RegexMatcher> m(whole->matcher(wide, status));
    m->useTransparentBounds(true);
    for (std::int32_t s = 0; s < wide.length() && !expected; ++s) {
      for (std::int32_t e = s + 1; e <= wide.length() && !expected; ++e) {
        m->region(s, e, status);
        if (!m->matches(status)) continue;
        for (std::int32_t k = s; k < e; ++k) {
          if (wide.charAt(k) >= u'0' && wide.charAt(k) <= u'9') expected = true;
        }
      }
    }
    EXPECT_EQ(SecretPatterns::rowMatches(*row, wide), expected) << t;
    found += expected ? 1 : 0;
  }
  // Both answers are well represented among the texts.
  EXPECT_GT(found, 20);
  EXPECT_LT(found, 360);
}

// Rows only try the places where their literal occurs; that must find
// exactly what a scan of every position finds.
TEST(SecretPatterns, LiteralShortcutsFindWhatAFullScanFinds) {
  const std::vector<std::string> pieces = {
      "AKIA", "ASIA", "gh", "p_", "github_pat_", "xoxb-", "sk-", "sk-ant-", "sk_live_", "rk_test_",
      "whsec_", "re_", "AIza", "eyJ", ".", "bearer", "BeArEr", " ", "\t", "-", "_", "=", "/",
      "\u00e9", "-----BEGIN ", "RSA ", "PRIVATE KEY-----"};
  std::mt19937 gen(11);
  std::map<std::string, int> positives;
  for (int i = 0; i < 4'000; ++i) {
    std::string t;
    while (t.size() < 120) {
      const auto r = gen() % 9;
      if (r < 2) {
        t += randomChars(4 + gen() % 40, r == 0 ? kAlnum : kB64url, gen());
      } else if (r == 2) {
        t += randomChars(15 + gen() % 3, kUpperDigits, gen());
      } else if (r == 3) {
        t += "eyJ" + randomChars(6 + gen() % 6, kB64url, gen()) + ".";
      } else {
        t += pieces[gen() % pieces.size()];
      }
    }
    const icu::UnicodeString wide = utf16(t);
    for (const auto& row : SecretPatterns::table()) {
      if (row.needsDigit) continue;
      const bool full = row.regex.find(wide).match.has_value();
      EXPECT_EQ(SecretPatterns::rowMatches(row, wide), full) << row.label << ": " << t;
      positives[row.label] += full ? 1 : 0;
    }
  }
  for (const auto& [label, n] : positives) EXPECT_GT(n, 0) << label;
}
