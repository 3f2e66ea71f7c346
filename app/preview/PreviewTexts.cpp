#include "app/preview/PreviewTexts.h"

#include "core/model/ClipKind.h"
#include "core/policy/UrlParts.h"
#include "core/text/RelativeAge.h"
#include "core/text/UnicodeText.h"

namespace vd::PreviewTexts {

using namespace UnicodeText;

namespace {

constexpr std::string_view kDot = " · ";

bool isBidiControl(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes decoded, as a file manager shows a name; the text as it
// is when that would not be UTF-8.
std::string decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += char(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return isValidUtf8(out) ? out : std::string(text);
}

}  // namespace

bool isOneTimeCode(const ClipRecord& clip) { return clip.meta == "One-time code"; }

std::string title(const ClipRecord& clip, bool reveal) {
  if (clip.secret && isOneTimeCode(clip)) return "One-time code";
  if (clip.secret && reveal) return "Secret" + std::string(kDot) + clip.meta;
  if (clip.secret) return "Secret · hidden";
  if (clip.kind == ClipKind::url && clip.original) return "Link";
  return std::string(displayName(clip.kind)) + std::string(kDot) + clip.meta;
}

std::string sourceLine(const ClipRecord& clip, Date now) {
  const std::string name = clip.sourceName && !clip.sourceName->empty() ? *clip.sourceName : "Unknown";
  const std::string age = relativeAge(clip.created, now);
  return name + std::string(kDot) + (age == "now" ? std::string("just now") : age + " ago");
}

std::string hiddenHint(const ClipRecord& clip) {
  return isOneTimeCode(clip) ? "Hidden because it's a one-time code"
                             : "Hidden because it looks like an API key or a password";
}

std::optional<std::string> qrPayload(std::string_view ocr) {
  const auto at = ocr.find("QR: ");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = ocr.substr(at + 4);
  return std::string(rest.substr(0, rest.find('\n')));
}

std::vector<FileLine> fileLines(std::string_view text) {
  std::vector<FileLine> out;
  for (std::string_view line : lines(text)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const auto url = isValidUtf8(line) ? UrlParts::parse(line) : std::nullopt;
    if (!url) {
      out.push_back({std::string(line), {}});
      continue;
    }
    std::string_view path = url->path;
    // "a/b/" names "b", as a folder path does.
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
      out.push_back({decoded(path), {}});
    } else {
      out.push_back({decoded(path.substr(slash + 1)), decoded(slash == 0 ? path.substr(0, 1) : path.substr(0, slash))});
    }
  }
  return out;
}

LinkParts linkParts(std::string_view text) {
  const auto url = isValidUtf8(text) ? UrlParts::parse(text) : std::nullopt;
  LinkParts out;
  out.host = withoutBidiControls(shown(url && url->authority && !url->host.empty() ? url->host : text,
                                      kShownLinkBytes));
  if (!url) return out;
  const bool hasPath = !url->path.empty() && url->path != "/";
  if (!hasPath && !url->query) return out;
  std::string line = decoded(url->path);
  if (url->query) {
    line += kDot;
    for (char c : *url->query) {
      if (c == '&')
        line += kDot;
      else
        line += c;
    }
  }
  out.pathLine = withoutBidiControls(shown(line, kShownLinkBytes));
  return out;
}

Footer footer(const ClipRecord& clip, int codeSeconds, int secretHours) {
  if (isOneTimeCode(clip))
    return {"timer", "Forgotten " + std::to_string(codeSeconds) + " seconds after you copied it. Kept in memory only.",
            true, false};
  if (!clip.expires) return {"checkmark", "Kept in history", false, false};
  return {"clock.arrow.circlepath", "Deleted from history after " + std::to_string(secretHours) + " hours", false,
          clip.id >= 1};
}

std::string_view shown(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string laidOut(std::string_view text) {
  text = shown(text);
  std::string out;
  out.reserve(text.size() + text.size() / kLongestRun * 3);
  std::size_t run = 0;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Only before a character's first byte.
    if (run >= kLongestRun && (b & 0xC0) != 0x80) {
      out += "\u200B";
      run = 0;
    }
    out += c;
    run = (c == ' ' || c == '\t' || c == '\n' || c == '\r') ? 0 : run + 1;
  }
  return out;
}

std::string withoutBidiControls(std::string_view text) {
  std::string fixed;
  if (!isValidUtf8(text)) {
    fixed = repaired(text);
    text = fixed;
  }
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = decode(text, pos);
    if (isBidiControl(cp))
      appendUtf8(out, 0xFFFD);
    else
      out.append(text.substr(start, pos - start));
  }
  return out;
}

}  // namespace vd::PreviewTexts
