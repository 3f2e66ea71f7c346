#include "platform/x11/XdgLoginItem.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;
using State = LoginItem::State;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Everything in the folder besides the entry itself: a temporary file left
// behind would show here.
std::vector<std::string> strays(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename() != XdgLoginItem::kFileName) out.push_back(e.path().filename().string());
  return out;
}

struct Rig {
  test::TempDir dir;
  fs::path program = fs::read_symlink("/proc/self/exe");
  std::vector<std::string> logged;
  std::shared_ptr<FileSystem> files = FileSystem::posix();

  fs::path home() const { return dir / "config"; }
  fs::path system() const { return dir / "xdg"; }
  fs::path entry() const { return home() / "autostart" / XdgLoginItem::kFileName; }
  fs::path systemEntry() const { return system() / "autostart" / XdgLoginItem::kFileName; }

  XdgLoginItem item() {
    return XdgLoginItem({home(), {dir / "missing", system()}, program},
                        [this](std::string_view line) { logged.emplace_back(line); }, files);
  }
};

TEST(XdgLoginItem, SwitchingOnWritesAPrivateEntryThatStartsThisProgram) {
  Rig rig;
  XdgLoginItem item = rig.item();
  EXPECT_EQ(item.state(), State::off);
  EXPECT_EQ(item.set(true), State::on);
  EXPECT_EQ(slurp(rig.entry()), XdgLoginItem::entryText(rig.program));
  struct stat st {};
  ASSERT_EQ(::stat(rig.entry().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(strays(rig.entry().parent_path()).empty());
  EXPECT_TRUE(rig.logged.empty());
  // Read back from the file, not remembered: another instance agrees.
  EXPECT_EQ(rig.item().state(), State::on);
}

TEST(XdgLoginItem, ExecQuotesThePathAndReadsBackAsIt) {
  struct Case {
    std::string path, exec;
  };
  const Case cases[] = {
      {"/usr/bin/vandrel", "\"/usr/bin/vandrel\""},
      {"/opt/my apps/vandrel", "\"/opt/my apps/vandrel\""},
      // Quoting adds one backslash, string escaping doubles both.
      {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
      {"/opt/say \"hi\"/v", "\"/opt/say \\\\\"hi\\\\\"/v\""},
      {"/opt/$HOME/`x`/v", "\"/opt/\\\\$HOME/\\\\`x\\\\`/v\""},
      {"/opt/100%/v", "\"/opt/100%%/v\""},
      {"/opt/line\nbreak/v", "\"/opt/line\\nbreak/v\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XdgLoginItem::execValue(c.path), c.exec) << c.path;
    EXPECT_EQ(XdgLoginItem::execProgram(XdgLoginItem::execValue(c.path)), c.path) << c.path;
  }
  EXPECT_EQ(XdgLoginItem::execProgram("vandrel --open-window"), "vandrel");
  EXPECT_EQ(XdgLoginItem::execProgram("\"/opt/unclosed"), "");
  EXPECT_EQ(XdgLoginItem::execProgram(""), "");
}

TEST(XdgLoginItem, SwitchingOffDeletesTheEntry) {
  Rig rig;
  XdgLoginItem item = rig.item();
  item.set(true);
  EXPECT_EQ(item.set(false), State::off);
  EXPECT_FALSE(fs::exists(rig.entry()));
  // Already off: nothing to delete, nothing to complain about.
  EXPECT_EQ(item.set(false), State::off);
  EXPECT_TRUE(rig.logged.empty());
}

TEST(XdgLoginItem, BesideASystemEntrySwitchingOffHidesIt) {
  Rig rig;
  put(rig.systemEntry(), XdgLoginItem::entryText(rig.program));
  XdgLoginItem item = rig.item();
  EXPECT_EQ(item.state(), State::on);
  EXPECT_EQ(item.set(false), State::off);
  ASSERT_TRUE(fs::exists(rig.entry()));
  EXPECT_NE(slurp(rig.entry()).find("\nHidden=true\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(rig.systemEntry()));
  EXPECT_EQ(item.set(true), State::on);
  EXPECT_TRUE(rig.logged.empty());
}

TEST(XdgLoginItem, EntriesThatWouldNotStartUsReadOff) {
  Rig rig;
  const std::string head = "[Desktop Entry]\nType=Application\nName=Vandrel\n";
  const std::string exec = "Exec=" + XdgLoginItem::execValue(rig.program) + "\n";
  const std::pair<const char*, std::string> cases[] = {
      {"enabled", head + exec},
      {"hidden", head + exec + "Hidden=true\n"},
      {"disabled", head + exec + "X-GNOME-Autostart-enabled=false\n"},
      {"missing program", head + "Exec=\"" + (rig.dir / "gone").string() + "\"\n"},
      {"no Exec", head},
      {"Exec in another group", "[Desktop Entry]\nName=V\n[Desktop Action x]\n" + exec},
  };
  for (const auto& [name, text] : cases) {
    put(rig.entry(), text);
    EXPECT_EQ(rig.item().state(), std::string(name) == "enabled" ? State::on : State::off) << name;
  }
}

TEST(XdgLoginItem, MalformedEntriesReadOffAndAreReplacedWhole) {
  Rig rig;
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 37 + 11) % 256);
  // A well-formed start does not save a file far larger than any entry.
  std::string huge = XdgLoginItem::entryText(rig.program);
  while (huge.size() < 1024 * 1024) huge += "# padding padding padding padding padding padding\n";
  const std::pair<const char*, std::string> cases[] = {
      {"no group", "Type=Application\nExec=" + XdgLoginItem::execValue(rig.program) + "\n"},
      {"other group", "[Other]\nExec=" + XdgLoginItem::execValue(rig.program) + "\n"},
      {"binary junk", junk},
      {"1 MB", huge},
  };
  for (const auto& [name, text] : cases) {
    put(rig.entry(), text);
    XdgLoginItem item = rig.item();
    EXPECT_EQ(item.state(), State::off) << name;
    EXPECT_EQ(item.set(true), State::on) << name;
    EXPECT_EQ(slurp(rig.entry()), XdgLoginItem::entryText(rig.program)) << name;
  }
  EXPECT_TRUE(rig.logged.empty());
}

TEST(XdgLoginItem, AFolderItCannotWriteIsLoggedAndReadsOff) {
  Rig rig;
  fs::create_directories(rig.entry().parent_path());
  if (::geteuid() == 0) {
    // Permissions do not stop root; the refusal is made by hand.
    auto faulty = std::make_shared<test::FaultyFileSystem>();
    faulty->failAt(test::FaultyFileSystem::Step::createTemp, EACCES);
    rig.files = faulty;
  } else {
    fs::permissions(rig.entry().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  XdgLoginItem item = rig.item();
  EXPECT_EQ(item.set(true), State::off);
  ASSERT_EQ(rig.logged.size(), 1u);
  EXPECT_EQ(rig.logged[0].rfind("launch at login failed: cannot write ", 0), 0u) << rig.logged[0];
  EXPECT_NE(rig.logged[0].find("Permission denied"), std::string::npos) << rig.logged[0];
  EXPECT_FALSE(fs::exists(rig.entry()));
}

TEST(XdgLoginItem, AWriterStoppedMidwayLeavesNoHalfEntry) {
  using Step = test::FaultyFileSystem::Step;
  for (bool before : {false, true}) {
    for (Step step : {Step::write, Step::sync, Step::rename}) {
      Rig rig;
      const std::string old = "[Desktop Entry]\nType=Application\nName=Old\nExec=\"" + rig.program.string() + "\"\n";
      if (before) put(rig.entry(), old);
      auto faulty = std::make_shared<test::FaultyFileSystem>();
      faulty->failAt(step);
      rig.files = faulty;
      XdgLoginItem item = rig.item();
      EXPECT_EQ(item.set(true), before ? State::on : State::off);
      EXPECT_EQ(rig.logged.size(), 1u);
      if (before)
        EXPECT_EQ(slurp(rig.entry()), old);
      else
        EXPECT_FALSE(fs::exists(rig.entry()));
      EXPECT_TRUE(strays(rig.entry().parent_path()).empty());
    }
  }
}

// A real writer killed at varying points of switching on and off: the entry
// is always absent or whole, what a kill leaves behind is a hidden
// temporary file that no desktop reads as an entry, and the next switch
// sweeps those away.
TEST(XdgLoginItem, AWriterKilledAtAnyPointLeavesNoHalfEntry) {
  Rig rig;
  const std::string whole = XdgLoginItem::entryText(rig.program);
  for (int round = 0; round < 24; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      XdgLoginItem item = rig.item();
      for (;;) {
        item.set(true);
        item.set(false);
      }
    }
    ::usleep(useconds_t(2000 + round * 700));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    SCOPED_TRACE("round " + std::to_string(round));
    const bool there = fs::exists(rig.entry());
    if (there) EXPECT_EQ(slurp(rig.entry()), whole);
    EXPECT_EQ(rig.item().state(), there ? State::on : State::off);
    for (const std::string& stray : strays(rig.entry().parent_path())) {
      EXPECT_EQ(stray.front(), '.') << stray;
      EXPECT_NE(stray.substr(stray.size() - 8), ".desktop") << stray;
    }
  }
  EXPECT_EQ(rig.item().set(true), State::on);
  EXPECT_EQ(slurp(rig.entry()), whole);
  EXPECT_TRUE(strays(rig.entry().parent_path()).empty());
  put(rig.entry().parent_path() / "other.desktop", "[Desktop Entry]\n");
  put(rig.entry().parent_path() / ".other.desktop.tmp-1", "");
  EXPECT_EQ(rig.item().set(false), State::off);
  std::vector<std::string> left = strays(rig.entry().parent_path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".other.desktop.tmp-1", "other.desktop"})) << "other programs' files stay";
}

TEST(XdgLoginItem, PlacesComeFromTheEnvironment) {
  test::TempDir dir;
  const char* oldHome = std::getenv("XDG_CONFIG_HOME");
  const char* oldDirs = std::getenv("XDG_CONFIG_DIRS");
  const std::string keepHome = oldHome ? oldHome : "", keepDirs = oldDirs ? oldDirs : "";
  ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", "relative:/etc/one::/etc/two", 1);
  const XdgLoginItem::Places p = XdgLoginItem::fromEnvironment();
  EXPECT_EQ(p.configHome, dir.path());
  EXPECT_EQ(p.configDirs, (std::vector<fs::path>{"/etc/one", "/etc/two"}));
  EXPECT_TRUE(p.program.is_absolute());
  EXPECT_TRUE(fs::exists(p.program));
  ::unsetenv("XDG_CONFIG_DIRS");
  EXPECT_EQ(XdgLoginItem::fromEnvironment().configDirs, (std::vector<fs::path>{"/etc/xdg"}));
  oldHome ? ::setenv("XDG_CONFIG_HOME", keepHome.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  if (oldDirs) ::setenv("XDG_CONFIG_DIRS", keepDirs.c_str(), 1);
}

}  // namespace
}  // namespace vd
