#include "platform/x11/X11Pasteboard.h"

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QClipboard>
#include <QSocketNotifier>
#include <QTimer>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "core/text/UnicodeText.h"
#include "platform/x11/XcbReply.h"

namespace vd {
namespace {

constexpr std::string_view kPlainText = "public.utf8-plain-text";
constexpr std::string_view kFileURL = "public.file-url";
constexpr std::string_view kColor = "com.apple.cocoa.pasteboard.color";
constexpr std::string_view kConcealed = "org.nspasteboard.ConcealedType";
constexpr const char* kPasswordHint = "x-kde-passwordManagerHint";
constexpr std::string_view kTransient = "org.nspasteboard.TransientType";
// A file manager's copy: "copy" or "cut", then one URI a line.
constexpr std::string_view kCopiedFiles = "x-special/gnome-copied-files";
// Targets every owner answers that say nothing about the content.
constexpr std::array<std::string_view, 8> kMetaTargets = {
    "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY",
    "_QT_SELECTION"};
// Properties our requests take turns with.
constexpr std::uint32_t kProperties = 32;
// More targets than any real owner offers; the rest is ignored.
constexpr std::size_t kMaxTargets = 1024;

struct Mapping {
  std::string_view type;
  std::vector<std::string> targets;  // best first
};

const std::vector<Mapping>& mappings() {
  static const std::vector<Mapping> table = {
      {kPlainText, {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"}},
      {"public.rtf", {"text/rtf", "application/rtf", "text/richtext"}},
      {"public.html", {"text/html"}},
      {"public.png", {"image/png"}},
      {"public.tiff", {"image/tiff"}},
      {"public.jpeg", {"image/jpeg"}},
      {"com.compuserve.gif", {"image/gif"}},
      {kFileURL, {"text/uri-list", std::string(kCopiedFiles)}},
      {kColor, {"application/x-color"}},
  };
  return table;
}

QClipboard* qtClipboard() { return QGuiApplication::clipboard(); }

// Our own reads of our content, which must not count as another client's
// request. Main thread only, like the pasteboard.
int ownReads = 0;
struct OwnRead {
  OwnRead() { ++ownReads; }
  ~OwnRead() { --ownReads; }
};

// Our written content as Qt serves it: counts the requests for content
// (the markers aside) that other clients make, so a paste knows when the
// pasting program has fetched the data.
class ServedMimeData final : public QMimeData {
 public:
  std::int64_t requests() const { return requests_; }

 protected:
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    if (ownReads == 0 && format != QLatin1String("com.vandrel.own") &&
        format != QLatin1String("org.nspasteboard.TransientType") && format != QLatin1String(kPasswordHint))
      ++requests_;
    return QMimeData::retrieveData(format, type);
  }

 private:
  mutable std::int64_t requests_ = 0;
};

std::string latin1ToUtf8(const Bytes& data) {
  std::string out;
  out.reserve(data.size());
  for (std::uint8_t b : data) UnicodeText::appendUtf8(out, char32_t(b));
  return out;
}

std::string asUtf8(const Bytes& data) {
  return UnicodeText::repaired(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// File URLs in a file manager's form as a URI list: the verb line goes.
Bytes uriListOfCopiedFiles(const Bytes& data) {
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const std::size_t end = text.find('\n');
  std::string_view verb = text.substr(0, end);
  while (!verb.empty() && (verb.back() == '\r' || verb.back() == ' ')) verb.remove_suffix(1);
  if (verb == "copy" || verb == "cut") text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  std::string out;
  while (!text.empty()) {
    const std::size_t cut = text.find('\n');
    std::string_view line = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.remove_suffix(1);
    if (line.empty()) continue;
    out.append(line);
    out += "\r\n";
  }
  return Bytes(out.begin(), out.end());
}

struct NotifyMatch {
  std::uint32_t window, selection, target, property;
};
struct PropertyMatch {
  std::uint32_t window, property;
};

bool isSelectionNotify(void* raw, const void* arg) {
  auto* e = static_cast<xcb_generic_event_t*>(raw);
  if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
  auto* ev = reinterpret_cast<xcb_selection_notify_event_t*>(e);
  auto* m = static_cast<const NotifyMatch*>(arg);
  // The property tells our requests apart: an owner that answers a request
  // we gave up on names that request's property. A refusal names none and
  // cannot be told apart; taken for this request's, it costs a read, never
  // gives another owner's data.
  return ev->requestor == m->window && ev->selection == m->selection && ev->target == m->target &&
         (ev->property == m->property || ev->property == XCB_ATOM_NONE);
}

bool isNewValue(void* raw, const void* arg) {
  auto* e = static_cast<xcb_generic_event_t*>(raw);
  if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  auto* ev = reinterpret_cast<xcb_property_notify_event_t*>(e);
  auto* m = static_cast<const PropertyMatch*>(arg);
  return ev->window == m->window && ev->atom == m->property && ev->state == XCB_PROPERTY_NEW_VALUE;
}

}  // namespace

std::vector<std::string> X11Pasteboard::targetsFor(std::string_view type) {
  for (const Mapping& m : mappings())
    if (m.type == type) return m.targets;
  return {std::string(type)};
}

std::string X11Pasteboard::typeFor(std::string_view target) {
  for (const Mapping& m : mappings())
    for (const std::string& t : m.targets)
      if (t == target) return std::string(m.type);
  return std::string(target);
}

X11Pasteboard::X11Pasteboard(const std::string& display) {
  conn_ = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (xcb_connection_has_error(conn_)) return;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_xfixes_id);
  if (!ext || !ext->present) return;
  xfixesEvent_ = ext->first_event;
  xcbReply(xcb_xfixes_query_version_reply(conn_, xcb_xfixes_query_version(conn_, 5, 0), nullptr));

  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
  if (!screen) return;
  const std::uint32_t window = xcb_generate_id(conn_);
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  clipboard_ = atom("CLIPBOARD");
  incr_ = atom("INCR");
  targets_ = atom("TARGETS");
  xcb_xfixes_select_selection_input(conn_, window, clipboard_,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  xcb_flush(conn_);
  window_ = window;
  if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    if (xcb_connection_t* qt = x11->connection()) {
      qtIdBase_ = xcb_get_setup(qt)->resource_id_base;
      qtIdMask_ = xcb_get_setup(qt)->resource_id_mask;
    }
  }
}

X11Pasteboard::~X11Pasteboard() {
  notifier_.reset();
  if (conn_) xcb_disconnect(conn_);
}

bool X11Pasteboard::setChangeHandler(std::function<void()> handler) {
  changeHandler_ = std::move(handler);
  if (!window_) return false;
  if (!changeHandler_) {
    notifier_.reset();
    return true;
  }
  if (!notifier_) {
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conn_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { pump(); });

  }
  return true;
}

void X11Pasteboard::tellChange() {
  // Later, from the event loop: the change may have been seen in the middle
  // of a read, whose caller must not be entered again.
  if (!changeHandler_ || tellPending_ || !notifier_) return;
  tellPending_ = true;
  QTimer::singleShot(0, notifier_.get(), [this] {
    tellPending_ = false;
    if (changeHandler_) changeHandler_();
  });
}

void X11Pasteboard::drainQueued() {
  if (!window_) return;
  while (xcb_generic_event_t* e = xcb_poll_for_queued_event(conn_)) {
    handle(e);
    std::free(e);
  }
}

std::uint32_t X11Pasteboard::atom(const std::string& name) {
  if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
  auto r = xcbReply(xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, uint16_t(name.size()), name.data()), nullptr));
  if (!r) return XCB_ATOM_NONE;
  atoms_[name] = r->atom;
  names_[r->atom] = name;
  return r->atom;
}

std::string X11Pasteboard::atomName(std::uint32_t a) {
  if (auto it = names_.find(a); it != names_.end()) return it->second;
  auto r = xcbReply(xcb_get_atom_name_reply(conn_, xcb_get_atom_name(conn_, a), nullptr));
  if (!r) return {};
  std::string name(xcb_get_atom_name_name(r.get()), size_t(xcb_get_atom_name_name_length(r.get())));
  names_[a] = name;
  return name;
}

void X11Pasteboard::handle(void* raw) {
  auto* e = static_cast<xcb_generic_event_t*>(raw);
  if (xfixesEvent_ && (e->response_type & 0x7f) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
    auto* ev = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e);
    if (ev->selection == clipboard_) {
      ++count_;
      if (ev->owner != ourOwner_) ourOwner_ = 0;
      tellChange();
    }
  }
  // Everything else is a late answer to a read that gave up; dropped.
}

void X11Pasteboard::pump() {
  if (!window_) return;
  while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
    handle(e);
    std::free(e);
  }
}

std::int64_t X11Pasteboard::changeCount() {
  pump();
  return count_;
}

void* X11Pasteboard::waitFor(int ms, bool (*match)(void*, const void*), const void* arg, std::int64_t at) {
  using Steady = std::chrono::steady_clock;
  const auto deadline = Steady::now() + std::chrono::milliseconds(ms);
  for (;;) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
      if (match(e, arg)) return e;
      handle(e);
      std::free(e);
      if (count_ != at) return nullptr;
    }
    if (xcb_connection_has_error(conn_)) return nullptr;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (left <= 0) return nullptr;
    pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
    ::poll(&fd, 1, int(left));
  }
}

std::uint32_t X11Pasteboard::currentOwner() {
  auto r = xcbReply(xcb_get_selection_owner_reply(conn_, xcb_get_selection_owner(conn_, clipboard_), nullptr));
  return r ? r->owner : XCB_NONE;
}

bool X11Pasteboard::ownedByUs() {
  if (!qtClipboard() || !qtClipboard()->ownsClipboard()) return false;
  if (ourOwner_ != 0) return true;
  // Written through Qt by other code of this process: the owner is then a
  // window of Qt's connection, whose ids all share its resource base.
  if (!qtIdMask_) return false;
  const std::uint32_t owner = currentOwner();
  return owner != XCB_NONE && (owner & ~qtIdMask_) == qtIdBase_;
}

std::optional<Bytes> X11Pasteboard::convert(std::uint32_t target, std::size_t limit) {
  failure_ = Failure::none;
  if (!window_) {
    failure_ = Failure::timedOut;
    return std::nullopt;
  }
  pump();
  if (unresponsiveAt_ == count_) {
    failure_ = Failure::timedOut;
    return std::nullopt;
  }
  const std::int64_t start = count_;
  // A fresh property per request, so that a late answer to a request that
  // gave up cannot pass for the answer to this one; only an answer that
  // comes a few dozen requests late could meet its property again.
  const std::uint32_t property = atom("VD_SELECTION_" + std::to_string(propertySerial_++ % kProperties));
  xcb_delete_property(conn_, window_, property);
  xcb_convert_selection(conn_, window_, clipboard_, target, property, XCB_CURRENT_TIME);
  xcb_flush(conn_);

  const NotifyMatch want{window_, clipboard_, target, property};
  auto* e = static_cast<xcb_generic_event_t*>(waitFor(kAnswerMs, isSelectionNotify, &want, start));
  if (count_ != start) {
    std::free(e);
    failure_ = Failure::changed;
    return std::nullopt;
  }
  if (!e) {
    unresponsiveAt_ = count_;
    failure_ = Failure::timedOut;
    return std::nullopt;
  }
  const std::uint32_t answered = reinterpret_cast<xcb_selection_notify_event_t*>(e)->property;
  std::free(e);
  if (answered == XCB_ATOM_NONE) {
    failure_ = Failure::absent;
    return std::nullopt;
  }

  auto head = xcbReply(xcb_get_property_reply(
      conn_, xcb_get_property(conn_, 0, window_, answered, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
  if (!head || head->type == XCB_ATOM_NONE) {
    failure_ = Failure::absent;
    return std::nullopt;
  }

  if (head->type != incr_) {
    const std::size_t total = std::size_t(xcb_get_property_value_length(head.get())) + head->bytes_after;
    if (total > limit) {
      xcb_delete_property(conn_, window_, answered);
      xcb_flush(conn_);
      failure_ = Failure::tooLarge;
      return std::nullopt;
    }
    auto full = xcbReply(xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 1, window_, answered, XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t((total + 3) / 4)),
        nullptr));
    if (!full) {
      failure_ = Failure::absent;
      return std::nullopt;
    }
    const auto* p = static_cast<const std::uint8_t*>(xcb_get_property_value(full.get()));
    Bytes out(p, p + xcb_get_property_value_length(full.get()));
    if (out.empty()) failure_ = Failure::absent;
    if (out.empty()) return std::nullopt;
    return out;
  }

  // INCR: the owner sends the data in chunks, each after we delete the
  // property; a zero-length chunk ends it.
  std::uint32_t hint = 0;
  if (xcb_get_property_value_length(head.get()) >= 4)
    std::memcpy(&hint, xcb_get_property_value(head.get()), 4);
  if (hint > limit) {
    xcb_delete_property(conn_, window_, answered);
    xcb_flush(conn_);
    failure_ = Failure::tooLarge;
    return std::nullopt;
  }
  Bytes out;
  xcb_delete_property(conn_, window_, answered);
  xcb_flush(conn_);
  const PropertyMatch chunk{window_, answered};
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTransferMs);
  for (;;) {
    void* n = std::chrono::steady_clock::now() < giveUp ? waitFor(kAnswerMs, isNewValue, &chunk, start) : nullptr;
    if (count_ != start) {
      std::free(n);
      failure_ = Failure::changed;
      return std::nullopt;
    }
    if (!n) {
      // The owner stopped sending or went away mid-transfer.
      unresponsiveAt_ = count_;
      failure_ = Failure::timedOut;
      return std::nullopt;
    }
    std::free(n);
    const std::size_t room = limit - out.size();
    auto part = xcbReply(xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 1, window_, answered, XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t(room / 4 + 1)),
        nullptr));
    if (!part) {
      failure_ = Failure::timedOut;
      return std::nullopt;
    }
    const int len = xcb_get_property_value_length(part.get());
    if (len == 0) break;
    if (std::size_t(len) > room || part->bytes_after > 0) {
      xcb_delete_property(conn_, window_, answered);
      xcb_flush(conn_);
      failure_ = Failure::tooLarge;
      return std::nullopt;
    }
    const auto* p = static_cast<const std::uint8_t*>(xcb_get_property_value(part.get()));
    out.insert(out.end(), p, p + len);
  }
  if (out.empty()) {
    failure_ = Failure::absent;
    return std::nullopt;
  }
  return out;
}

const std::vector<X11Pasteboard::Target>& X11Pasteboard::offered() {
  pump();
  if (offeredAt_ == count_) return offered_;
  offered_.clear();
  const std::int64_t at = count_;
  if (currentOwner() != XCB_NONE) {
    if (auto list = convert(targets_, kMaxTargets * 4)) {
      const std::size_t n = std::min(list->size() / 4, kMaxTargets);
      std::vector<std::uint32_t> atoms(n);
      std::memcpy(atoms.data(), list->data(), n * 4);
      // Ask for every unknown name at once, then collect the answers.
      std::vector<std::pair<std::uint32_t, xcb_get_atom_name_cookie_t>> asks;
      for (std::uint32_t a : atoms)
        if (a != XCB_ATOM_NONE && !names_.contains(a)) asks.emplace_back(a, xcb_get_atom_name(conn_, a));
      for (auto& [a, cookie] : asks) {
        auto r = xcbReply(xcb_get_atom_name_reply(conn_, cookie, nullptr));
        if (r) names_[a] = std::string(xcb_get_atom_name_name(r.get()), size_t(xcb_get_atom_name_name_length(r.get())));
      }
      std::set<std::uint32_t> seen;
      for (std::uint32_t a : atoms) {
        auto it = names_.find(a);
        if (it == names_.end() || !seen.insert(a).second) continue;
        if (std::find(kMetaTargets.begin(), kMetaTargets.end(), it->second) != kMetaTargets.end()) continue;
        offered_.push_back({a, it->second});
      }
    }
  } else {
    failure_ = Failure::absent;
  }
  offeredAt_ = at;
  return offered_;
}

std::optional<X11Pasteboard::Target> X11Pasteboard::pick(std::string_view type) {
  const std::vector<Target>& have = offered();
  for (const std::string& name : targetsFor(type))
    for (const Target& t : have)
      if (t.name == name) return t;
  return std::nullopt;
}

std::optional<Bytes> X11Pasteboard::fromQt(std::string_view type, std::size_t limit) {
  const OwnRead own;
  const QMimeData* md = qtClipboard()->mimeData(QClipboard::Clipboard);
  failure_ = Failure::absent;
  if (!md) return std::nullopt;
  QByteArray bytes;
  if (type == kPlainText && md->hasText()) {
    bytes = md->text().toUtf8();
  } else if (type == kFileURL && md->hasUrls()) {
    for (const QUrl& u : md->urls()) bytes += u.toEncoded() + "\r\n";
  } else {
    for (const std::string& name : targetsFor(type)) {
      const QString format = QString::fromStdString(name);
      if (md->hasFormat(format)) {
        bytes = md->data(format);
        break;
      }
    }
  }
  if (bytes.isEmpty()) return std::nullopt;
  if (std::size_t(bytes.size()) > limit) {
    failure_ = Failure::tooLarge;
    return std::nullopt;
  }
  failure_ = Failure::none;
  return Bytes(bytes.begin(), bytes.end());
}

std::vector<std::string> X11Pasteboard::types() {
  const DrainAtEnd drain{this};
  failure_ = Failure::none;
  pump();
  std::vector<std::string> out;
  auto add = [&out](std::string type) {
    if (std::find(out.begin(), out.end(), type) == out.end()) out.push_back(std::move(type));
  };
  if (ownedByUs()) {
    const OwnRead own;
    if (const QMimeData* md = qtClipboard()->mimeData(QClipboard::Clipboard)) {
      if (md->hasText()) add(std::string(kPlainText));
      if (md->hasUrls()) add(std::string(kFileURL));
      for (const QString& f : md->formats()) add(typeFor(f.toStdString()));
    }
    return out;
  }
  bool hint = false;
  for (const Target& t : offered()) {
    if (t.name == kPasswordHint) hint = true;
    add(typeFor(t.name));
  }
  if (hint) {
    // What Linux password managers send with a password.
    const Failure before = failure_;
    if (auto value = convert(atom(kPasswordHint), 64); value && asUtf8(*value) == "secret")
      add(std::string(kConcealed));
    failure_ = before;
  }
  return out;
}

std::optional<Bytes> X11Pasteboard::data(std::string_view type, std::size_t limit) {
  const DrainAtEnd drain{this};
  failure_ = Failure::none;
  pump();
  if (ownedByUs()) return fromQt(type, limit);
  auto target = pick(type);
  if (!target) {
    failure_ = unresponsiveAt_ == count_ ? Failure::timedOut : Failure::absent;
    return std::nullopt;
  }
  return received(*target, convert(target->atom, limit));
}

std::optional<Bytes> X11Pasteboard::received(const Target& target, std::optional<Bytes> data) {
  if (!data || target.name != kCopiedFiles) return data;
  Bytes list = uriListOfCopiedFiles(*data);
  if (list.empty()) {
    failure_ = Failure::absent;
    return std::nullopt;
  }
  return list;
}

std::optional<std::string> X11Pasteboard::string(std::string_view type, std::size_t limit) {
  const DrainAtEnd drain{this};
  failure_ = Failure::none;
  pump();
  if (ownedByUs()) {
    auto d = fromQt(type, limit);
    if (!d) return std::nullopt;
    return asUtf8(*d);
  }
  auto target = pick(type);
  if (!target) {
    failure_ = unresponsiveAt_ == count_ ? Failure::timedOut : Failure::absent;
    return std::nullopt;
  }
  auto d = received(*target, convert(target->atom, limit));
  if (!d) return std::nullopt;
  // STRING is Latin-1 by the conventions; everything else we read is UTF-8.
  return target->name == "STRING" ? latin1ToUtf8(*d) : asUtf8(*d);
}

std::vector<std::string> X11Pasteboard::fileURLs() {
  auto list = string(kFileURL);
  std::vector<std::string> out;
  if (!list) return out;
  std::string_view rest(*list);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.size() > 5 && UnicodeText::lower(line.substr(0, 5)) == "file:") out.emplace_back(line);
  }
  return out;
}

std::optional<Color> X11Pasteboard::color() {
  auto d = data(kColor, 64);
  if (!d || d->size() < 8) return std::nullopt;
  std::uint16_t c[4];
  std::memcpy(c, d->data(), sizeof c);
  return Color{c[0] / 65535.0, c[1] / 65535.0, c[2] / 65535.0, c[3] / 65535.0};
}

std::vector<Pasteboard::Item> X11Pasteboard::items() {
  Item item;
  std::size_t room = kDefaultReadLimit;
  for (const std::string& type : types()) {
    auto d = data(type, room);
    if (!d) continue;
    room -= d->size();
    item.emplace_back(type, std::move(*d));
  }
  if (item.empty()) return {};
  return {std::move(item)};
}

std::int64_t X11Pasteboard::afterOwnChange() {
  // The reply comes after the owner-change event of the request Qt made
  // before it, so once it is in, every event of ours is too.
  const std::int64_t before = count_;
  ourOwner_ = currentOwner();
  pump();
  if (count_ == before) ++count_;  // a write always counts
  offeredAt_ = -1;
  noteOwnWrite(count_);
  return count_;
}

std::int64_t X11Pasteboard::clear() {
  const DrainAtEnd drain{this};
  pump();
  const std::int64_t before = count_;
  if (qtClipboard()) qtClipboard()->clear(QClipboard::Clipboard);
  if (window_) {
    xcb_set_selection_owner(conn_, XCB_NONE, clipboard_, XCB_CURRENT_TIME);
    xcb_flush(conn_);
  }
  if (!window_) return ++count_;
  currentOwner();
  pump();
  if (count_ == before) ++count_;
  ourOwner_ = 0;
  offeredAt_ = -1;
  noteOwnWrite(count_);
  return count_;
}

std::int64_t X11Pasteboard::write(const std::vector<Item>& items, const std::vector<std::string>& fileURLs) {
  const DrainAtEnd drain{this};
  auto content = [&] {
    auto* md = new ServedMimeData;
    QList<QUrl> urls;
    for (const Item& item : items) {
      for (const auto& [type, data] : item) {
        const QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
        if (type == kPlainText) {
          if (!md->hasText()) md->setText(QString::fromUtf8(bytes));
        } else if (type == kFileURL) {
          for (const QByteArray& line : bytes.split('\n'))
            if (!line.trimmed().isEmpty()) urls.append(QUrl::fromEncoded(line.trimmed()));
        } else {
          const QString format = QString::fromStdString(targetsFor(type).front());
          if (!md->hasFormat(format)) md->setData(format, bytes);
        }
      }
    }
    for (const std::string& u : fileURLs) urls.append(QUrl(QString::fromStdString(u)));
    if (!urls.isEmpty()) {
      md->setUrls(urls);
      // File managers paste files from their own form only.
      QByteArray copied("copy");
      for (const QUrl& u : urls) copied += "\n" + u.toEncoded();
      md->setData(QLatin1String(kCopiedFiles.data(), qsizetype(kCopiedFiles.size())), copied);
    }
    // Linux clipboard managers know nothing of the transient marker; this
    // is the hint they honour for content not to be kept.
    if (md->hasFormat(QLatin1String(kTransient.data(), qsizetype(kTransient.size()))))
      md->setData(QLatin1String(kPasswordHint), "secret");
    return md;
  };
  pump();
  const std::uint32_t before = window_ ? currentOwner() : 0;
  served_ = content();
  qtClipboard()->setMimeData(served_, QClipboard::Clipboard);
  if (!window_) return ++count_;
  // Qt claims the selection with the time of the last event it handled. When
  // another client took the clipboard after that, the server ignores the
  // claim and the old content stays. Let Qt take in the owner-change events
  // it has not seen yet (nothing else runs: no input, timers or sockets),
  // then claim again; bounded.
  const auto took = [&] {
    const std::uint32_t now = currentOwner();
    return now != XCB_NONE && (now != before || before == ourOwner_);
  };
  for (int attempt = 0; attempt < kClaimAttempts && !took(); ++attempt) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers,
                                    kClaimWaitMs);
    served_ = content();
    qtClipboard()->setMimeData(served_, QClipboard::Clipboard);
  }
  return afterOwnChange();
}

std::optional<std::int64_t> X11Pasteboard::contentRequests() {
  const DrainAtEnd drain{this};
  pump();
  // Qt deletes our content once it is replaced, so it is looked at only
  // while it is still the clipboard's.
  if (!served_ || !ownedByUs() || qtClipboard()->mimeData(QClipboard::Clipboard) != served_)
    return 0;
  return static_cast<const ServedMimeData*>(served_)->requests();
}

}  // namespace vd
