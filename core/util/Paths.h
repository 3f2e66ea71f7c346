#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vd::Paths {

// Reads one environment variable; nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// The data folder that the given environment names: $XDG_DATA_HOME/Vandrel
// when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/Vandrel
// (HOME falling back to the password database). Pure: creates nothing.
std::filesystem::path dataFolderFor(const Environment& env);

// Creates `folder` and any missing parents with mode 0700 and narrows the
// folder itself to 0700. Best effort: failures are ignored.
void ensurePrivateFolder(const std::filesystem::path& folder);

// The application's data folder for this process, computed from the real
// environment and created on first use. Later calls return the same path
// even if the environment changed.
const std::filesystem::path& appSupport();

}  // namespace vd::Paths
