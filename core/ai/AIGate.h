#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/model/ClipRecord.h"

// Decides whether a clip may be handed to any AI engine at all, and
// prepares text that may go. Every road to an engine asks it first. Pure;
// usable from any thread. Texts are UTF-8; ill-formed bytes are read as
// U+FFFD.
namespace vd::AIGate {

// The refusals, shown to the user word for word.
inline constexpr std::string_view secretsSentence = "Secrets and one-time codes are never sent to AI.";
inline constexpr std::string_view ignoredAppSentence = "Clips from apps you ignore are never sent to AI.";
inline constexpr std::string_view textOnlySentence = "AI actions work on text.";
inline constexpr std::string_view imagesSentence = "Images are never sent to AI.";
inline constexpr std::string_view linksSentence = "Links are never sent to AI.";
inline constexpr std::string_view nothingSentence = "Nothing to work on.";

// What a masked link becomes.
inline constexpr std::string_view linkMask = "[link]";

// Nothing when the clip may go to an engine, else the sentence saying why
// not. Checked in this order: the secret flag, the source application,
// the kind, then the trimmed text (one link, too short, a secret).
std::optional<std::string> reason(const ClipRecord& clip,
                                  const std::set<std::string, std::less<>>& ignoredApps,
                                  int minChars);

// Whether the whole text is one http, https or ftp link with a host.
bool isSingleLink(std::string_view text);

// Every link replaced by "[link]", e-mail addresses kept.
std::string maskLinks(std::string_view text);

// Whether the text holds a secret or is a one-time code. Unlike capture,
// which gives up on texts over the detector's bound to stay quick, a text
// on its way to an engine is scanned whole: beyond the bound, in
// overlapping windows of the bound's size.
bool containsSecret(std::string_view text);

// The same judgement as containsSecret.
bool looksSecret(std::string_view text);

}  // namespace vd::AIGate
