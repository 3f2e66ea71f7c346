#pragma once
// How the model server was started, as the stand-in writes it down: the
// coordinator's command line over the installed file, and of the starter's
// environment only PATH, HOME and TMPDIR beside the server's own key.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vd::test {

// `starterHas` answers whether the starting process had a variable.
inline void expectServerLaunch(const nlohmann::json& launch, const std::string& modelFile,
                               const std::function<bool(const char*)>& starterHas) {
  const std::vector<std::string> args = launch["args"];
  ASSERT_EQ(args.size(), 13u);
  const std::vector<std::string> expected = {"--host", "127.0.0.1", "--port", args[3], "-m", modelFile,
                                             "--ctx-size", "6144", "--parallel", "1", "--reasoning", "off",
                                             "--no-webui"};
  EXPECT_EQ(args, expected);
  std::set<std::string> names;
  for (const std::string& pair : launch["environment"]) {
    names.insert(pair.substr(0, pair.find('=')));
    if (pair.starts_with("LLAMA_API_KEY=")) EXPECT_TRUE(std::regex_match(pair.substr(14), std::regex("[0-9a-f]{48}")));
  }
  std::set<std::string> allowed = {"LLAMA_API_KEY"};
  for (const char* n : {"PATH", "HOME", "TMPDIR"})
    if (starterHas(n)) allowed.insert(n);
  EXPECT_EQ(names, allowed);
}

}  // namespace vd::test
