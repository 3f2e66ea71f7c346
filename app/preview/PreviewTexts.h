#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ClipRecord.h"
#include "core/model/Date.h"

namespace vd {

// The texts of the preview card, worked out from the clip alone so that
// the views only place them.
namespace PreviewTexts {

// The mask of a hidden secret: always twelve dots, so that nothing about
// the secret's length shows.
inline constexpr std::string_view kMask = "••••••••••••";

// The most of a clip's text the card lays out, in bytes: a text area of
// megabytes stalls the panel for seconds. Cut at a character boundary.
inline constexpr std::size_t kShownBytes = 256 * 1024;
// A link well, a host and a path line hold far less.
inline constexpr std::size_t kShownLinkBytes = 4096;

bool isOneTimeCode(const ClipRecord& clip);

// The header's title line.
std::string title(const ClipRecord& clip, bool reveal);
// "Unknown · just now", "Mail · 1m ago".
std::string sourceLine(const ClipRecord& clip, Date now);

// The masked view's hint.
std::string hiddenHint(const ClipRecord& clip);

// The text after the first "QR: " up to the line break after it.
std::optional<std::string> qrPayload(std::string_view ocr);

struct FileLine {
  std::string name;
  std::string folder;  // empty for a line that is no URL
  bool operator==(const FileLine&) const = default;
};
// One entry per non-empty line of a file clip's text.
std::vector<FileLine> fileLines(std::string_view text);

struct LinkParts {
  std::string host;  // the whole text when it has none
  std::optional<std::string> pathLine;
  bool operator==(const LinkParts&) const = default;
};
LinkParts linkParts(std::string_view text);

// The secret footer: its symbol, its sentence and whether it offers Keep.
struct Footer {
  std::string symbol;
  std::string text;
  bool oneTimeCode = false;
  bool offersKeep = false;
  bool operator==(const Footer&) const = default;
};
// Follows the clip's own expiry: a secret that no longer has one was kept.
Footer footer(const ClipRecord& clip, int codeSeconds, int secretHours);

// At most `limit` bytes of `text`, cut before a character; the text itself
// when it is shorter.
std::string_view shown(std::string_view text, std::size_t limit = kShownBytes);
// What a text or code view lays out: `shown`, with a zero-width space after
// every kLongestRun bytes that hold no blank or line break, since laying out
// one unbroken run costs time that grows with its square.
inline constexpr std::size_t kLongestRun = 500;
std::string laidOut(std::string_view text);
// Bidirectional controls turned into U+FFFD, so a host cannot be shown in
// an order other than the one it is pasted in.
std::string withoutBidiControls(std::string_view text);

}  // namespace PreviewTexts
}  // namespace vd
