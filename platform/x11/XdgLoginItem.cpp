#include "platform/x11/XdgLoginItem.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "core/util/AtomicFile.h"
#include "core/util/Log.h"

namespace vd {

namespace fs = std::filesystem;

namespace {

using Group = std::map<std::string, std::string>;

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// The keys of an entry's [Desktop Entry] group, or nothing when the file is
// missing, too large, binary, or has no such group. Localised keys are left
// out: none of the keys read here has a translation.
std::optional<Group> readEntry(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(XdgLoginItem::kMaxEntrySize + 1, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<std::size_t>(in.gcount()));
  if (data.size() > XdgLoginItem::kMaxEntrySize) return std::nullopt;
  if (data.find('\0') != std::string::npos) return std::nullopt;

  Group keys;
  bool found = false, inside = false;
  std::size_t at = 0;
  while (at <= data.size()) {
    std::size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    const std::string line = trim(std::string_view(data).substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[') {
      inside = line == "[Desktop Entry]";
      found = found || inside;
      continue;
    }
    if (!inside) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(std::string_view(line).substr(0, eq));
    if (key.find('[') != std::string::npos) continue;
    keys.emplace(key, trim(std::string_view(line).substr(eq + 1)));
  }
  if (!found) return std::nullopt;
  return keys;
}

bool runnable(const fs::path& program) {
  std::error_code ec;
  return fs::is_regular_file(program, ec) && ::access(program.c_str(), X_OK) == 0;
}

// A bare name is looked up on $PATH, as the session starting the entry does.
bool programExists(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return program[0] == '/' && runnable(program);
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    if (!dir.empty() && runnable(fs::path(std::string(dir)) / program)) return true;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace

XdgLoginItem::Places XdgLoginItem::fromEnvironment() {
  Places p;
  const char* home = std::getenv("XDG_CONFIG_HOME");
  // Relative values are to be ignored, says the base-directory rule.
  if (home && home[0] == '/') {
    p.configHome = home;
  } else {
    const char* h = std::getenv("HOME");
    if (!h || h[0] != '/') {
      const passwd* pw = ::getpwuid(::getuid());
      h = pw ? pw->pw_dir : nullptr;
    }
    if (h && h[0] == '/') p.configHome = fs::path(h) / ".config";
  }
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string_view rest = dirs && *dirs ? dirs : "/etc/xdg";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty() && dir[0] == '/') p.configDirs.emplace_back(std::string(dir));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  std::error_code ec;
  p.program = fs::read_symlink("/proc/self/exe", ec);
  return p;
}

XdgLoginItem::XdgLoginItem(Places places, LogLine log, std::shared_ptr<FileSystem> fs)
    : places_(std::move(places)), log_(std::move(log)), fs_(std::move(fs)) {
  if (!log_) log_ = [](std::string_view line) { logInfo(line); };
}

fs::path XdgLoginItem::userEntry() const {
  if (places_.configHome.empty()) return {};
  return places_.configHome / "autostart" / kFileName;
}

fs::path XdgLoginItem::systemEntry() const {
  for (const fs::path& dir : places_.configDirs) {
    std::error_code ec;
    const fs::path entry = dir / "autostart" / kFileName;
    if (fs::exists(entry, ec)) return entry;
  }
  return {};
}

std::string XdgLoginItem::execValue(const fs::path& program) {
  // Quoted as one argument, then escaped as a string value: a backslash in
  // the path becomes four in the file.
  std::string arg = "\"";
  for (char c : program.string()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') arg += '\\';
    if (c == '%') arg += '%';
    arg += c;
  }
  arg += '"';
  std::string value;
  for (char c : arg) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

std::string XdgLoginItem::execProgram(std::string_view exec) {
  std::string s;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] != '\\' || i + 1 == exec.size()) {
      s += exec[i];
      continue;
    }
    switch (exec[++i]) {
      case 's': s += ' '; break;
      case 'n': s += '\n'; break;
      case 't': s += '\t'; break;
      case 'r': s += '\r'; break;
      case '\\': s += '\\'; break;
      default: s += '\\'; s += exec[i];
    }
  }
  std::string arg;
  std::size_t i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  if (s[i] == '"') {
    bool closed = false;
    for (++i; i < s.size(); ++i) {
      if (s[i] == '"') {
        closed = true;
        break;
      }
      if (s[i] == '\\') {
        if (++i == s.size()) return {};
      }
      arg += s[i];
    }
    if (!closed) return {};
  } else {
    for (; i < s.size() && s[i] != ' ' && s[i] != '\t'; ++i) arg += s[i];
  }
  std::string out;
  for (std::size_t j = 0; j < arg.size(); ++j) {
    out += arg[j];
    if (arg[j] == '%' && j + 1 < arg.size() && arg[j + 1] == '%') ++j;
  }
  return out;
}

std::string XdgLoginItem::entryText(const fs::path& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vandrel\n"
         "Comment=Keeps what you copy in an encrypted history and pastes it back\n"
         "Exec=" + execValue(program) + "\n"
         "Icon=com.vandrel.app\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

void XdgLoginItem::fail(const std::string& reason) { log_("launch at login failed: " + reason); }

bool XdgLoginItem::write(const std::string& text) {
  const fs::path entry = userEntry();
  if (entry.empty()) {
    fail("no home folder to keep the autostart entry in");
    return false;
  }
  std::error_code ec;
  fs::create_directories(entry.parent_path(), ec);
  if (ec) {
    fail("cannot create " + entry.parent_path().string() + ": " + ec.message());
    return false;
  }
  ec = AtomicFile::write(*fs_, entry, Bytes(text.begin(), text.end()), 0600);
  if (ec) {
    fail("cannot write " + entry.string() + ": " + ec.message());
    return false;
  }
  return true;
}

void XdgLoginItem::sweepLeftovers() {
  const fs::path entry = userEntry();
  if (entry.empty()) return;
  // The prefix the atomic write gives its temporary file.
  const std::string prefix = "." + std::string(kFileName) + ".tmp-";
  std::error_code ec;
  for (fs::directory_iterator it(entry.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0) fs_->remove(it->path());
  }
}

LoginItem::State XdgLoginItem::set(bool on) {
  sweepLeftovers();
  if (on) {
    if (places_.program.empty() || !places_.program.is_absolute())
      fail("the running program's location is unknown");
    else
      write(entryText(places_.program));
  } else if (!systemEntry().empty()) {
    // Deleting ours would let the system's entry start us again.
    write("[Desktop Entry]\nType=Application\nName=Vandrel\nExec=" + execValue(places_.program) +
          "\nHidden=true\n");
  } else if (const fs::path entry = userEntry(); !entry.empty()) {
    std::error_code ec = fs_->remove(entry);
    if (ec && ec != std::errc::no_such_file_or_directory)
      fail("cannot remove " + entry.string() + ": " + ec.message());
  }
  return state();
}

LoginItem::State XdgLoginItem::state() {
  fs::path file = userEntry();
  std::error_code ec;
  if (file.empty() || !fs::exists(fs::symlink_status(file, ec))) file = systemEntry();
  if (file.empty()) return State::off;
  const std::optional<Group> keys = readEntry(file);
  if (!keys) return State::off;
  auto value = [&](const char* key) {
    auto it = keys->find(key);
    return it == keys->end() ? std::string() : it->second;
  };
  if (value("Hidden") == "true") return State::off;
  if (value("X-GNOME-Autostart-enabled") == "false") return State::off;
  return programExists(execProgram(value("Exec"))) ? State::on : State::off;
}

}  // namespace vd
