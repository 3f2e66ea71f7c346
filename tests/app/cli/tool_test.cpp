// The command-line tool against the server in-process: what people see,
// and the exit statuses scripts rely on.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "CliRig.h"

namespace vd::test {
namespace {

const std::string kTool = std::string(VD_BINARY_DIR) + "/tools/vandrel-cli";

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the tool with the rig's socket; `input` goes to its standard input.
ToolRun tool(CliRig& rig, const std::string& args, const std::string& input = "") {
  const auto in = rig.dir / "in", out = rig.dir / "out", err = rig.dir / "err";
  std::ofstream(in, std::ios::binary) << input;
  const std::string cmd = kTool + " --socket " + quoted(rig.socket().string()) + " " + args + " <" +
                          quoted(in.string()) + " >" + quoted(out.string()) + " 2>" + quoted(err.string());
  ToolRun r;
  const int status = whileServing([&] { return std::system(cmd.c_str()); });
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

TEST(CliTool, EveryCommandForPeople) {
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  const std::string text = "Grüße 😀";

  ToolRun r = tool(rig, "add " + quoted(text));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  r = tool(rig, "add -", "from\nstdin\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2\n");

  r = tool(rig, "list");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "ID  KIND       AGE   PREVIEW\n"
            " 2  text       now   from stdin \n"
            " 1  text       now   " + text + "\n");
  r = tool(rig, "list -n 1 --kind link");
  EXPECT_EQ(r.out, "ID  KIND       AGE   PREVIEW\n");

  r = tool(rig, "get 1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, text) << "exactly the text, nothing added";
  r = tool(rig, "get 2");
  EXPECT_EQ(r.out, "from\nstdin\n");

  r = tool(rig, "copy 1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(rig.pasteboard.string("public.utf8-plain-text"), text);
  EXPECT_EQ(rig.db->count(), 2);

  r = tool(rig, "open");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(rig.opened, 1);

  r = tool(rig, "status");
  EXPECT_EQ(r.out, "2 clips, saving on\n");
  rig.settings.setPausedUntil(std::optional<Date>(rig.clock.now() + 60));
  EXPECT_EQ(tool(rig, "status").out, "2 clips, paused\n");

  r = tool(rig, "--json get 1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json({{"text", text}}));
}

TEST(CliTool, ExitStatuses) {
  CliRig rig;
  ASSERT_TRUE(rig.server->start());
  struct Case {
    std::string args;
    int status;
    std::string err;  // the first line of standard error, when it matters
  };
  const std::vector<Case> cases = {
      {"get 99", 1, "No such clip."},
      {"add ''", 1, "Nothing to add."},
      {"", 2, ""},
      {"frobnicate", 2, "vandrel-cli: unknown command frobnicate"},
      {"get", 2, "vandrel-cli: get needs one clip id"},
      {"get twelve", 2, "vandrel-cli: a clip id is a whole number"},
      {"list -n many", 2, "vandrel-cli: -n needs a whole number"},
      {"status extra", 2, "vandrel-cli: status takes no arguments"},
  };
  for (const Case& c : cases) {
    const ToolRun r = tool(rig, c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    if (!c.err.empty()) EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << c.args;
  }

  rig.settings.setCliEnabled(false);
  ToolRun r = tool(rig, "status");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "The command-line tool is off. Turn it on in Vandrel > Settings > Privacy.\n");
  r = tool(rig, "--json status");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(nlohmann::json::parse(r.out)["error"],
            "The command-line tool is off. Turn it on in Vandrel > Settings > Privacy.");

  rig.server->stop();
  r = tool(rig, "status");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "Vandrel is not running (no socket at " + rig.socket().string() + ").\n");
}

TEST(CliTool, FindsTheSocketInTheDataFolder) {
  CliRig rig;
  const auto home = rig.dir / "data";
  std::filesystem::create_directories(home / "Vandrel");
  CLIServer server(home / "Vandrel" / "cli.sock", [](std::string_view) { return std::string("{\"clips\":0,\"ok\":true,\"paused\":false}\n"); }, {});
  ASSERT_TRUE(server.start());
  const std::string cmd = "XDG_DATA_HOME=" + quoted(home.string()) + " " + kTool + " status >" +
                          quoted((rig.dir / "out").string());
  const int status = whileServing([&] { return std::system(cmd.c_str()); });
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(slurp(rig.dir / "out"), "0 clips, saving on\n");
}

}  // namespace
}  // namespace vd::test
