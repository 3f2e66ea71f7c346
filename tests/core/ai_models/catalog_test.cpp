// Model entries, their decoding, the recommendation and manifests.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale>
#include <string>
#include <vector>

#include "core/ai/LocalModel.h"
#include "core/ai/ModelCatalog.h"

using namespace vd;
using json = nlohmann::json;

namespace {

const std::string digest(64, 'a');

json entry() {
  return json{{"id", "tiny"},        {"label", "Tiny"},  {"detail", "A tiny model."},
              {"file", "tiny.gguf"}, {"url", "https://models.test/tiny.gguf"},
              {"bytes", 1000},       {"sha256", digest}, {"license", "MIT"},
              {"ramGB", 0.5},        {"minRAMGB", 4}};
}

LocalModel model(std::string id, int minRAMGB) {
  return LocalModel{id, id, "", id + ".gguf", "https://models.test/" + id, 1, digest, "MIT", 1, minRAMGB};
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vd-catalog-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path write(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_;
};

}  // namespace

TEST(LocalModel, DecodesTenKeysAndRefusesEveryUnsafeOrMistypedEntry) {
  const auto decoded = LocalModel::decode(entry());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, (LocalModel{"tiny", "Tiny", "A tiny model.", "tiny.gguf", "https://models.test/tiny.gguf",
                                  1000, digest, "MIT", 0.5, 4}));

  json extra = entry();
  extra["quantization"] = "Q4";
  EXPECT_TRUE(LocalModel::decode(extra)) << "an unknown key is ignored";
  json integerRAM = entry();
  integerRAM["ramGB"] = 2;
  EXPECT_TRUE(LocalModel::decode(integerRAM)) << "a whole number is a double too";

  struct Case {
    const char* what;
    const char* key;
    json value;  // null: the key is removed
  };
  const std::vector<Case> refused = {
      {"no sha256", "sha256", nullptr},
      {"no minRAMGB", "minRAMGB", nullptr},
      {"id ..", "id", ".."},
      {"id .", "id", "."},
      {"id a/b", "id", "a/b"},
      {"empty id", "id", ""},
      {"id with NUL", "id", std::string("a\0b", 3)},
      {"id with a newline", "id", "a\nb"},
      {"id of 201 bytes", "id", std::string(201, 'x')},
      {"file ../x", "file", "../x"},
      {"file x.part", "file", "x.part"},
      {"file named like the marker", "file", "x.gguf.verified"},
      {"file named like the tag", "file", "CACHEDIR.TAG"},
      {"upper-case digest", "sha256", std::string(64, 'A')},
      {"63 digits", "sha256", std::string(63, 'a')},
      {"65 digits", "sha256", std::string(65, 'a')},
      {"not hex", "sha256", std::string(63, 'a') + "g"},
      {"bytes 0", "bytes", 0},
      {"bytes negative", "bytes", -5},
      {"bytes a double", "bytes", 1.5},
      {"bytes past int64", "bytes", 18446744073709551615ull},
      {"bytes as text", "bytes", "1000"},
      {"label a number", "label", 3},
      {"minRAMGB a double", "minRAMGB", 4.5},
      {"minRAMGB past int", "minRAMGB", 4294967296ll},
  };
  for (const auto& c : refused) {
    json value = entry();
    if (c.value.is_null()) value.erase(c.key);
    else value[c.key] = c.value;
    EXPECT_FALSE(LocalModel::decode(value)) << c.what;
  }
  EXPECT_TRUE(LocalModel::decode(json{{"id", std::string(200, 'x')}, {"label", ""}, {"detail", ""},
                                      {"file", "f"}, {"url", ""}, {"bytes", 1}, {"sha256", digest},
                                      {"license", ""}, {"ramGB", 0}, {"minRAMGB", 0}}))
      << "200 bytes is still a name";
  EXPECT_FALSE(LocalModel::decode(json::array()));
}

TEST(LocalModel, SizeTextIsDecimalGigabytesWithAPointInEveryLocale) {
  // A decimal comma in the C++ locale, and in the C locale where one is installed.
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
  const bool cComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  for (const auto& c : std::vector<Case>{{999'999'999, "1 GB"},
                                         {12'345'678'901, "12.3 GB"},
                                         {1'000'000, "0.001 GB"},
                                         {1'282'439'264, "1.28 GB"},
                                         {2'497'281'120, "2.5 GB"},
                                         {1, "1e-09 GB"}}) {
    LocalModel m = model("m", 0);
    m.bytes = c.bytes;
    EXPECT_EQ(m.sizeText(), c.text) << c.bytes << (cComma ? " (C locale de_DE)" : "");
  }
  EXPECT_EQ(ModelCatalog::small().sizeText(), "1.28 GB");
  EXPECT_EQ(ModelCatalog::standard().sizeText(), "2.5 GB");
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(before);
}

TEST(ModelCatalog, RecommendsTheLargestModelTheMemoryMeets) {
  LocalModel smallModel = ModelCatalog::small();
  LocalModel standardModel = ModelCatalog::standard();
  smallModel.sha256 = standardModel.sha256 = digest;
  const std::vector<LocalModel> builtIns{smallModel, standardModel};
  const std::uint64_t gib = 1ull << 30;
  struct Case {
    const char* what;
    std::uint64_t ram;
    std::vector<LocalModel> list;
    std::optional<std::string> id;
  };
  const std::vector<Case> cases = {
      {"8 GiB", 8 * gib, builtIns, smallModel.id},
      {"16 GiB", 16 * gib, builtIns, standardModel.id},
      {"15.99 GiB", 16 * gib - 10'000'000, builtIns, smallModel.id},
      {"64 GiB", 64 * gib, builtIns, standardModel.id},
      {"none met: the first", 2 * gib, {model("big", 32), model("bigger", 64)}, "big"},
      {"a tie: the earlier", 32 * gib, {model("a", 8), model("b", 16), model("c", 16)}, "b"},
      {"list order does not matter", 32 * gib, {model("b", 16), model("a", 8)}, "b"},
      {"empty", 32 * gib, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto picked = ModelCatalog::recommended(c.ram, c.list);
    EXPECT_EQ(picked ? std::optional<std::string>(picked->id) : std::nullopt, c.id) << c.what;
  }
}

TEST(ModelCatalog, BuiltInsCarryTheirTableAndAreOfferedOnlyWithAddressAndDigest) {
  EXPECT_EQ(ModelCatalog::small().id, "qwen3-1.7b-q4km");
  EXPECT_EQ(ModelCatalog::small().file, "Qwen3-1.7B-Q4_K_M.gguf");
  EXPECT_EQ(ModelCatalog::small().bytes, 1'282'439'264);
  EXPECT_EQ(ModelCatalog::standard().id, "qwen3-4b-instruct-2507-q4km");
  EXPECT_EQ(ModelCatalog::standard().detail, "Qwen3 4B Instruct. For Macs with 16 GB or more. Best of the two.");
  EXPECT_EQ(ModelCatalog::standard().minRAMGB, 16);
  for (const auto& m : ModelCatalog::all()) {
    EXPECT_EQ(m.url.rfind("https://", 0), 0u) << m.id;
    EXPECT_TRUE(m.isSound()) << m.id;
  }
  const bool smallSet = ModelNames::isDigest(ModelCatalog::small().sha256) &&
                        ModelCatalog::small().url.rfind("https://", 0) == 0;
  const auto offered = ModelCatalog::all();
  EXPECT_EQ(!offered.empty() && offered.front().id == ModelCatalog::small().id, smallSet);
}

TEST_F(TempDir, ManifestLoadsWholeOrNotAtAll) {
  json two = json{{"models", json::array({entry(), entry()})}};
  two["models"][1]["id"] = "other";
  const auto loaded = ModelCatalog::load(write("two.json", two.dump()));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 2u);
  EXPECT_EQ((*loaded)[1].id, "other");
  const auto none = ModelCatalog::load(write("empty.json", R"({"models": []})"));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  json oneBad = two;
  oneBad["models"][1]["file"] = "../../history.db";
  json repeated = json{{"models", json::array({entry(), entry()})}};
  json noSha = json{{"models", json::array({entry()})}};
  noSha["models"][0].erase("sha256");
  const std::string padded = R"({"models": [], "pad": ")" + std::string(1 << 20, 'x') + "\"}";
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  const std::string deepInside = R"({"models": [], "x": )" + std::string(100, '[') + std::string(100, ']') + "}";
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> refused = {
      {"one bad entry", oneBad.dump()},
      {"a repeated id", repeated.dump()},
      {"an entry without sha256", noSha.dump()},
      {"no models key", R"({"list": []})"},
      {"models not an array", R"({"models": {}})"},
      {"an array at the top", "[]"},
      {"not JSON", "models"},
      {"cut short", two.dump().substr(0, 100)},
      {"empty file", ""},
      {"over 1 MiB", padded},
      {"nested 100,000 deep", deep},
      {"nested deep inside", deepInside},
  };
  for (const auto& c : refused) EXPECT_FALSE(ModelCatalog::load(write("bad.json", c.text))) << c.what;
  EXPECT_FALSE(ModelCatalog::load(dir_ / "missing.json"));
  EXPECT_FALSE(ModelCatalog::load(dir_)) << "a folder";
  // Brackets inside strings are text, not nesting.
  json bracketed = json{{"models", json::array({entry()})}};
  bracketed["models"][0]["detail"] = std::string(100, '[') + "\\\"" + std::string(50, '{');
  EXPECT_TRUE(ModelCatalog::load(write("strings.json", bracketed.dump())));
}

TEST_F(TempDir, TheOfferedListIsTheManifestsWhenItLoadsElseTheBuiltIns) {
  json one = json{{"models", json::array({entry()})}};
  const auto fromManifest = ModelCatalog::offered(write("models.json", one.dump()));
  ASSERT_EQ(fromManifest.size(), 1u);
  EXPECT_EQ(fromManifest[0], *LocalModel::decode(entry()));
  EXPECT_TRUE(ModelCatalog::offered(write("none.json", R"({"models": []})")).empty());
  for (const auto& manifest : {dir_ / "missing.json", write("bad.json", "models"), dir_}) {
    EXPECT_EQ(ModelCatalog::offered(manifest), ModelCatalog::all()) << manifest;
  }
}
