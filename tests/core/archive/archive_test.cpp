// The archive over the real encrypted history and blob folder: round
// trips, the file on disk, damaged and hostile files, and a history that
// fails while it is read.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/Base64.h"
#include "core/archive/StoreArchiveHistory.h"
#include "support/FaultyFileSystem.h"
#include "support/MemoryArchiveHistory.h"
#include "support/TempDir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::MemoryArchiveHistory;
using test::TempDir;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void spit(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

mode_t modeOf(const fs::path& p) {
  struct stat st{};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

const Bytes kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 1, 2, 3};
const std::string kAccessKey = "AK" + std::string("IA") + "Q7ZL2M4XN8R5T3VW";

// A history on disk: the encrypted database and its blob folder.
struct Disk {
  TempDir dir;
  ClipStore store{(dir / "history.db").string(), Bytes(32, 5), ClipStore::Tokenizer::trigram};
  BlobStore blobs{dir / "blobs", Bytes(32, 5)};
  StoreArchiveHistory history{store, blobs, [](const Bytes& b) -> std::optional<Bytes> {
                                if (b.size() < 8 || b[1] != 'P') return std::nullopt;
                                return Bytes{'j', 'p', 'g'};
                              }};

  std::int64_t put(ClipRecord c) { return store.insert(c, false); }
  std::vector<ClipRecord> all() { return store.search("", {}, 100000); }
};

ClipRecord clip(ClipKind kind, std::string text, Date created) {
  ClipRecord c;
  c.kind = kind;
  c.text = std::move(text);
  c.created = created;
  return c;
}

std::int64_t importFile(ArchiveHistory& h, const fs::path& p, std::optional<std::string> passphrase = std::nullopt,
                        Archive::ImportRules rules = {}) {
  auto in = ArchiveInput::file(p);
  return Archive::importFrom(*in, passphrase, h, rules);
}

std::int64_t importBytes(ArchiveHistory& h, const std::string& bytes,
                         std::optional<std::string> passphrase = std::nullopt, Archive::ImportRules rules = {}) {
  auto in = ArchiveInput::bytes(bytes);
  return Archive::importFrom(*in, passphrase, h, rules);
}

void exportFile(ArchiveHistory& h, const fs::path& p, std::optional<std::string> passphrase = std::nullopt,
                int pageSize = Archive::defaultPageSize, std::shared_ptr<FileSystem> fsys = FileSystem::posix()) {
  Archive::ExportOptions o;
  o.passphrase = std::move(passphrase);
  o.now = 1'800'000'000.5;
  o.pageSize = pageSize;
  o.fs = std::move(fsys);
  Archive::exportTo(h, p, o);
}

// Fills a history with one clip of every kind, an image with its PNG,
// tags, a note, an original link and a secret; returns the clips that an
// archive must carry.
std::vector<ClipRecord> fillEveryKind(Disk& d) {
  for (ClipKind k : allClipKinds) {
    ClipRecord c = clip(k, std::string("clip of kind ") + std::string(displayName(k)), 1'700'000'000 + rawValue(k));
    c.sourceApp = "org.example.app";
    c.sourceName = "Example";
    c.note = "note " + std::to_string(rawValue(k));
    c.meta = "meta";
    c.ocr = k == ClipKind::image ? "recognised" : "";
    c.pinned = k == ClipKind::code;
    if (k == ClipKind::image) c.blobHash = "img:" + d.blobs.save(kPng);
    if (k == ClipKind::url) c.original = "https://example.org/?utm_source=x";
    const auto id = d.put(c);
    d.store.addTag(id, "tag b");
    d.store.addTag(id, "tag a");
  }
  ClipRecord secret = clip(ClipKind::text, "hidden words", 1'700'000'100);
  secret.secret = true;
  d.put(secret);
  d.store.save(Snippet{0, ";sig", "Signature", "Best,\nme"});
  std::vector<ClipRecord> kept;
  for (ClipRecord& c : d.all())
    if (!c.secret) kept.push_back(c);
  return kept;
}

// What survives the archive of a clip: everything but ids, titles,
// thumbnails, rich-text payloads and expiry.
json comparable(const ClipRecord& c) {
  return {{"kind", rawValue(c.kind)}, {"created", c.created}, {"app", c.sourceApp.value_or("-")},
          {"name", c.sourceName.value_or("-")}, {"text", c.text}, {"pinned", c.pinned}, {"tags", c.tags},
          {"note", c.note}, {"original", c.original.value_or("-")}, {"meta", c.meta}, {"ocr", c.ocr},
          {"image", c.kind == ClipKind::image && c.blobHash.has_value()}};
}

TEST(Archive, RoundTripsEveryKindPlainAndSealed) {
  for (const std::optional<std::string> passphrase : {std::optional<std::string>(), std::optional<std::string>("a long passphrase")}) {
    Disk from;
    const auto expected = fillEveryKind(from);
    ASSERT_EQ(expected.size(), 8u);
    const fs::path file = from.dir / "backup";
    exportFile(from.history, file, passphrase);
    EXPECT_EQ(modeOf(file), 0600u);
    const std::string bytes = slurp(file);
    EXPECT_EQ(bytes.rfind("VDARCH1", 0) == 0, passphrase.has_value());
    if (!passphrase) {
      const json j = json::parse(bytes);
      EXPECT_EQ(j["format"], "vandrel-archive-1");
      EXPECT_EQ(j["exported"], 1'800'000'000.5);
      EXPECT_EQ(j["items"].size(), 8u) << "the secret is left out";
      EXPECT_EQ(j["snippets"], json::parse(R"([{"trigger":";sig","title":"Signature","body":"Best,\nme"}])"));
    } else {
      EXPECT_EQ(bytes.find("clip of kind"), std::string::npos);
    }

    Disk to;
    EXPECT_EQ(importFile(to.history, file, passphrase), 8);
    const auto got = to.all();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(comparable(got[i]), comparable(expected[i])) << i;
    const auto image = std::find_if(got.begin(), got.end(), [](auto& c) { return c.kind == ClipKind::image; });
    ASSERT_NE(image, got.end());
    EXPECT_EQ(to.blobs.load(*BlobStore::nameInReference(*image->blobHash)), kPng);
    EXPECT_EQ(image->thumbnail, (Bytes{'j', 'p', 'g'})) << "rebuilt from the image";
    EXPECT_EQ(to.store.snippets().size(), 1u);

    // A second import merges into the clips it made.
    EXPECT_EQ(importFile(to.history, file, passphrase), 8);
    EXPECT_EQ(to.store.count(), 8);
  }
}

TEST(Archive, AnImageWithoutItsFileIsExportedWithoutIt) {
  Disk d;
  ClipRecord c = clip(ClipKind::image, "Image 1x1", 1);
  c.blobHash = "img:" + std::string(64, 'a');
  d.put(c);
  exportFile(d.history, d.dir / "a.json");
  const json j = json::parse(slurp(d.dir / "a.json"));
  ASSERT_EQ(j["items"].size(), 1u);
  EXPECT_FALSE(j["items"][0].contains("imageBase64"));
  EXPECT_EQ(j["items"][0]["text"], "Image 1x1");
}

TEST(Archive, ExportReadsEveryPage) {
  Disk d;
  for (int i = 0; i < 1050; ++i) d.put(clip(ClipKind::text, "clip " + std::to_string(i), 1'000 + i / 3));
  exportFile(d.history, d.dir / "all.json", std::nullopt, 100);
  const json j = json::parse(slurp(d.dir / "all.json"));
  ASSERT_EQ(j["items"].size(), 1050u);
  std::set<std::string> texts;
  for (const json& item : j["items"]) texts.insert(item["text"].get<std::string>());
  EXPECT_EQ(texts.size(), 1050u) << "no clip twice, none left out, also among equal times";
  EXPECT_EQ(j["items"][0]["text"], "clip 1049");
}

TEST(Archive, AFailingReadFailsTheExportAndKeepsTheEarlierFile) {
  MemoryArchiveHistory h;
  for (int i = 0; i < 350; ++i) h.insert(clip(ClipKind::text, "c" + std::to_string(i), i));
  TempDir dir;
  spit(dir / "backup", "earlier");
  h.failPage = 3;
  try {
    exportFile(h, dir / "backup", std::nullopt, 100);
    FAIL() << "exported";
  } catch (const ArchiveError& e) {
    EXPECT_EQ(e.kind(), ArchiveError::Kind::history);
    EXPECT_EQ(e.sentence(), "disk I/O error");
  }
  EXPECT_EQ(slurp(dir / "backup"), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

TEST(Archive, AnExportKilledMidwayLeavesTheEarlierFileWhole) {
  TempDir dir;
  spit(dir / "backup", "earlier");
  const pid_t child = ::fork();
  if (child == 0) {
    MemoryArchiveHistory h;
    for (int i = 0; i < 5000; ++i) h.insert(clip(ClipKind::text, std::string(1000, 'x') + std::to_string(i), i));
    h.onPage = [](int page) {
      if (page == 30) ::kill(::getpid(), SIGKILL);
    };
    Archive::ExportOptions o;
    o.pageSize = 100;
    Archive::exportTo(h, dir / "backup", o);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(slurp(dir / "backup"), "earlier");
}

TEST(Archive, FileFaults) {
  MemoryArchiveHistory h;
  h.insert(clip(ClipKind::text, std::string(3 << 20, 'x'), 1));
  TempDir dir;
  // A folder as the destination.
  fs::create_directory(dir / "folder");
  EXPECT_THROW(exportFile(h, dir / "folder"), ArchiveError);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  // A full disk, at each step of the write.
  spit(dir / "backup", "earlier");
  for (auto step : {test::FaultyFileSystem::Step::createTemp, test::FaultyFileSystem::Step::write,
                    test::FaultyFileSystem::Step::sync, test::FaultyFileSystem::Step::rename}) {
    auto faulty = std::make_shared<test::FaultyFileSystem>();
    faulty->failAt(step, ENOSPC);
    try {
      exportFile(h, dir / "backup", "pass", Archive::defaultPageSize, faulty);
      ADD_FAILURE() << "exported";
    } catch (const ArchiveError& e) {
      EXPECT_EQ(e.kind(), ArchiveError::Kind::file);
      EXPECT_EQ(e.sentence(), std::error_code(ENOSPC, std::generic_category()).message());
    }
    EXPECT_EQ(slurp(dir / "backup"), "earlier");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2) << "the folder and the earlier file";
  // Imports of what is no file.
  EXPECT_THROW(importFile(h, dir / "missing"), ArchiveError);
  EXPECT_THROW(importFile(h, dir / "folder"), ArchiveError);
}

TEST(Archive, AnEmptyPassphraseIsRefused) {
  MemoryArchiveHistory h;
  TempDir dir;
  try {
    exportFile(h, dir / "x", std::string());
    FAIL();
  } catch (const ArchiveError& e) {
    EXPECT_EQ(e.sentence(), "Choose a passphrase to encrypt the archive.");
  }
  EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST(Archive, SealedTamperCases) {
  MemoryArchiveHistory from;
  from.insert(clip(ClipKind::text, "a clip", 5));
  TempDir dir;
  exportFile(from, dir / "sealed", "right");
  const std::string good = slurp(dir / "sealed");
  ASSERT_GE(good.size(), 51u);

  auto code = [](const std::string& bytes, std::optional<std::string> pass) {
    MemoryArchiveHistory to;
    try {
      importBytes(to, bytes, pass);
    } catch (const ArchiveError& e) {
      EXPECT_TRUE(to.clips.empty());
      return e.code();
    }
    return 0;
  };
  EXPECT_EQ(code(good, "right"), 0);
  EXPECT_EQ(code(good, std::nullopt), 2);
  EXPECT_EQ(code(good.substr(0, 10), std::nullopt), 2) << "whatever its length";
  EXPECT_EQ(code(good, "wrong"), 3);
  EXPECT_EQ(code(good.substr(0, 30), "right"), 3);
  EXPECT_EQ(code(good.substr(0, 10), "right"), 3);
  EXPECT_EQ(code(good.substr(0, 22), "right"), 3);
  EXPECT_EQ(code(good.substr(0, good.size() - 1), "right"), 3);
  for (std::size_t at = 7; at < good.size(); ++at) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x01);
    EXPECT_EQ(code(bad, "right"), 3) << "byte " << at;
  }
  EXPECT_EQ(ArchiveError::wrongPassphrase().sentence(), "Wrong passphrase, or the file is damaged.");
  EXPECT_EQ(ArchiveError::needsPassphrase().sentence(), "This archive needs its passphrase.");
}

std::string archiveOf(const json& items, const json& snippets = json::array()) {
  return json({{"format", "vandrel-archive-1"}, {"exported", 1.5}, {"items", items}, {"snippets", snippets}}).dump();
}

json item(std::string text) {
  return {{"kind", 0}, {"created", 100.25}, {"text", std::move(text)}, {"pinned", false},
          {"tags", json::array()}, {"note", ""}, {"meta", ""}, {"ocr", ""}};
}

TEST(Archive, ImportScreensTextsAgain) {
  const std::string bytes = archiveOf({item("482913"), item(kAccessKey), item("plain")});
  MemoryArchiveHistory on;
  Archive::ImportRules rules;
  rules.now = 2000;
  EXPECT_EQ(importBytes(on, bytes, std::nullopt, rules), 1);
  ASSERT_EQ(on.clips.size(), 1u);
  EXPECT_EQ(on.clips[0].text, "plain");

  MemoryArchiveHistory off;
  rules.dontSaveSecrets = false;
  rules.secretHours = 12;
  EXPECT_EQ(importBytes(off, bytes, std::nullopt, rules), 2);
  ASSERT_EQ(off.clips.size(), 2u);
  const ClipRecord& key = off.clips[1];
  EXPECT_EQ(key.text, kAccessKey);
  EXPECT_TRUE(key.secret);
  EXPECT_EQ(key.meta, "AWS access key");
  EXPECT_EQ(key.expires, 2000 + 12 * 3600.0);
  for (const ClipRecord& c : off.clips) EXPECT_NE(c.text, "482913") << "a code never reaches the history";
}

TEST(Archive, ImportKindsAndOptionalFields) {
  json odd = item("odd kinds");
  json items = json::array();
  for (json kind : {json(9), json(-1), json(2), json(18446744073709551615ull), json(3.0)}) {
    json i = item("kind " + kind.dump());
    i["kind"] = kind;
    items.push_back(i);
  }
  json withNulls = item("nulls");
  withNulls["app"] = nullptr;
  withNulls["imageBase64"] = nullptr;
  withNulls["extra"] = {{"deep", {1, 2, {{"x", "y"}}}}};
  items.push_back(withNulls);
  MemoryArchiveHistory h;
  EXPECT_EQ(importBytes(h, archiveOf(items), "ignored for a plain file"), 6);
  std::map<std::string, ClipKind> kinds;
  for (const ClipRecord& c : h.clips) kinds[c.text] = c.kind;
  EXPECT_EQ(kinds["kind 9"], ClipKind::text);
  EXPECT_EQ(kinds["kind -1"], ClipKind::text);
  EXPECT_EQ(kinds["kind 2"], ClipKind::image) << "an image clip without its image stays one";
  EXPECT_EQ(kinds["kind 18446744073709551615"], ClipKind::text);
  EXPECT_EQ(kinds["kind 3.0"], ClipKind::file);
}

TEST(Archive, SnippetsWhoseTriggerIsTakenAreSkipped) {
  MemoryArchiveHistory h;
  h.snips.push_back({1, ";a", "Mine", "kept"});
  const std::string bytes = archiveOf(json::array(), {{{"trigger", ";a"}, {"title", "T"}, {"body", "theirs"}},
                                                      {{"trigger", ";b"}, {"title", "T"}, {"body", "new"}}});
  EXPECT_EQ(importBytes(h, bytes), 0);
  ASSERT_EQ(h.snips.size(), 2u);
  EXPECT_EQ(h.snips[0].body, "kept");
  EXPECT_EQ(h.snips[1].body, "new");
}

// An input of any size made up as it is read: the head, `fill` repeated
// `count` times, the tail.
class Synthetic final : public ArchiveInput {
 public:
  Synthetic(std::string head, char fill, std::uint64_t count, std::string tail)
      : head_(std::move(head)), fill_(fill), count_(count), tail_(std::move(tail)) {}
  std::uint64_t size() override { return head_.size() + count_ + tail_.size(); }
  std::size_t readAt(std::uint64_t at, void* out, std::size_t n) override {
    char* o = static_cast<char*>(out);
    std::size_t k = 0;
    for (; k < n && at + k < size(); ++k) {
      const std::uint64_t i = at + k;
      o[k] = i < head_.size() ? head_[i] : i < head_.size() + count_ ? fill_ : tail_[i - head_.size() - count_];
    }
    reads += k;
    return k;
  }
  std::uint64_t reads = 0;

 private:
  std::string head_;
  char fill_;
  std::uint64_t count_;
  std::string tail_;
};

TEST(Archive, BadInputStoresNothing) {
  json noNote = item("x");
  noNote.erase("note");
  json badTags = item("x");
  badTags["tags"] = {1};
  json badImage = item("x");
  badImage["imageBase64"] = "not base64!";
  json spacedImage = item("x");
  spacedImage["imageBase64"] = "iVBO Rw==";
  json badCreated = item("x");
  badCreated["created"] = "yesterday";
  json badPinned = item("x");
  badPinned["pinned"] = 1;
  json halfKind = item("x");
  halfKind["kind"] = 1.5;
  const std::string good = archiveOf({item("first"), item("second")});

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"a PNG", std::string(kPng.begin(), kPng.end())},
      {"a JSON array", "[1,2,3]"},
      {"another JSON object", R"({"hello":"world"})"},
      {"no snippets", R"({"format":"x","exported":1,"items":[]})"},
      {"items not an array", R"({"format":"x","exported":1,"items":{},"snippets":[]})"},
      {"an item without its note", archiveOf({item("first"), noNote})},
      {"tags not texts", archiveOf({item("first"), badTags})},
      {"invalid Base64", archiveOf({item("first"), badImage})},
      {"Base64 with a blank", archiveOf({item("first"), spacedImage})},
      {"created not a number", archiveOf({item("first"), badCreated})},
      {"created too large", "{\"format\":\"x\",\"exported\":1,\"snippets\":[],\"items\":[" +
                                item("first").dump() + ",{\"kind\":0,\"created\":1e400,\"text\":\"\","
                                "\"pinned\":false,\"tags\":[],\"note\":\"\",\"meta\":\"\",\"ocr\":\"\"}]}"},
      {"pinned not a Boolean", archiveOf({item("first"), badPinned})},
      {"a kind with a fraction", archiveOf({item("first"), halfKind})},
      {"not UTF-8", archiveOf({item("first")}).replace(archiveOf({item("first")}).find("first"), 5, "fi\xffst")},
      {"a lone surrogate", archiveOf({item("first")}).replace(archiveOf({item("first")}).find("first"), 5,
                                                             "\\ud800")},
      {"a duplicate key", R"({"format":"x","exported":1,"items":[],"items":[],"snippets":[]})"},
      {"a duplicate item key", "{\"format\":\"x\",\"exported\":1,\"snippets\":[],\"items\":[" +
                                   item("a").dump().insert(1, "\"text\":\"b\",") + "]}"},
      {"trailing bytes", good + "x"},
      {"nested 100,000 deep",
       "{\"format\":\"x\",\"exported\":1,\"snippets\":[],\"items\":[],\"x\":" + std::string(100000, '[') +
           std::string(100000, ']') + "}"},
      {"a number of 100,000 digits", "{\"format\":\"x\",\"exported\":1" + std::string(100000, '1') + "}"},
  };
  for (const auto& [name, bytes] : cases) {
    MemoryArchiveHistory h;
    try {
      importBytes(h, bytes);
      ADD_FAILURE() << name << ": imported";
    } catch (const ArchiveError& e) {
      EXPECT_EQ(e.sentence(), "This file is not a Vandrel archive.") << name;
    }
    EXPECT_TRUE(h.clips.empty()) << name;
    EXPECT_TRUE(h.blobs.empty()) << name;
  }
}

TEST(Archive, AFieldOfGigabytesIsRefusedWithoutReadingItAll) {
  const std::string head =
      "{\"format\":\"x\",\"exported\":1,\"snippets\":[],\"items\":[{\"kind\":2,\"created\":1,\"text\":\"\","
      "\"pinned\":false,\"tags\":[],\"note\":\"\",\"meta\":\"\",\"ocr\":\"\",\"imageBase64\":\"";
  Synthetic huge(head, 'A', std::uint64_t(2) << 30, "\"}]}");
  MemoryArchiveHistory h;
  try {
    Archive::importFrom(huge, std::nullopt, h, {});
    FAIL() << "imported";
  } catch (const ArchiveError& e) {
    EXPECT_EQ(e.kind(), ArchiveError::Kind::notAnArchive);
    EXPECT_EQ(e.detail(), "a text field is too large");
  }
  EXPECT_LT(huge.reads, std::uint64_t(80) << 20);
  EXPECT_TRUE(h.clips.empty());
}

TEST(Archive, Base64) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(Base64::encode(bytesOf(plain)), text);
    EXPECT_EQ(Base64::decode(text), bytesOf(plain)) << text;
  }
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "=Zm9"})
    EXPECT_FALSE(Base64::decode(bad)) << bad;
}

}  // namespace
}  // namespace vd
