#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "core/util/Paths.h"
#include "support/TempDir.h"

using namespace vd;

namespace {

Paths::Environment envOf(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

mode_t modeOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

}  // namespace

TEST(Paths, DataFolderFollowsTheBaseDirectoryRules) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;
  } cases[] = {
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/Vandrel"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/Vandrel"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/Vandrel"},
      // A relative value is invalid and must not put the history in the working folder.
      {{{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/u"}}, "/home/u/.local/share/Vandrel"},
  };
  for (const auto& c : cases) EXPECT_EQ(Paths::dataFolderFor(envOf(c.env)), c.expected);
}

TEST(Paths, WithoutHomeTheAccountsHomeFolderIsUsed) {
  auto p = Paths::dataFolderFor(envOf({}));
  EXPECT_TRUE(p.is_absolute()) << p;
  EXPECT_EQ(p.filename(), "Vandrel");
}

TEST(Paths, EnsurePrivateFolderCreatesParentsWithMode0700) {
  test::TempDir tmp;
  const auto folder = tmp / "a/b/Vandrel";
  Paths::ensurePrivateFolder(folder);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(tmp / "a"), 0700u);

  // An existing data folder is narrowed.
  ::chmod(folder.c_str(), 0755);
  Paths::ensurePrivateFolder(folder);
  EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(Paths, AFolderThatCannotBeCreatedIsIgnored) {
  test::TempDir tmp;
  {
    std::FILE* f = std::fopen((tmp / "file").c_str(), "w");
    std::fclose(f);
  }
  Paths::ensurePrivateFolder(tmp / "file/Vandrel");  // a file stands in the way
  EXPECT_FALSE(std::filesystem::exists(tmp / "file/Vandrel"));
}

TEST(Paths, AppSupportIsComputedOnceAndCreated) {
  // Creates the real data folder, so only inside the throwaway desktop's HOME.
  if (!std::getenv("VD_DESKTOP_INNER")) GTEST_SKIP() << "needs scripts/desktop-session.sh";
  const auto& first = Paths::appSupport();
  EXPECT_EQ(&first, &Paths::appSupport());
  EXPECT_EQ(first.filename(), "Vandrel");
  EXPECT_TRUE(std::filesystem::is_directory(first));
}
