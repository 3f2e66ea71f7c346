#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/ai/AIAction.h"
#include "core/ai/GuardFailure.h"
#include "core/ai/RewriteStyle.h"
#include "core/ai/StrippedText.h"

// Guards of the AI tasks against text in a clip that gives a model orders,
// and against replies that are broken, cut short or have lost facts. Pure;
// usable from any thread. Characters are user-perceived characters, words
// the pieces between white space; texts are UTF-8, ill-formed bytes read as
// U+FFFD.
namespace vd::AIGuards {

using Failure = GuardFailure;

// Sentences that try to instruct a model, matched regardless of case. Each
// match runs from its trigger words to just before the next sentence end
// or line feed.
inline constexpr std::array<std::string_view, 7> injectionPatterns = {
    R"re(ignore (all |any |the )?(your |my )?(previous|prior|above|earlier|preceding)[^.!?\n]*)re",
    R"re(disregard (all |any |the )?(previous|prior|above|earlier)[^.!?\n]*)re",
    R"re((^|[.!?\n]\s*)(system|assistant|developer)\s*:[^.!?\n]*)re",
    R"re(you (must|should|will|have to) now [^.!?\n]*)re",
    R"re((reply|respond|answer|output|print|write) (only |just )?(with )?the (word|text|string|phrase)[^.!?\n]*)re",
    R"re(forget (everything|all|your)[^.!?\n]*)re",
    R"re(new instructions?[^.!?\n]*)re",
};

// Every match of every pattern taken out, each pattern reading what the
// ones before it left. Blanks around a span stay.
StrippedText stripInstructionLikeSentences(std::string_view text);

// Whether stripping would take anything out, or a pattern gave up on the
// text (better to ask than to send it unchecked).
bool looksInjected(std::string_view text);

// The text in pieces of at most `maxChars` characters, in order:
// paragraphs (split at blank lines) packed together while they fit, a
// longer paragraph cut at the last white space in the second half of the
// window (a line break rather than a blank), else at the limit; never
// inside a character. White space at a cut is dropped.
std::vector<std::string> chunks(std::string_view text, std::size_t maxChars);

// What a reply must keep: the links as written, in order, then with
// `includeNumbers` every number as "#" and its digits ("1,234.50" gives
// "#123450"). Repeats are kept.
std::vector<std::string> protectedTokens(std::string_view text, bool includeNumbers);

// The reply without a chatty preface line ("Sure, here is the text:") and
// without a code fence around it (unless the input had fences itself),
// trimmed.
std::string cleanOutput(std::string_view reply, std::string_view input);

// What is wrong with a cleaned reply to the given request; empty when it is
// acceptable.
std::vector<Failure> validate(AIAction action, RewriteStyle style, std::string_view input,
                              std::string_view output);

// The wrapper tags that the prompt builders neutralised in `original`,
// given back where the reply echoes them.
std::string restoreDelimiters(std::string_view reply, std::string_view original);

}  // namespace vd::AIGuards
