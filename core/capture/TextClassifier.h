#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/TextRules.h"
#include "core/model/ClipRecord.h"

// Turns a captured text into a clip ready for the store: its final kind
// (one-time code, secret, colour, link, JSON, code, rich text or text) and
// the fields that go with it.
namespace vd::TextClassifier {

// The preferences and the moment the classification depends on.
struct Options {
  Date now = 0;
  int codeSeconds = 60;
  double secretHours = 24;
  bool cleanLinks = true;
};

// Pieces between line feeds, empty ones included: "" is 1 line, "a\n" 2.
std::size_t lineCount(std::string_view text);
// Maximal runs of characters that are not white space or line breaks.
std::size_t wordCount(std::string_view text);

// `hasRTF`: rich-text data came with the text. The record's kind is
// richText exactly when that data is to be kept; `rtfHash` is its SHA-256
// in lower-case hex and becomes the blob reference then. Never fails.
ClipRecord classify(std::string_view text, const std::optional<std::string>& app,
                    const std::optional<std::string>& name, const std::optional<std::string>& rtfHash,
                    const Options& options, const TextRules& rules);

}  // namespace vd::TextClassifier
