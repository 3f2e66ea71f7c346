#include "core/policy/LinkCleaner.h"

#include <algorithm>

#include "core/policy/UrlParts.h"
#include "core/text/UnicodeText.h"

namespace vd::LinkCleaner {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A parameter name as a reader of the query sees it: escapes decoded, so
// that an encoded underscore does not hide a tracker.
std::string decoded(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size() && hexValue(name[i + 1]) >= 0 &&
        hexValue(name[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(name[i + 1]) * 16 + hexValue(name[i + 2]));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

bool isTracker(std::string_view name) {
  std::string lowered = decoded(name);
  const bool ascii = std::all_of(lowered.begin(), lowered.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    for (char& c : lowered) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  } else {
    lowered = UnicodeText::lower(UnicodeText::repaired(lowered));
  }
  for (const auto& p : prefixes()) {
    if (lowered.starts_with(p)) return true;
  }
  return exact().contains(lowered);
}

}  // namespace

const std::set<std::string, std::less<>>& exact() {
  static const std::set<std::string, std::less<>> names = {
      "fbclid",      "gclid",       "gclsrc",      "dclid",         "msclkid",  "mc_eid",
      "mc_cid",      "igshid",      "yclid",       "twclid",        "ttclid",   "li_fat_id",
      "_hsenc",      "_hsmi",       "hsctatracking", "oly_enc_id",  "oly_anon_id", "vero_id",
      "mkt_tok",     "s_cid",       "wickedid",    "rb_clickid",    "ref_src",  "ref_url",
      "si",          "_ga",         "_gl",         "spm",           "trk",      "trkcampaign",
  };
  return names;
}

const std::vector<std::string>& prefixes() {
  static const std::vector<std::string> p = {"utm_", "pk_", "mtm_", "hsa_"};
  return p;
}

std::optional<LinkCleaning> clean(std::string_view text) {
  // Trimming wants valid UTF-8; the parser checks the rest.
  if (!UnicodeText::isValidUtf8(text)) return std::nullopt;
  const std::string_view t = UnicodeText::trim(text, UnicodeText::isWhiteOrLineBreak);
  if (t.find(' ') != std::string_view::npos || t.find('\n') != std::string_view::npos) {
    return std::nullopt;
  }
  const auto url = UrlParts::parse(t);
  if (!url || !url->scheme) return std::nullopt;
  const std::string scheme = UnicodeText::lower(*url->scheme);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  if (!url->query || url->query->empty()) return std::nullopt;

  // Items are the pieces between "&"; an empty piece is an item without a
  // name and is kept like any other.
  const std::string_view query = *url->query;
  std::vector<std::string_view> kept;
  std::vector<std::string> removed;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t amp = query.find('&', start);
    if (amp == std::string_view::npos) amp = query.size();
    const auto item = query.substr(start, amp - start);
    const auto name = item.substr(0, item.find('='));
    if (isTracker(name)) {
      removed.emplace_back(name);
    } else {
      kept.push_back(item);
    }
    start = amp + 1;
  }
  if (removed.empty()) return std::nullopt;

  // The query sits between the "?" and the fragment; only it changes.
  const std::size_t queryStart = static_cast<std::size_t>(query.data() - t.data());
  std::string cleaned(t.substr(0, queryStart - 1));
  if (!kept.empty()) {
    cleaned += '?';
    cleaned += UnicodeText::join(kept, "&");
  }
  cleaned += t.substr(queryStart + query.size());
  return LinkCleaning{std::move(cleaned), std::move(removed), std::string(t)};
}

}  // namespace vd::LinkCleaner
