#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "core/cli/CliDispatcher.h"
#include "core/text/RelativeAge.h"
#include "support/MemoryCliModel.h"

namespace vd {
namespace {

using json = nlohmann::json;
using test::MemoryCliModel;
namespace D = CliDispatcher;

json ask(MemoryCliModel& m, const std::string& request) {
  const std::string reply = D::handle(request, m);
  EXPECT_FALSE(reply.empty());
  EXPECT_EQ(reply.back(), '\n') << reply;
  EXPECT_EQ(reply.find('\n'), reply.size() - 1) << "one line";
  return json::parse(reply);
}

std::string errorOf(MemoryCliModel& m, const std::string& request) {
  const json r = ask(m, request);
  return r.contains("error") ? r["error"].get<std::string>() : "";
}

ClipRecord clipOf(ClipKind kind, std::string text, Date created = 1'700'000'000) {
  ClipRecord c;
  c.kind = kind;
  c.text = std::move(text);
  c.created = created;
  return c;
}

// Assembled here so the source holds no literal key.
const std::string kAccessKey = "AK" + std::string("IA") + "Q7ZL2M4XN8R5T3VW";

TEST(CliDispatcher, RefusesEverythingWhileSwitchedOff) {
  MemoryCliModel m;
  m.on = false;
  for (const char* request : {"", "{\"cmd\":\"status\"}\n", "garbage", "{\"cmd\":\"add\",\"text\":\"x\"}\n"})
    EXPECT_EQ(errorOf(m, request), D::switchedOff) << request;
  EXPECT_TRUE(m.clips.empty());
}

TEST(CliDispatcher, BadRequests) {
  MemoryCliModel m;
  const std::vector<std::pair<std::string, std::string_view>> cases = {
      {"", D::badRequest},
      {"\n", D::badRequest},
      {"not json\n", D::badRequest},
      {"[\"status\"]\n", D::badRequest},
      {"\"status\"\n", D::badRequest},
      {"42\n", D::badRequest},
      {"{}\n", D::badRequest},
      {"{\"cmd\":7}\n", D::badRequest},
      {"{\"cmd\":\"status\"} x\n", D::badRequest},
      {"{\"cmd\":\"status\"\n", D::badRequest},
      {"{\"cmd\":\"st\xff\"}\n", D::badRequest},
      {std::string(100'000, '[') + std::string(100'000, ']'), D::badRequest},
      {"{\"cmd\":\"Status\"}\n", D::unknownCommand},
      {"{\"cmd\":\"\"}\n", D::unknownCommand},
      {"{\"cmd\":\"delete\"}\n", D::unknownCommand},
  };
  for (const auto& [request, sentence] : cases) EXPECT_EQ(errorOf(m, request), sentence) << request.substr(0, 40);
}

TEST(CliDispatcher, StatusCountsSecretsAndOpenOpens) {
  MemoryCliModel m;
  m.put(clipOf(ClipKind::text, "a"));
  ClipRecord s = clipOf(ClipKind::text, "hidden");
  s.secret = true;
  m.put(s);
  m.isPaused = true;
  const json r = ask(m, "{\"cmd\":\"status\",\"extra\":[1,2]}\n");
  EXPECT_EQ(r, (json{{"ok", true}, {"clips", 2}, {"paused", true}}));
  EXPECT_EQ(ask(m, "  {\"cmd\":\"open\"}  \r\n"), (json{{"ok", true}}));
  EXPECT_EQ(m.opened, 1);
}

TEST(CliDispatcher, ListLimitAndKindTable) {
  struct Case {
    std::string request;
    int limit;  // what the search was asked for; -1: not asked
    std::set<ClipKind> kinds;
  };
  const std::set<ClipKind> all;
  const std::vector<Case> cases = {
      {R"({"cmd":"list"})", 10, all},
      {R"({"cmd":"list","n":3})", 3, all},
      {R"({"cmd":"list","n":3.0})", 3, all},
      {R"({"cmd":"list","n":100})", 100, all},
      {R"({"cmd":"list","n":500})", 100, all},
      {R"({"cmd":"list","n":18446744073709551615})", 100, all},
      {R"({"cmd":"list","n":1e300})", 100, all},
      {R"({"cmd":"list","n":0})", -1, all},
      {R"({"cmd":"list","n":-1})", -1, all},
      {R"({"cmd":"list","n":2.5})", 10, all},
      {R"({"cmd":"list","n":"5"})", 10, all},
      {R"({"cmd":"list","n":null})", 10, all},
      {R"({"cmd":"list","kind":"text"})", 10, {ClipKind::text, ClipKind::richText}},
      {R"({"cmd":"list","kind":"Text"})", 10, all},
      {R"({"cmd":"list","kind":"link"})", 10, {ClipKind::url}},
      {R"({"cmd":"list","kind":"url"})", 10, all},
      {R"({"cmd":"list","kind":"image"})", 10, {ClipKind::image}},
      {R"({"cmd":"list","kind":"file"})", 10, {ClipKind::file}},
      {R"({"cmd":"list","kind":"code"})", 10, {ClipKind::code}},
      {R"({"cmd":"list","kind":"json"})", 10, {ClipKind::json}},
      {R"({"cmd":"list","kind":"color"})", 10, {ClipKind::color}},
      {R"({"cmd":"list","kind":7})", 10, all},
  };
  for (const Case& c : cases) {
    MemoryCliModel m;
    const json r = ask(m, c.request + "\n");
    EXPECT_TRUE(r["items"].is_array()) << c.request;
    EXPECT_EQ(m.lastLimit, c.limit) << c.request;
    if (c.limit > 0) {
      EXPECT_EQ(m.lastKinds, c.kinds) << c.request;
    }
  }
}

TEST(CliDispatcher, ListItemsDropSecretsAndShowPreviews) {
  MemoryCliModel m;
  const Date now = m.clock;
  ClipRecord image = clipOf(ClipKind::image, "Image", now - 400);
  image.meta = "800 × 600";
  m.put(image);
  m.put(clipOf(ClipKind::text, std::string(200, 'x'), now - 7200));
  ClipRecord secret = clipOf(ClipKind::text, "hidden", now);
  secret.secret = true;
  m.put(secret);
  m.put(clipOf(ClipKind::url, "a\nb", now - 10));
  m.put(clipOf(ClipKind::richText, std::string(79, 'a') + "e\xcc\x81" + "zzz", now - 90000));

  const json r = ask(m, R"({"cmd":"list","n":5})");
  ASSERT_EQ(r["items"].size(), 4u) << "fewer than asked: the secret is dropped";
  const json& items = r["items"];
  EXPECT_EQ(items[0]["kind"], "rich text");
  EXPECT_EQ(items[0]["age"], "1d");
  EXPECT_EQ(items[0]["preview"], std::string(79, 'a') + "e\xcc\x81") << "80 characters, the accent kept";
  EXPECT_EQ(items[1], (json{{"id", 4}, {"kind", "link"}, {"age", "now"}, {"preview", "a b"}}));
  EXPECT_EQ(items[2]["preview"], std::string(80, 'x'));
  EXPECT_EQ(items[2]["age"], "2h");
  EXPECT_EQ(items[3]["preview"], "image 800 × 600");
  EXPECT_EQ(items[3]["kind"], "image");
  EXPECT_EQ(items[3]["age"], "6m");
  for (const json& item : items) EXPECT_NE(item["id"], 3);
}

TEST(CliDispatcher, ListWithAFailingSearchIsEmpty) {
  MemoryCliModel m;
  m.put(clipOf(ClipKind::text, "a"));
  m.failSearch = true;
  EXPECT_EQ(ask(m, R"({"cmd":"list","q":"a"})"), (json{{"items", json::array()}}));
}

TEST(CliDispatcher, GetAndCopyIds) {
  MemoryCliModel m;
  for (int i = 1; i <= 11; ++i) m.put(clipOf(ClipKind::text, "clip " + std::to_string(i)));
  m.put(clipOf(ClipKind::text, "twelve"));  // id 12
  ClipRecord secret = clipOf(ClipKind::text, "hidden");
  secret.secret = true;
  const auto secretID = m.put(secret);
  ClipRecord image = clipOf(ClipKind::image, "Image");
  image.blobHash = "img:x";
  const auto imageID = m.put(image);
  const auto fileID = m.put(clipOf(ClipKind::file, "file:///tmp/a"));

  struct Case {
    std::string id;
    std::string get;  // the text, or the error
    bool copies;
  };
  const std::string no(D::noSuchClip), notText(D::notText);
  const std::vector<Case> cases = {
      {"12", "twelve", true},
      {"12.9", "twelve", true},
      {"-12.9", no, false},
      {"\"12\"", no, false},
      {"1e300", no, false},
      {"-1e300", no, false},
      {"9223372036854775808", no, false},
      {"18446744073709551615", no, false},
      {"9.3e18", no, false},
      {"-1", no, false},
      {"0", no, false},
      {"true", no, false},
      {"null", no, false},
      {"[12]", no, false},
      {std::to_string(secretID), no, false},
      {std::to_string(imageID), notText, true},
      {std::to_string(fileID), notText, true},
  };
  for (const Case& c : cases) {
    const json got = ask(m, "{\"cmd\":\"get\",\"id\":" + c.id + "}\n");
    if (c.get == no || c.get == notText)
      EXPECT_EQ(got, (json{{"error", c.get}})) << c.id;
    else
      EXPECT_EQ(got, (json{{"text", c.get}})) << c.id;
    m.copied.clear();
    const json copied = ask(m, "{\"cmd\":\"copy\",\"id\":" + c.id + "}\n");
    EXPECT_EQ(copied.contains("ok"), c.copies) << c.id << " " << copied;
    EXPECT_EQ(m.copied.size(), c.copies ? 1u : 0u) << c.id;
  }
  EXPECT_EQ(errorOf(m, R"({"cmd":"get"})"), no);
  m.failLookup = true;
  EXPECT_EQ(errorOf(m, R"({"cmd":"get","id":12})"), no);
  m.failLookup = false;
  m.copyFails = true;
  EXPECT_EQ(errorOf(m, R"({"cmd":"copy","id":12})"), D::nothingToCopy);
}

TEST(CliDispatcher, AddKeepsTheCapturesPrivacyRules) {
  MemoryCliModel m;
  // Blanks are a text like any other; an empty text is not.
  json r = ask(m, R"({"cmd":"add","text":"   "})");
  ASSERT_TRUE(r.contains("id")) << r;
  EXPECT_EQ(m.clips.front().text, "   ");
  EXPECT_EQ(m.clips.front().sourceName, "Command line");
  EXPECT_FALSE(m.clips.front().expires);
  for (const char* bad : {R"({"cmd":"add","text":""})", R"({"cmd":"add"})", R"({"cmd":"add","text":5})"})
    EXPECT_EQ(errorOf(m, bad), D::nothingToAdd) << bad;

  // A one-time code stays in memory: a negative id, nothing stored.
  r = ask(m, R"({"cmd":"add","text":"482913"})");
  EXPECT_EQ(r, (json{{"id", -1}}));
  EXPECT_EQ(m.clips.size(), 1u);
  ASSERT_EQ(m.codes.size(), 1u);
  EXPECT_EQ(m.codes.front().meta, "One-time code");

  // A key is not stored while secrets are not saved...
  EXPECT_EQ(errorOf(m, R"({"cmd":"add","text":")" + kAccessKey + "\"}"), D::secretNotSaved);
  EXPECT_EQ(m.clips.size(), 1u);
  EXPECT_EQ(m.notSaved, std::vector<std::string>{"AWS access key"});

  // ...and is stored as a secret, with its expiry, when they are.
  m.noSecrets = false;
  r = ask(m, R"({"cmd":"add","text":")" + kAccessKey + "\"}");
  ASSERT_TRUE(r.contains("id")) << r;
  const ClipRecord& stored = m.clips.front();
  EXPECT_TRUE(stored.secret);
  EXPECT_EQ(stored.meta, "AWS access key");
  ASSERT_TRUE(stored.expires);
  EXPECT_DOUBLE_EQ(*stored.expires, m.clock + 24 * 3600.0);
  // Never shown again through the socket.
  EXPECT_EQ(errorOf(m, "{\"cmd\":\"get\",\"id\":" + std::to_string(stored.id) + "}"), D::noSuchClip);

  m.failInsert = true;
  EXPECT_EQ(errorOf(m, R"({"cmd":"add","text":"hello"})"), D::couldNotSave);
}

TEST(CliDispatcher, AddKeepsTextExactly) {
  MemoryCliModel m;
  const std::string text = "Grüße 😀\nline two\ttab";
  const json r = ask(m, json({{"cmd", "add"}, {"text", text}}).dump() + "\n");
  const json back = ask(m, json({{"cmd", "get"}, {"id", r["id"]}}).dump() + "\n");
  EXPECT_EQ(back["text"], text);
}

TEST(CliDispatcher, AnswerIsOneLine) {
  EXPECT_EQ(D::answer({{"text", "a\nb"}}), "{\"text\":\"a\\nb\"}\n");
  // A damaged stored text still gets an answer.
  EXPECT_EQ(D::answer({{"text", std::string("a\xff")}}).back(), '\n');
}

TEST(RelativeAge, Boundaries) {
  const Date now = 1'000'000;
  const std::vector<std::pair<double, std::string>> cases = {
      {-5, "now"}, {0, "now"}, {44.9, "now"}, {45, "1m"}, {59, "1m"}, {60, "1m"}, {3599, "59m"},
      {3600, "1h"}, {86399, "23h"}, {86400, "1d"}, {12 * 86400 + 5, "12d"}, {1e30, "1000000000000000d"},
  };
  for (const auto& [age, text] : cases) EXPECT_EQ(relativeAge(now - age, now), text) << age;
}

}  // namespace
}  // namespace vd
