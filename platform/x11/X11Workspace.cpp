#include "platform/x11/X11Workspace.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QDesktopServices>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace vd {
namespace {

template <class T>
std::unique_ptr<T, decltype(&std::free)> reply(T* p) {
  return {p, &std::free};
}

std::string lowered(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The language part of the user's locale ("de" of "de_DE.UTF-8").
std::string language() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s(v);
    return s.substr(0, s.find_first_of("_.@"));
  }
  return {};
}

std::vector<std::filesystem::path> applicationDirs() {
  std::vector<std::filesystem::path> dirs;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home && *home)
    dirs.emplace_back(std::filesystem::path(home) / "applications");
  else if (const char* h = std::getenv("HOME"))
    dirs.emplace_back(std::filesystem::path(h) / ".local/share/applications");
  std::string data = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
  if (data.empty()) data = "/usr/local/share:/usr/share";
  for (std::size_t start = 0; start <= data.size();) {
    const std::size_t end = std::min(data.find(':', start), data.size());
    if (end > start) dirs.emplace_back(std::filesystem::path(data.substr(start, end - start)) / "applications");
    start = end + 1;
  }
  return dirs;
}

// A folder's modification time, which a new or removed entry changes; -1
// for a missing folder.
std::int64_t folderTime(const std::filesystem::path& dir) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(dir, ec);
  return ec ? -1 : std::int64_t(t.time_since_epoch().count());
}

}  // namespace

X11Workspace::X11Workspace(const std::string& display) {
  conn_ = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (xcb_connection_has_error(conn_)) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
  if (!screen) return;
  activeAtom_ = atom("_NET_ACTIVE_WINDOW");
  desktopAtom_ = atom("_NET_CURRENT_DESKTOP");
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(conn_, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(conn_);
  root_ = screen->root;
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conn_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
}

X11Workspace::~X11Workspace() {
  notifier_.reset();
  if (conn_) xcb_disconnect(conn_);
}

std::uint32_t X11Workspace::atom(const char* name) {
  auto r = reply(xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : 0;
}

std::optional<std::string> X11Workspace::textProperty(std::uint32_t window, std::uint32_t property) {
  auto r = reply(xcb_get_property_reply(
      conn_, xcb_get_property(conn_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
  if (!r || r->format != 8 || xcb_get_property_value_length(r.get()) <= 0) return std::nullopt;
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                     size_t(xcb_get_property_value_length(r.get())));
}

std::optional<std::uint32_t> X11Workspace::cardinal(std::uint32_t window, std::uint32_t property) {
  auto r = reply(xcb_get_property_reply(
      conn_, xcb_get_property(conn_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
  if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return std::nullopt;
  std::uint32_t v;
  std::memcpy(&v, xcb_get_property_value(r.get()), 4);
  return v;
}

void X11Workspace::loadEntries() {
  entriesLoaded_ = true;
  entriesAt_ = seconds();
  byId_.clear();
  idByClass_.clear();
  const std::string lang = language();
  const std::string localized = "Name[" + lang + "]=";
  std::error_code ec;
  folderTimes_.clear();
  for (const auto& dir : applicationDirs()) {
    folderTimes_[dir.string()] = folderTime(dir);
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      const auto& path = it->path();
      if (path.extension() != ".desktop") continue;
      Entry e;
      e.id = path.stem().string();
      if (byId_.contains(e.id)) continue;  // earlier folders win
      std::ifstream in(path);
      std::string line, plainName, localName;
      bool inEntry = false;
      for (int n = 0; n < 400 && std::getline(in, line); ++n) {
        if (!line.empty() && line[0] == '[') {
          inEntry = line == "[Desktop Entry]";
          continue;
        }
        if (!inEntry) continue;
        if (line.rfind("Name=", 0) == 0) plainName = line.substr(5);
        else if (!lang.empty() && line.rfind(localized, 0) == 0) localName = line.substr(localized.size());
        else if (line.rfind("StartupWMClass=", 0) == 0) e.wmClass = line.substr(15);
        else if (line.rfind("Icon=", 0) == 0) e.icon = line.substr(5);
      }
      e.name = localName.empty() ? plainName : localName;
      if (!e.wmClass.empty()) idByClass_.emplace(lowered(e.wmClass), e.id);
      byId_.emplace(e.id, std::move(e));
    }
    ec.clear();
  }
}

const X11Workspace::Entry* X11Workspace::entryFor(const std::string& id, const std::string& instance,
                                                  const std::string& wmClass) {
  auto find = [&]() -> const Entry* {
    if (!id.empty())
      if (auto it = byId_.find(id); it != byId_.end()) return &it->second;
    // StartupWMClass names either half of WM_CLASS, in any case, as desktop
    // shells read it: KeePassXC's entry names the instance "keepassxc" of
    // its ("keepassxc", "KeePassXC") windows.
    for (const std::string* name : {&instance, &wmClass})
      if (!name->empty())
        if (auto it = idByClass_.find(lowered(*name)); it != idByClass_.end()) return &byId_.at(it->second);
    if (wmClass.empty()) return nullptr;
    if (auto it = byId_.find(wmClass); it != byId_.end()) return &it->second;
    // Classes are often the capitalised file name ("Gimp" for gimp.desktop).
    if (auto it = byId_.find(lowered(wmClass)); it != byId_.end()) return &it->second;
    return nullptr;
  };
  if (!entriesLoaded_) loadEntries();
  const Entry* e = find();
  // Applications installed since the last look are found after a while.
  if (!e && seconds() - entriesAt_ > 30) {
    loadEntries();
    e = find();
  }
  return e;
}

std::optional<std::string> X11Workspace::desktopIcon(std::string_view id) {
  if (id.empty()) return std::nullopt;
  bool changed = !entriesLoaded_;
  for (const auto& dir : applicationDirs()) {
    auto it = folderTimes_.find(dir.string());
    if (it == folderTimes_.end() || it->second != folderTime(dir)) changed = true;
  }
  if (changed) loadEntries();
  auto it = byId_.find(std::string(id));
  if (it == byId_.end() || it->second.icon.empty()) return std::nullopt;
  return it->second.icon;
}

std::optional<RunningApp> X11Workspace::frontmostApplication() {
  if (!root_ || xcb_connection_has_error(conn_)) return std::nullopt;
  const auto active = cardinal(root_, activeAtom_);
  if (!active || *active == 0) return std::nullopt;
  const std::uint32_t w = *active;

  RunningApp app;
  if (auto pid = cardinal(w, atom("_NET_WM_PID"))) app.pid = *pid;
  // QTimer: events that came in with the replies are looked at later, not
  // from inside this call.
  QTimer::singleShot(0, notifier_.get(), [this] { drain(); });
  if (app.pid == getpid()) {
    app.bundleID = std::string(ownBundleID);
    app.name = "Vandrel";
    return app;
  }
  std::string instance, wmClass;
  if (auto cls = textProperty(w, XCB_ATOM_WM_CLASS)) {
    // "instance\0class\0"
    const std::size_t cut = cls->find('\0');
    instance = cls->substr(0, cut);
    if (cut != std::string::npos) wmClass = cls->substr(cut + 1);
    if (auto end = wmClass.find('\0'); end != std::string::npos) wmClass.resize(end);
  }
  std::string id;
  if (auto gtk = textProperty(w, atom("_GTK_APPLICATION_ID"))) id = *gtk;
  else if (auto kde = textProperty(w, atom("_KDE_NET_WM_DESKTOP_FILE"))) id = *kde;
  if (id.size() > 8 && id.ends_with(".desktop")) id.resize(id.size() - 8);
  if (auto end = id.find('\0'); end != std::string::npos) id.resize(end);

  const Entry* entry = entryFor(id, instance, wmClass);
  if (entry) app.bundleID = entry->id;
  else if (!id.empty()) app.bundleID = id;
  else if (!wmClass.empty()) app.bundleID = wmClass;
  if (entry && !entry->name.empty()) app.name = entry->name;
  else if (!wmClass.empty()) app.name = wmClass;
  return app;
}

void X11Workspace::drain() {
  if (!conn_) return;
  bool activeChanged = false, desktopChanged = false;
  while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
    if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
      auto* pn = reinterpret_cast<xcb_property_notify_event_t*>(e);
      if (pn->window == root_ && pn->atom == activeAtom_) activeChanged = true;
      if (pn->window == root_ && pn->atom == desktopAtom_) desktopChanged = true;
    }
    std::free(e);
  }
  if (activeChanged && watchesActivation()) {
    auto front = frontmostApplication();
    if (!frontKnown_ || front != lastFront_) {
      lastFront_ = front;
      frontKnown_ = true;
      publishActivation(front);
    }
  } else if (activeChanged) {
    // Unwatched changes leave the last front unknown, so the next watched
    // one is told whatever it is.
    frontKnown_ = false;
  }
  if (desktopChanged) publishSpaceChange();
}

bool X11Workspace::openURL(std::string_view url) {
  const QUrl u(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::StrictMode);
  if (!u.isValid() || u.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(u);
}

}  // namespace vd
