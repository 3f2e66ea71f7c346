#include "core/settings/SettingsStore.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util/AtomicFile.h"
#include "core/util/Paths.h"

namespace vd {
namespace {

using json = nlohmann::json;

// Tables and dates are objects with one tagged member, so that every kind
// survives the round trip and a table may hold any key.
constexpr const char* kTableTag = "@table";
constexpr const char* kDateTag = "@date";

// Arrays and objects nested deeper than this (the top-level object counts
// as one) make the file damaged. Reading a value recurses once per level,
// and a hostile or broken file must not overflow the stack on every start.
constexpr int kMaxDepth = 64;

json toJson(const SettingsValue& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, SettingsValue::List>) {
          json a = json::array();
          for (const auto& e : v) a.push_back(toJson(e));
          return a;
        } else if constexpr (std::is_same_v<T, SettingsValue::Table>) {
          json t = json::object();
          for (const auto& [k, e] : v) t[k] = toJson(e);
          return json{{kTableTag, std::move(t)}};
        } else if constexpr (std::is_same_v<T, SettingsDate>) {
          return json{{kDateTag, v.seconds}};
        } else {
          return json(v);
        }
      },
      value.storage());
}

std::optional<SettingsValue> fromJson(const json& j) {
  switch (j.type()) {
    case json::value_t::boolean:
      return SettingsValue(j.get<bool>());
    case json::value_t::number_integer:
      return SettingsValue(j.get<std::int64_t>());
    case json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return SettingsValue(static_cast<std::int64_t>(u));
      }
      return SettingsValue(static_cast<double>(u));
    }
    case json::value_t::number_float:
      return SettingsValue(j.get<double>());
    case json::value_t::string:
      return SettingsValue(j.get<std::string>());
    case json::value_t::array: {
      SettingsValue::List list;
      for (const auto& e : j) {
        auto v = fromJson(e);
        if (!v) return std::nullopt;
        list.push_back(std::move(*v));
      }
      return SettingsValue(std::move(list));
    }
    case json::value_t::object: {
      if (j.size() != 1) return std::nullopt;
      if (auto t = j.find(kTableTag); t != j.end() && t->is_object()) {
        SettingsValue::Table table;
        for (auto it = t->begin(); it != t->end(); ++it) {
          auto v = fromJson(it.value());
          if (!v) return std::nullopt;
          table.emplace(it.key(), std::move(*v));
        }
        return SettingsValue(std::move(table));
      }
      if (auto d = j.find(kDateTag); d != j.end() && d->is_number()) {
        return SettingsValue(SettingsDate{d->get<double>()});
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::string homeFolder(const SettingsStore::Environment& env) {
  if (auto home = env("HOME"); home && !home->empty()) return *home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return "/";
}

enum class ReadResult { absent, read, unreadable };

ReadResult readFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    return status.type() == std::filesystem::file_type::not_found ? ReadResult::absent
                                                                   : ReadResult::unreadable;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return ReadResult::unreadable;
  out = ss.str();
  return ReadResult::read;
}

}  // namespace

std::filesystem::path SettingsStore::folderFor(const Environment& env) {
  // A relative XDG_CONFIG_HOME is invalid by the base-directory rules.
  if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') {
    return std::filesystem::path(*xdg) / "vandrel";
  }
  return std::filesystem::path(homeFolder(env)) / ".config" / "vandrel";
}

std::filesystem::path SettingsStore::defaultFolder() {
  return folderFor([](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  });
}

SettingsStore::SettingsStore(std::filesystem::path folder, std::shared_ptr<FileSystem> fs)
    : folder_(std::move(folder)), fs_(std::move(fs)) {
  std::string text;
  switch (readFile(file(), text)) {
    case ReadResult::absent:
      return;
    case ReadResult::read:
      if (auto values = decode(text)) {
        values_ = std::move(*values);
        return;
      }
      break;
    case ReadResult::unreadable:
      break;
  }
  openedDamaged_ = true;
  damagedInPlace_ = true;
}

const SettingsValue* SettingsStore::get(const std::string& key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::error_code SettingsStore::set(const std::string& key, SettingsValue value) {
  values_.insert_or_assign(key, std::move(value));
  return save(key);
}

std::error_code SettingsStore::remove(const std::string& key) {
  values_.erase(key);
  return save(key);
}

bool SettingsStore::moveDamagedAside(std::error_code& ec) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const std::string stem = std::string(fileName) + ".unreadable-" + std::to_string(seconds);
  auto aside = folder_ / stem;
  for (int n = 1; fs_->exists(aside); ++n) aside = folder_ / (stem + "-" + std::to_string(n));
  ec = fs_->rename(file(), aside);
  return !ec;
}

std::error_code SettingsStore::save(const std::string& key) {
  pending_.insert(key);
  Paths::ensurePrivateFolder(folder_);

  // Start from the file as it is now, so keys this store never set stay as
  // whoever wrote them left them.
  std::map<std::string, SettingsValue> onDisk;
  std::string text;
  switch (readFile(file(), text)) {
    case ReadResult::absent:
      damagedInPlace_ = false;
      break;
    case ReadResult::read:
      if (auto values = decode(text)) {
        onDisk = std::move(*values);
        damagedInPlace_ = false;
        break;
      }
      damagedInPlace_ = true;
      break;
    case ReadResult::unreadable:
      damagedInPlace_ = true;
      break;
  }
  if (damagedInPlace_) {
    // Until the damaged file is safely aside it must not be replaced.
    std::error_code ec;
    if (!moveDamagedAside(ec)) return ec;
    damagedInPlace_ = false;
    // Nothing could be taken from it, so everything known here goes in.
    for (const auto& [k, v] : values_) pending_.insert(k);
  }

  for (const auto& k : pending_) {
    if (const auto it = values_.find(k); it != values_.end()) {
      onDisk.insert_or_assign(k, it->second);
    } else {
      onDisk.erase(k);
    }
  }
  const std::string out = encode(onDisk);
  std::error_code ec = AtomicFile::write(*fs_, file(), Bytes(out.begin(), out.end()), 0600);
  if (!ec) pending_.clear();
  return ec;
}

std::string SettingsStore::encode(const std::map<std::string, SettingsValue>& values) {
  json root = json::object();
  for (const auto& [key, value] : values) {
    // JSON has no infinities or NaN; such a number is no preference.
    if (const double* d = value.as<double>(); d && !std::isfinite(*d)) continue;
    root[key] = toJson(value);
  }
  return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<std::map<std::string, SettingsValue>> SettingsStore::decode(
    const std::string& text) {
  // The parser itself keeps its nesting on the heap; whatever lies deeper
  // than the limit is dropped as it is met, so no deep tree is ever built.
  bool tooDeep = false;
  const json::parser_callback_t depthLimit = [&tooDeep](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxDepth) {
      tooDeep = true;
      return false;
    }
    return !tooDeep;
  };
  const json root = json::parse(text, depthLimit, false);
  if (tooDeep || root.is_discarded() || !root.is_object()) return std::nullopt;
  std::map<std::string, SettingsValue> values;
  for (auto it = root.begin(); it != root.end(); ++it) {
    // A value of no known shape is dropped on its own; it reads as missing.
    if (auto v = fromJson(it.value())) values.emplace(it.key(), std::move(*v));
  }
  return values;
}

}  // namespace vd
