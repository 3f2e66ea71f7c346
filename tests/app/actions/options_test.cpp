// The paste-as options of each kind of clip, and what Paste writes.
#include <gtest/gtest.h>

#include "app/actions/PasteOptions.h"

using namespace vd;

namespace {

ClipRecord clip(ClipKind kind, std::string text, std::string ocr = {}, std::optional<std::string> original = {}) {
  ClipRecord c;
  c.id = 1;
  c.kind = kind;
  c.text = std::move(text);
  c.ocr = std::move(ocr);
  c.original = std::move(original);
  return c;
}

std::vector<std::string> titles(const std::vector<PasteOption>& options) {
  std::vector<std::string> out;
  for (const auto& o : options) out.push_back(o.title);
  return out;
}

// The string a title pastes, or "<normal>" / "<plain>".
std::string pasted(const std::vector<PasteOption>& options, const std::string& title) {
  for (const auto& o : options) {
    if (o.title != title) continue;
    if (o.mode.kind() == PasteMode::Kind::normal) return "<normal>";
    if (o.mode.kind() == PasteMode::Kind::plain) return "<plain>";
    return o.mode.string();
  }
  return "<none>";
}

const std::vector<std::string> kAllText = {"As copied", "Plain text", "UPPERCASE", "lowercase", "Title Case",
                                           "snake_case", "camelCase", "kebab-case", "Trim whitespace",
                                           "Join into one line"};

}  // namespace

TEST(PasteOptions, EachKindOffersItsOwnOptions) {
  struct Case {
    const char* name;
    ClipRecord clip;
    std::vector<std::string> titles;
    std::vector<std::pair<std::string, std::string>> pastes;
  };
  const std::vector<Case> cases = {
      {"words", clip(ClipKind::text, "hello big world"), kAllText,
       {{"As copied", "<normal>"}, {"Plain text", "<plain>"}, {"UPPERCASE", "HELLO BIG WORLD"},
        {"snake_case", "hello_big_world"}, {"camelCase", "helloBigWorld"}}},
      {"code and json are texts", clip(ClipKind::json, "{\"a\": 1}"), {}, {{"UPPERCASE", "{\"A\": 1}"}}},
      // The identifier cases find no words: the later chips move up.
      {"no words", clip(ClipKind::code, "!!!"),
       {"As copied", "Plain text", "UPPERCASE", "lowercase", "Title Case", "Trim whitespace", "Join into one line"},
       {}},
      {"image without text", clip(ClipKind::image, "", ""), {"Image"}, {{"Image", "<normal>"}}},
      {"image with words and a code", clip(ClipKind::image, "", "one line of words\nQR: https://qr.example/p"),
       {"Image", "Text in image", "QR link"},
       {{"Text in image", "one line of words"}, {"QR link", "https://qr.example/p"}}},
      {"QR inside a line of text", clip(ClipKind::image, "", "scan the QR: here please\nthanks"),
       {"Image", "Text in image", "QR link"},
       {{"Text in image", "scan the QR: here please\nthanks"}, {"QR link", "here please"}}},
      // A code found with no payload pastes nothing: no chip for it.
      {"only the QR marker", clip(ClipKind::image, "", "QR: "), {"Image", "Text in image"},
       {{"Text in image", "QR: "}}},
      {"cleaned link", clip(ClipKind::url, "https://shop.example.com/item?id=4", {}, "https://shop.example.com/item?id=4&utm_source=x"),
       {"Link", "Markdown", "Original"},
       {{"Markdown", "[shop.example.com](https://shop.example.com/item?id=4)"},
        {"Original", "https://shop.example.com/item?id=4&utm_source=x"}}},
      {"link without a host", clip(ClipKind::url, "mailto:someone"), {"Link", "Markdown"},
       {{"Markdown", "[mailto:someone](mailto:someone)"}}},
      {"file", clip(ClipKind::file, "/tmp/a.txt"), {}, {}},
      {"colour", clip(ClipKind::color, "#ff0000"), {}, {}},
  };
  for (const auto& c : cases) {
    const auto options = PasteOptions::of(c.clip);
    if (!c.titles.empty() || c.clip.kind == ClipKind::file || c.clip.kind == ClipKind::color)
      EXPECT_EQ(titles(options), c.titles) << c.name;
    for (const auto& [title, text] : c.pastes) EXPECT_EQ(pasted(options, title), text) << c.name << ": " << title;
  }
}

TEST(PasteOptions, TheRowShowsForImagesAndCleanedLinksAndOtherwiseOnRequest) {
  struct Case {
    ClipRecord clip;
    bool off, on;
  };
  const std::vector<Case> cases = {
      {clip(ClipKind::text, "words"), false, true},
      {clip(ClipKind::richText, "words"), false, true},
      {clip(ClipKind::image, ""), true, true},
      {clip(ClipKind::url, "https://a.example"), false, true},
      {clip(ClipKind::url, "https://a.example", {}, "https://a.example?utm=1"), true, true},
      {clip(ClipKind::file, "/tmp/a"), false, false},
      {clip(ClipKind::color, "#fff"), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasteOptions::rowShows(c.clip, false), c.off) << rawValue(c.clip.kind);
    EXPECT_EQ(PasteOptions::rowShows(c.clip, true), c.on) << rawValue(c.clip.kind);
  }
}

TEST(PasteOptions, TheChoiceIsFoundByTitleAndCountsOnlyWhileTheRowShows) {
  const auto words = PasteOptions::of(clip(ClipKind::text, "hello big world"));
  const auto fewer = PasteOptions::of(clip(ClipKind::text, "!!!"));
  // kebab-case moved from the eighth place to nowhere; Trim whitespace up.
  EXPECT_EQ(PasteOptions::chosenMode(words, "kebab-case", true), PasteMode::text("hello-big-world"));
  EXPECT_EQ(PasteOptions::chosenMode(fewer, "kebab-case", true), PasteMode::normal());
  EXPECT_EQ(PasteOptions::chosenMode(fewer, "Trim whitespace", true), PasteMode::text("!!!"));
  EXPECT_EQ(PasteOptions::chosenMode(words, "UPPERCASE", false), PasteMode::normal());
  EXPECT_EQ(PasteOptions::chosenMode({}, "UPPERCASE", true), PasteMode::normal());
}

TEST(PasteOptions, LongAndOddTextsGiveClearOptions) {
  // Eight mebibytes of words over lines, and text that is not UTF-8.
  std::string big;
  while (big.size() < (std::size_t(8) << 20)) big += "Some words here\n";
  const auto options = PasteOptions::of(clip(ClipKind::text, big));
  EXPECT_EQ(titles(options), kAllText);
  EXPECT_EQ(pasted(options, "UPPERCASE").size(), big.size());

  const auto odd = PasteOptions::of(clip(ClipKind::text, std::string("caf\xC3 \xFF") + "x"));
  ASSERT_GE(odd.size(), 2u);
  EXPECT_EQ(odd[0].title, "As copied");
}
