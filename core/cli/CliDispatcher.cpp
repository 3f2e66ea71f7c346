#include "core/cli/CliDispatcher.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/text/RelativeAge.h"
#include "core/text/Graphemes.h"
#include "core/text/UnicodeText.h"

namespace vd::CliDispatcher {
namespace {

using json = nlohmann::json;

// A request is one flat object; anything nested deeper than this is not a
// request, and refusing it early keeps a hostile one from costing memory.
constexpr std::size_t maxDepth = 8;

// Builds the request object from the parser's events, refusing deep
// nesting before it is built.
class RequestReader : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<json>;
  explicit RequestReader(json& out) : Base(out, false) {}

  bool start_object(std::size_t n) { return enter() && Base::start_object(n); }
  bool end_object() { return leave() && Base::end_object(); }
  bool start_array(std::size_t n) { return enter() && Base::start_array(n); }
  bool end_array() { return leave() && Base::end_array(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool enter() { return ++depth_ <= maxDepth; }
  bool leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

std::optional<json> parseRequest(std::string_view bytes) {
  json out;
  RequestReader reader(out);
  // The JSON reader takes only objects and arrays at the top, and white
  // space (the line feed) after them.
  const auto first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || (bytes[first] != '{' && bytes[first] != '[')) return std::nullopt;
  if (!json::sax_parse(bytes.begin(), bytes.end(), &reader, nlohmann::detail::input_format_t::json, true))
    return std::nullopt;
  if (!out.is_object()) return std::nullopt;
  return out;
}

const std::map<std::string, std::set<ClipKind>, std::less<>>& kindWords() {
  static const std::map<std::string, std::set<ClipKind>, std::less<>> words = {
      {"text", {ClipKind::text, ClipKind::richText}},
      {"link", {ClipKind::url}},
      {"image", {ClipKind::image}},
      {"file", {ClipKind::file}},
      {"code", {ClipKind::code}},
      {"json", {ClipKind::json}},
      {"color", {ClipKind::color}},
  };
  return words;
}

// A whole number as the request gives it: integers, and numbers written
// with a fraction that have none. Nothing for anything else.
std::optional<double> wholeNumber(const json& v) {
  // Unsigned first: the reader counts those as integers too.
  if (v.is_number_unsigned()) return static_cast<double>(v.get<std::uint64_t>());
  if (v.is_number_integer()) return static_cast<double>(v.get<std::int64_t>());
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::trunc(d)) return d;
  }
  return std::nullopt;
}

int listLimit(const json& request) {
  const auto it = request.find("n");
  if (it == request.end()) return listDefault;
  const auto n = wholeNumber(*it);
  if (!n) return listDefault;
  if (*n <= 0) return 0;
  return *n >= listMax ? listMax : static_cast<int>(*n);
}

// The clip id of "get" and "copy": the integer part of a number that a
// 64-bit id can hold.
std::optional<std::int64_t> clipID(const json& request) {
  const auto it = request.find("id");
  if (it == request.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    const double d = std::trunc(it->get<double>());
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::string lowerName(ClipKind kind) {
  std::string name(displayName(kind));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

std::string preview(const ClipRecord& clip) {
  if (clip.kind == ClipKind::image) return "image " + clip.meta;
  std::string text = UnicodeText::isValidUtf8(clip.text) ? clip.text : UnicodeText::repaired(clip.text);
  for (char& c : text)
    if (c == '\n') c = ' ';
  Graphemes walk(text);
  std::size_t end = 0;
  for (std::size_t n = 0; n < previewLength && end != Graphemes::npos && end < text.size(); ++n)
    end = walk.after(end);
  if (end == Graphemes::npos || end > text.size()) end = text.size();
  text.resize(end);
  return text;
}

std::string status(CliModel& model) {
  return answer({{"ok", true}, {"clips", model.count()}, {"paused", model.paused()}});
}

std::string list(const json& request, CliModel& model) {
  std::string query;
  if (auto it = request.find("q"); it != request.end() && it->is_string()) query = it->get<std::string>();
  std::set<ClipKind> kinds;
  if (auto it = request.find("kind"); it != request.end() && it->is_string()) {
    const auto& words = kindWords();
    if (auto w = words.find(it->get_ref<const std::string&>()); w != words.end()) kinds = w->second;
  }
  const int limit = listLimit(request);
  std::vector<ClipRecord> found;
  if (limit > 0) {
    try {
      found = model.search(query, kinds, limit);
    } catch (...) {
      found.clear();
    }
  }
  json items = json::array();
  const Date now = model.now();
  for (const ClipRecord& clip : found) {
    if (clip.secret) continue;
    items.push_back({{"id", clip.id},
                     {"kind", lowerName(clip.kind)},
                     {"age", relativeAge(clip.created, now)},
                     {"preview", preview(clip)}});
  }
  return answer({{"items", std::move(items)}});
}

std::optional<ClipRecord> lookUp(const json& request, CliModel& model) {
  const auto id = clipID(request);
  if (!id) return std::nullopt;
  std::optional<ClipRecord> clip;
  try {
    clip = model.clip(*id);
  } catch (...) {
    return std::nullopt;
  }
  if (!clip || clip->secret) return std::nullopt;
  return clip;
}

std::string get(const json& request, CliModel& model) {
  const auto clip = lookUp(request, model);
  if (!clip) return error(noSuchClip);
  if (clip->kind == ClipKind::image || clip->kind == ClipKind::file) return error(notText);
  return answer({{"text", clip->text}});
}

std::string copy(const json& request, CliModel& model) {
  const auto clip = lookUp(request, model);
  if (!clip) return error(noSuchClip);
  if (!model.copy(*clip)) return error(nothingToCopy);
  return answer({{"ok", true}});
}

std::string add(const json& request, CliModel& model) {
  const auto it = request.find("text");
  if (it == request.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return error(nothingToAdd);
  ClipRecord clip = model.classify(it->get_ref<const std::string&>());
  // The capture's privacy rules hold for a typed-in text as for a copied
  // one: a code lives in memory only, a secret is stored as a secret (with
  // its expiry) or, when the user wants none stored, not at all.
  if (clip.secret && clip.meta == "One-time code") return answer({{"id", model.keepCode(std::move(clip))}});
  if (clip.secret && model.dontSaveSecrets()) {
    model.secretNotSaved(clip.meta);
    return error(secretNotSaved);
  }
  try {
    return answer({{"id", model.insert(clip)}});
  } catch (...) {
    return error(couldNotSave);
  }
}

}  // namespace

std::string answer(const json& reply) {
  try {
    // Stored texts are UTF-8, but a damaged row must not cost the reply.
    return reply.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  } catch (...) {
    return "{}\n";
  }
}

std::string error(std::string_view sentence) { return answer({{"error", std::string(sentence)}}); }

std::string handle(std::string_view request, CliModel& model) {
  try {
    if (!model.enabled()) return error(switchedOff);
    const auto parsed = parseRequest(request);
    if (!parsed) return error(badRequest);
    const auto cmd = parsed->find("cmd");
    if (cmd == parsed->end() || !cmd->is_string()) return error(badRequest);
    const std::string& name = cmd->get_ref<const std::string&>();
    if (name == "status") return status(model);
    if (name == "open") {
      model.openPanel();
      return answer({{"ok", true}});
    }
    if (name == "list") return list(*parsed, model);
    if (name == "get") return get(*parsed, model);
    if (name == "copy") return copy(*parsed, model);
    if (name == "add") return add(*parsed, model);
    return error(unknownCommand);
  } catch (...) {
    // Out of memory, or a model call that was not meant to throw.
    return "{}\n";
  }
}

}  // namespace vd::CliDispatcher
