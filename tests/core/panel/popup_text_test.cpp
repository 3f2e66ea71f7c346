#include <gtest/gtest.h>

#include <string>

#include "core/panel/PopupText.h"
#include "core/panel/QRPayload.h"

namespace vd {
namespace {

ClipRecord clip(ClipKind kind, std::string text = "", std::string meta = "") {
  ClipRecord c;
  c.kind = kind;
  c.text = std::move(text);
  c.meta = std::move(meta);
  return c;
}

ClipRecord secret(std::string meta) {
  ClipRecord c = clip(ClipKind::text, "hunter2-very-secret", std::move(meta));
  c.secret = true;
  return c;
}

ClipRecord named(ClipRecord c, std::optional<std::string> name) {
  c.sourceName = std::move(name);
  return c;
}

ClipRecord cleaned(std::string link, std::optional<std::string> original) {
  ClipRecord c = clip(ClipKind::url, std::move(link), "example.org");
  c.original = std::move(original);
  return c;
}

const std::string kBullets = "••••••••••••";

TEST(PopupText, CaptionsAndLines) {
  struct Case {
    const char* name;
    ClipRecord clip;
    std::string caption, main;
    std::optional<std::string> tracking;
  };
  const Case cases[] = {
      {"text with a source", named(clip(ClipKind::text, "hello\nworld"), "Notes"), "Copied · Text · Notes",
       "hello world", std::nullopt},
      {"no source name", clip(ClipKind::text, "x"), "Copied · Text", "x", std::nullopt},
      {"empty source name", named(clip(ClipKind::json, "{}"), ""), "Copied · JSON", "{}", std::nullopt},
      {"rich text", clip(ClipKind::richText, "bold"), "Copied · Rich text", "bold", std::nullopt},
      {"colour", clip(ClipKind::color, "#FF0000"), "Copied · Color", "#FF0000", std::nullopt},
      {"code", clip(ClipKind::code, "int main()\n{\r\n}"), "Copied · Code", "int main() {  }", std::nullopt},
      {"image", clip(ClipKind::image, "", "PNG 640 × 480"), "Copied · Image", "Image · PNG 640 × 480", std::nullopt},
      {"file", clip(ClipKind::file, "/home/u/a.txt\n/home/u/b.txt", "2 files"), "Copied · File", "2 files",
       std::nullopt},
      {"secret", secret("API key"), "Secret copied", kBullets, std::nullopt},
      {"one-time code", secret("One-time code"), "Code copied", kBullets, std::nullopt},
      {"unsaved secret", secret("Not saved"), "Secret copied · not saved", kBullets, std::nullopt},
      {"secret with a source keeps its caption", named(secret("API key"), "KeePassXC"), "Secret copied", kBullets,
       std::nullopt},
      {"link without original", cleaned("https://example.org/a", std::nullopt), "Copied · Link",
       "https://example.org/a", std::nullopt},
      {"cleaned link", cleaned("https://example.org/a", "https://www.example.org/a?utm_source=x"), "Copied · Link",
       "https://example.org/a", "Tracking removed from www.example.org"},
      {"original that does not parse", cleaned("https://example.org/", "not a url"), "Copied · Link",
       "https://example.org/", "Tracking removed from link"},
      {"original without a host", cleaned("mailto:a@example.org", "mailto:a@example.org?utm_x=1"), "Copied · Link",
       "mailto:a@example.org", "Tracking removed from link"},
      {"a source name made one line", named(clip(ClipKind::text, "x"), "Evil\nApp\u202e"), "Copied · Text · Evil App",
       "x", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopupText::caption(c.clip), c.caption) << c.name;
    EXPECT_EQ(PopupText::mainLine(c.clip), c.main) << c.name;
    EXPECT_EQ(PopupText::trackingLine(c.clip), c.tracking) << c.name;
  }
}

std::size_t codePoints(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char b : s) n += (b & 0xc0) != 0x80;
  return n;
}

TEST(PopupText, OneLineFromBadInput) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  const Case cases[] = {
      {"line breaks", "a\nb\r\nc\u2028d", "a b  c d"},
      {"NUL and controls", std::string("a\0b\x01\x7f" "c\u0085d", 9), "abc d"},
      {"bidirectional controls", "abc\u202edcba\u2066x\u2069\u200f", "abcdcbax"},
      {"ill-formed UTF-8", "a\xff" "b", "a\uFFFDb"},
      {"kept as is", "Grüße 👋🏽", "Grüße 👋🏽"},
  };
  for (const Case& c : cases) EXPECT_EQ(PopupText::oneLine(c.in), c.out) << c.name;

  const std::string exact(PopupText::kMaxShown, 'x');
  EXPECT_EQ(PopupText::oneLine(exact), exact);
  for (const std::size_t size : {std::size_t(10'000), std::size_t(20) << 20}) {
    std::string big;
    big.reserve(size);
    while (big.size() < size) big += "é\nabc";
    big += "END";
    const std::string end = PopupText::oneLine(big);
    EXPECT_EQ(codePoints(end), PopupText::kMaxShown) << size;
    EXPECT_EQ(end.substr(0, 6), "é abc") << size;
    EXPECT_EQ(end.substr(end.size() - 3), "…") << size;
    const std::string middle = PopupText::oneLine(big, PopupText::Cut::middle);
    EXPECT_LE(codePoints(middle), PopupText::kMaxShown) << size;
    EXPECT_EQ(middle.substr(0, 6), "é abc") << size;
    EXPECT_EQ(middle.substr(middle.size() - 3), "END") << size;
    EXPECT_NE(middle.find("…"), std::string::npos) << size;
    EXPECT_EQ(middle.find('\n'), std::string::npos) << size;
  }
}

TEST(QRPayload, WhatEachPayloadShowsAndOffers) {
  struct Case {
    std::string payload;
    bool link;
    std::optional<std::string> openable;
    QRPayload::Shown shown;
  };
  const Case cases[] = {
      {"https://example.org/path?q=1", true, "https://example.org/path?q=1", {"https://", "example.org", "/path?q=1"}},
      {" http://example.org\n", true, "http://example.org", {"http://", "example.org", ""}},
      {"HTTPS://Example.org:8443/x", true, "HTTPS://Example.org:8443/x", {"HTTPS://", "Example.org", ":8443/x"}},
      // The host in its own place, not inside the user part before it.
      {"https://example.org@evil.example/", true, "https://example.org@evil.example/",
       {"https://example.org@", "evil.example", "/"}},
      {"ftp://files.example.org/a", true, std::nullopt, {"ftp://", "files.example.org", "/a"}},
      {"mailto:someone@example.org", true, "mailto:someone@example.org", {"mailto:someone@example.org", "", ""}},
      {"mailto:", true, std::nullopt, {"mailto:", "", ""}},
      {"file:///etc/passwd", false, std::nullopt, {"file:///etc/passwd", "", ""}},
      {"javascript:alert(1)", false, std::nullopt, {"javascript:alert(1)", "", ""}},
      {"data:text/html,<b>x</b>", false, std::nullopt, {"data:text/html,<b>x</b>", "", ""}},
      {"https://example.org/a b", false, std::nullopt, {"https://example.org/a b", "", ""}},
      // A link to look at, with its bidirectional control left out, but none
      // to open.
      {"https://example.org/\u202egpj.exe", true, std::nullopt, {"https://", "example.org", "/gpj.exe"}},
      {"Wi-Fi: home\npassword", false, std::nullopt, {"Wi-Fi: home password", "", ""}},
      {"", false, std::nullopt, {"", "", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QRPayload::isLink(c.payload), c.link) << c.payload;
    EXPECT_EQ(QRPayload::openable(c.payload), c.openable) << c.payload;
    EXPECT_EQ(QRPayload::shown(c.payload), c.shown) << c.payload;
    EXPECT_EQ(QRPayload::heading(c.payload), c.link ? "QR code found. Not opened." : "QR code found") << c.payload;
    EXPECT_EQ(QRPayload::copyTitle(c.payload), c.link ? "Copy link" : "Copy text") << c.payload;
  }
}

TEST(QRPayload, ALongLinkKeepsItsHostAndEnd) {
  std::string url = "https://example.org/";
  while (url.size() < 10'000) url += "segment/";
  url += "end.html";
  const QRPayload::Shown s = QRPayload::shown(url);
  EXPECT_EQ(s.before, "https://");
  EXPECT_EQ(s.host, "example.org");
  EXPECT_EQ(s.after.substr(s.after.size() - 8), "end.html");
  EXPECT_LE(codePoints(s.after), PopupText::kMaxShown);
  EXPECT_EQ(QRPayload::openable(url), url);
}

}  // namespace
}  // namespace vd
