#include "core/archive/ArchiveReader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/archive/ArchiveError.h"
#include "core/archive/Base64.h"
#include "core/text/UnicodeText.h"

namespace vd::ArchiveReader {
namespace {

using json = nlohmann::json;

// The bytes as the JSON reader takes them, pulled a chunk at a time. A
// small scanner beside the reader measures each string and each bare token
// as it passes, so an oversized one ends the input at once instead of
// being gathered first.
struct Stream {
  const Pull* pull;
  std::vector<char> buffer = std::vector<char>(1 << 16);
  std::size_t pos = 0;
  std::size_t len = 0;
  bool ended = false;
  enum class Mode { outside, string, escape } mode = Mode::outside;
  std::size_t run = 0;
  std::optional<std::string> refused;

  bool more() {
    if (pos < len) return true;
    if (ended) return false;
    len = (*pull)(buffer.data(), buffer.size());
    pos = 0;
    if (len == 0) ended = true;
    return len > 0;
  }

  void passed(char c) {
    switch (mode) {
      case Mode::outside:
        if (c == '"') {
          mode = Mode::string;
          run = 0;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '{' || c == '}' || c == '[' ||
                   c == ']' || c == ',' || c == ':') {
          run = 0;
        } else if (++run > maxToken) {
          refuse("a number or word is too long");
        }
        return;
      case Mode::string:
        if (c == '"') {
          mode = Mode::outside;
          run = 0;
          return;
        }
        if (c == '\\') mode = Mode::escape;
        break;
      case Mode::escape:
        mode = Mode::string;
        break;
    }
    if (++run > maxString) refuse("a text field is too large");
  }

  void refuse(std::string why) {
    refused = std::move(why);
    ended = true;
    len = pos + 1;  // the byte being passed is the last one the reader sees
  }
};

struct StreamIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  Stream* s = nullptr;

  reference operator*() const { return s->buffer[s->pos]; }
  StreamIterator& operator++() {
    s->passed(s->buffer[s->pos]);
    ++s->pos;
    return *this;
  }
  StreamIterator operator++(int) {
    StreamIterator before = *this;
    ++*this;
    return before;
  }
  bool atEnd() const { return !s || !s->more(); }
  friend bool operator==(const StreamIterator& a, const StreamIterator& b) { return a.atEnd() == b.atEnd(); }
};

// The archive's structure, checked event by event.
class Handler {
 public:
  explicit Handler(const Callbacks& callbacks) : callbacks_(callbacks) {}

  std::optional<std::string> fault;

  bool null() { return scalar(Value::null); }
  bool boolean(bool v) {
    boolValue_ = v;
    return scalar(Value::boolean);
  }
  bool number_integer(std::int64_t v) {
    intValue_ = v;
    doubleValue_ = static_cast<double>(v);
    return scalar(Value::integer);
  }
  bool number_unsigned(std::uint64_t v) {
    // A kind beyond any signed number is no kind: read as text later.
    intValue_ = v > static_cast<std::uint64_t>(INT64_MAX) ? -1 : static_cast<std::int64_t>(v);
    doubleValue_ = static_cast<double>(v);
    return scalar(Value::integer);
  }
  bool number_float(double v, const std::string&) {
    doubleValue_ = v;
    return scalar(Value::real);
  }
  bool string(std::string& v) {
    stringValue_ = std::move(v);
    return scalar(Value::string);
  }
  bool binary(json::binary_t&) { return fail("binary data"); }

  bool key(std::string& k) {
    if (frames_.empty() || !frames_.back().object) return fail("a key outside an object");
    Frame& f = frames_.back();
    if (!f.seen.insert(k).second) return fail("the key \"" + k + "\" twice in one object");
    f.key = std::move(k);
    return true;
  }

  bool start_object(std::size_t) {
    if (frames_.empty()) return push(Role::root, true);
    Frame& parent = frames_.back();
    switch (parent.role) {
      case Role::items:
        item_ = ArchiveItem{};
        return push(Role::item, true);
      case Role::snippets:
        snippet_ = Snippet{};
        return push(Role::snippet, true);
      case Role::ignored:
        return push(Role::ignored, true);
      case Role::tags:
        return fail("a tag that is not a text");
      default:
        if (known(parent)) return fail("\"" + parent.key + "\" is not what it should be");
        return push(Role::ignored, true);
    }
  }

  bool start_array(std::size_t) {
    if (frames_.empty()) return fail("the top is not an object");
    Frame& parent = frames_.back();
    switch (parent.role) {
      case Role::root:
        if (parent.key == "items") return push(Role::items, false);
        if (parent.key == "snippets") return push(Role::snippets, false);
        break;
      case Role::item:
        if (parent.key == "tags") return push(Role::tags, false);
        break;
      case Role::items:
      case Role::snippets:
        return fail("an item that is not an object");
      case Role::tags:
        return fail("a tag that is not a text");
      default:
        break;
    }
    if (known(parent)) return fail("\"" + parent.key + "\" is not what it should be");
    return push(Role::ignored, false);
  }

  bool end_object() {
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    switch (f.role) {
      case Role::root:
        return require(f, {"format", "exported", "items", "snippets"});
      case Role::item:
        if (!require(f, {"kind", "created", "text", "pinned", "tags", "note", "meta", "ocr"})) return false;
        ++items_;
        if (callbacks_.item) callbacks_.item(std::move(item_));
        return true;
      case Role::snippet:
        if (!require(f, {"trigger", "title", "body"})) return false;
        if (callbacks_.snippet) callbacks_.snippet(std::move(snippet_));
        return true;
      default:
        return true;
    }
  }

  bool end_array() {
    frames_.pop_back();
    return true;
  }

  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception& e) {
    if (!fault) fault = "not JSON at byte " + std::to_string(at) + " (" + e.what() + ")";
    return false;
  }

 private:
  enum class Role { root, items, snippets, item, snippet, tags, ignored };
  enum class Value { null, boolean, integer, real, string };
  struct Frame {
    Role role;
    bool object;
    std::string key;
    std::set<std::string> seen;
  };

  bool fail(std::string why) {
    if (!fault) fault = "item " + std::to_string(items_ + 1) + ": " + why;
    return false;
  }

  bool push(Role role, bool object) {
    if (frames_.size() >= maxDepth) return fail("nested too deep");
    frames_.push_back({role, object, {}, {}});
    return true;
  }

  // Whether the frame's current key is one the archive defines.
  static bool known(const Frame& f) {
    static const std::set<std::string, std::less<>> root = {"format", "exported", "items", "snippets"};
    static const std::set<std::string, std::less<>> item = {"kind", "created", "app",  "appName",     "text", "pinned",
                                                            "tags", "note",    "original", "meta", "imageBase64", "ocr"};
    static const std::set<std::string, std::less<>> snippet = {"trigger", "title", "body"};
    switch (f.role) {
      case Role::root:
        return root.count(f.key) > 0;
      case Role::item:
        return item.count(f.key) > 0;
      case Role::snippet:
        return snippet.count(f.key) > 0;
      default:
        return false;
    }
  }

  bool require(const Frame& f, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
      if (!f.seen.count(k)) return fail(std::string("no \"") + k + "\"");
    return true;
  }

  bool text(Value v, std::string& into) {
    if (v != Value::string) return false;
    into = std::move(stringValue_);
    return true;
  }
  bool optionalText(Value v, std::optional<std::string>& into) {
    if (v == Value::null) {
      into.reset();
      return true;
    }
    if (v != Value::string) return false;
    into = std::move(stringValue_);
    return true;
  }

  bool scalar(Value v) {
    if (v == Value::string && !UnicodeText::isValidUtf8(stringValue_)) return fail("a text that is not UTF-8");
    if (frames_.empty()) return fail("the top is not an object");
    Frame& f = frames_.back();
    bool ok = true;
    switch (f.role) {
      case Role::root:
        if (f.key == "format")
          ok = v == Value::string;
        else if (f.key == "exported")
          ok = (v == Value::integer || v == Value::real) && std::isfinite(doubleValue_);
        else if (f.key == "items" || f.key == "snippets")
          ok = false;
        break;
      case Role::items:
      case Role::snippets:
        return fail("an item that is not an object");
      case Role::tags:
        if (v != Value::string) return fail("a tag that is not a text");
        item_.tags.push_back(std::move(stringValue_));
        return true;
      case Role::item:
        ok = itemField(f.key, v);
        break;
      case Role::snippet:
        if (f.key == "trigger")
          ok = text(v, snippet_.trigger);
        else if (f.key == "title")
          ok = text(v, snippet_.title);
        else if (f.key == "body")
          ok = text(v, snippet_.body);
        break;
      case Role::ignored:
        break;
    }
    if (!ok) return fail("\"" + f.key + "\" is not what it should be");
    return true;
  }

  bool itemField(const std::string& key, Value v) {
    if (key == "kind") {
      if (v == Value::integer) {
        item_.kind = intValue_;
        return true;
      }
      // A whole number written with a fraction is still a whole number.
      if (v == Value::real && std::isfinite(doubleValue_) && doubleValue_ == std::trunc(doubleValue_)) {
        item_.kind = std::fabs(doubleValue_) < 1e18 ? static_cast<std::int64_t>(doubleValue_) : -1;
        return true;
      }
      return false;
    }
    if (key == "created") {
      if ((v != Value::integer && v != Value::real) || !std::isfinite(doubleValue_)) return false;
      item_.created = doubleValue_;
      return true;
    }
    if (key == "pinned") {
      if (v != Value::boolean) return false;
      item_.pinned = boolValue_;
      return true;
    }
    if (key == "text") return text(v, item_.text);
    if (key == "note") return text(v, item_.note);
    if (key == "meta") return text(v, item_.meta);
    if (key == "ocr") return text(v, item_.ocr);
    if (key == "app") return optionalText(v, item_.app);
    if (key == "appName") return optionalText(v, item_.appName);
    if (key == "original") return optionalText(v, item_.original);
    if (key == "imageBase64") {
      if (!optionalText(v, item_.imageBase64)) return false;
      return !item_.imageBase64 || Base64::isStrict(*item_.imageBase64);
    }
    if (key == "tags") return false;  // must be an array
    return true;
  }

  const Callbacks& callbacks_;
  std::vector<Frame> frames_;
  ArchiveItem item_;
  Snippet snippet_;
  std::size_t items_ = 0;
  bool boolValue_ = false;
  std::int64_t intValue_ = 0;
  double doubleValue_ = 0;
  std::string stringValue_;
};

}  // namespace

void read(const Pull& pull, const Callbacks& callbacks) {
  Stream stream{&pull};
  Handler handler(callbacks);
  StreamIterator first{&stream}, last{};
  bool ok = false;
  try {
    ok = json::sax_parse(first, last, &handler, nlohmann::detail::input_format_t::json, true);
  } catch (const ArchiveError&) {
    throw;
  } catch (const std::exception& e) {
    // The reader's own failures (a number out of range) are faults of the
    // file like any other.
    if (!handler.fault) handler.fault = e.what();
  }
  if (stream.refused) throw ArchiveError::notAnArchive(*stream.refused);
  if (!ok) throw ArchiveError::notAnArchive(handler.fault.value_or("not an archive"));
}

}  // namespace vd::ArchiveReader
