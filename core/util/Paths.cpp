#include "core/util/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vd::Paths {
namespace {

std::optional<std::string> realEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string homeFolder(const Environment& env) {
  if (auto home = env("HOME"); home && !home->empty()) return *home;
  // getpwuid_r because another thread may be reading the password database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "/";
}

}  // namespace

std::filesystem::path dataFolderFor(const Environment& env) {
  // A relative XDG_DATA_HOME is invalid by the base-directory rules and
  // would put the history wherever the process was started.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
    return std::filesystem::path(*xdg) / "Vandrel";
  return std::filesystem::path(homeFolder(env)) / ".local" / "share" / "Vandrel";
}

void ensurePrivateFolder(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    // Existing parents keep their mode; only what we create is private.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
  ::chmod(folder.c_str(), 0700);
}

const std::filesystem::path& appSupport() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path p = dataFolderFor(realEnv);
    ensurePrivateFolder(p);
    return p;
  }();
  return folder;
}

}  // namespace vd::Paths
