#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/policy/UrlParts.h"
#include "core/text/LinkFinder.h"

using namespace vd;

namespace {

// Each link as "scheme|text", in order.
std::vector<std::string> found(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& m : LinkFinder::find(text)) {
    out.push_back(m.scheme + "|" + std::string(text.substr(m.start, m.end - m.start)));
  }
  return out;
}

struct Case {
  std::string text;
  std::vector<std::string> links;
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(found(c.text), c.links) << "\"" << c.text << "\"";
}

}  // namespace

TEST(LinkFinder, SchemeLinks) {
  check({
      {"see https://example.com/a?b=1#c now", {"https|https://example.com/a?b=1#c"}},
      {"HTTPS://EXAMPLE.COM/PATH", {"https|HTTPS://EXAMPLE.COM/PATH"}},
      {"ftp://files.example.org/pub/x.tar.gz", {"ftp|ftp://files.example.org/pub/x.tar.gz"}},
      {"open file:///home/me/notes.txt", {"file|file:///home/me/notes.txt"}},
      {"git+ssh://git@host.example/repo.git", {"git+ssh|git+ssh://git@host.example/repo.git"}},
      {"x-my.app://open?id=3", {"x-my.app|x-my.app://open?id=3"}},
      {"https://host.example:8443/a", {"https|https://host.example:8443/a"}},
      {"mailto:a@b.example", {"mailto|mailto:a@b.example"}},
      {"write to MAILTO:someone@example.org?subject=Hi.", {"mailto|MAILTO:someone@example.org?subject=Hi"}},
      // Nothing after the scheme is no link.
      {"http:// and https://) and ftp://.", {}},
      {"a scheme in a word: xhttps://a.example", {"xhttps|xhttps://a.example"}},
  });
}

TEST(LinkFinder, BareHostsAndAddresses) {
  check({
      {"www.example.org", {"http|www.example.org"}},
      {"go to WWW.Example.DE today", {"http|WWW.Example.DE"}},
      {"example.com/path", {"http|example.com/path"}},
      {"example.co.uk", {"http|example.co.uk"}},
      {"shop.example.com.au and news.example.ac.jp", {"http|shop.example.com.au", "http|news.example.ac.jp"}},
      {"example.de/karte?x=1", {"http|example.de/karte?x=1"}},
      {"api.example.io:8080/v1", {"http|api.example.io:8080/v1"}},
      {"mail me at jo.doe+x@mail.example.com please", {"mailto|jo.doe+x@mail.example.com"}},
      // File names with a country or unknown ending stay text.
      {"main.py and notes.md and example.de and v1.2.3 and 10.0.0.1", {}},
      {"foo_bar.com a+b.org src/readme.com", {}},
      {"user@localhost and @handle.com", {}},
  });
}

TEST(LinkFinder, EndsAndPunctuation) {
  check({
      {"https://a.example", {"https|https://a.example"}},
      {"Read https://a.example/x.", {"https|https://a.example/x"}},
      {"Is it example.com?", {"http|example.com"}},
      {"Sites: example.com, example.org; www.example.net!", {"http|example.com", "http|example.org", "http|www.example.net"}},
      {"(see https://x.example/a_(b)).", {"https|https://x.example/a_(b)"}},
      {"[https://x.example/list]", {"https|https://x.example/list"}},
      {"'https://x.example/q'", {"https|https://x.example/q"}},
      {"\"https://x.example/q\"", {"https|https://x.example/q"}},
      {"<https://x.example/q>", {"https|https://x.example/q"}},
      {"https://a.example https://b.example", {"https|https://a.example", "https|https://b.example"}},
      {"www.a.com,www.b.com", {"http|www.a.com", "http|www.b.com"}},
      {"end of sentence www.example.com.", {"http|www.example.com"}},
      {"«https://x.example/q»", {"https|https://x.example/q"}},
  });
}

TEST(LinkFinder, InternationalisedHosts) {
  check({
      {"https://bücher.example/straße", {"https|https://bücher.example/straße"}},
      {"www.bücher.de", {"http|www.bücher.de"}},
      {"bücher.com", {"http|bücher.com"}},
      {"пример.рф/путь", {}},
      {"https://пример.рф/путь", {"https|https://пример.рф/путь"}},
      {"jörg@münchen.de", {"mailto|jörg@münchen.de"}},
  });
}

TEST(LinkFinder, RangesAreBytesOfTheText) {
  const std::string text = "ä https://x.example/ö ü";
  const auto links = LinkFinder::find(text);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], (LinkMatch{3, 3 + std::string("https://x.example/ö").size(), "https"}));
}

TEST(LinkFinder, SchemeLinksAgreeWithTheUrlParser) {
  const std::vector<std::string> texts = {
      "https://example.com/a?b=1#c", "ftp://u:p@files.example.org:21/pub", "file:///tmp/x",
      "HTTP://EXAMPLE.COM", "https://bücher.example/straße?q=ü", "git+ssh://git@host.example/r.git",
      "https://[::1]:8080/x", "https://x.example/a_(b)"};
  for (const auto& text : texts) {
    const auto links = LinkFinder::find(text);
    ASSERT_EQ(links.size(), 1u) << text;
    EXPECT_EQ(links[0].start, 0u) << text;
    EXPECT_EQ(links[0].end, text.size()) << text;
    const auto parts = UrlParts::parse(text);
    ASSERT_TRUE(parts && parts->scheme) << text;
    std::string scheme(*parts->scheme);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(links[0].scheme, scheme) << text;
  }
}

// Long and deep inputs finish and give the obvious answer.
TEST(LinkFinder, HostileInput) {
  const std::string longLink = "https://x.example/" + std::string(100'000, 'a');
  EXPECT_EQ(found(longLink), std::vector<std::string>{"https|" + longLink});

  const std::string deep = std::string(10'000, '(') + "https://x.example/" +
                           std::string(10'000, ')');
  const auto links = LinkFinder::find(deep);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(deep.substr(links[0].start, links[0].end - links[0].start), "https://x.example/");

  std::string nested = "https://x.example/";
  for (int i = 0; i < 10'000; ++i) nested += "(";
  for (int i = 0; i < 10'000; ++i) nested += ")";
  EXPECT_EQ(found(nested + ")."), std::vector<std::string>{"https|" + nested});

  EXPECT_TRUE(LinkFinder::find(std::string(2'000'000, 'a')).empty());
  std::string dotted;
  for (int i = 0; i < 200'000; ++i) dotted += "a.";
  EXPECT_TRUE(LinkFinder::find(dotted).empty());
  std::string ats;
  for (int i = 0; i < 200'000; ++i) ats += "a@";
  EXPECT_TRUE(LinkFinder::find(ats).empty());
  std::string marks;
  for (int i = 0; i < 50'000; ++i) marks += "\u0301";
  EXPECT_TRUE(LinkFinder::find(marks).empty());
}
