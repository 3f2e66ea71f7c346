#pragma once

#include <optional>

#include "core/ai/ClipLabel.h"
#include "core/model/ClipRecord.h"

namespace vd {
class Regex;
}

// Titles and tags by rules: values (UUIDs, hashes, dates, numbers),
// contacts (e-mail, phone, address), links, JSON, code and prose. Pure;
// usable from any thread; each text is read within fixed bounds, so a huge
// clip costs little more than its first line.
namespace vd::RuleLabels {

// Nothing for a secret, a file, a blank text or a clip no rule fits.
std::optional<ClipLabel> label(const ClipRecord& clip);

// Whether the rules say all there is to say about the clip, so that a
// model label would add nothing. Ignores the secret flag.
bool isRuleOnly(const ClipRecord& clip);

// What the rules take for an e-mail address.
const Regex& emailRe();

}  // namespace vd::RuleLabels
