#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/snippets/SnippetKey.h"
#include "core/snippets/SnippetMatch.h"

namespace vd {

// Recognises snippet triggers in a stream of keys. It keeps only the word
// typed since the last break, never more than maxLength characters of it,
// so it never holds more than a short piece of what the user types.
//
// Characters are user-perceived characters; texts are equal when they are
// canonically equivalent, so a trigger stored precomposed matches the same
// letters typed with a combining mark.
class SnippetMatcher {
 public:
  SnippetMatcher(const std::vector<std::string>& triggers, std::size_t maxLength);

  // Replaces the trigger set and empties the word. Empty triggers and those
  // holding white space can never be typed as one word and are dropped.
  void setTriggers(const std::vector<std::string>& triggers);
  // The trigger set, each member in its canonical (NFC) spelling.
  const std::set<std::string>& triggers() const { return triggers_; }
  std::vector<std::string> triggerList() const { return {triggers_.begin(), triggers_.end()}; }

  // A match only on a boundary, and only when the whole word since the
  // last break is a trigger.
  std::optional<SnippetMatch> feed(const SnippetKey& key);

  // Whether two texts are the same text (canonical equivalence).
  static bool sameText(std::string_view a, std::string_view b);

 private:
  void appendText(std::string_view s);

  std::set<std::string> triggers_;
  std::string word_;
  std::size_t maxLength_;
};

}  // namespace vd
