#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Bytes.h"
#include "core/text/Transform.h"

// The fixed catalogue of text transforms and the helpers they share. Every
// transform is total: any input, invalid UTF-8 included, gives a text or
// nothing, never an exception.
namespace vd::Transforms {

// The whole catalogue in menu order, built once.
const std::vector<Transform>& all();
// The transform with exactly this id, or null.
const Transform* find(std::string_view id);
// The distinct groups in order of first appearance.
std::vector<std::string> groups();

// Words for the identifier-style cases: letters and numbers, split at every
// other character and where a capital follows a lower-case letter or a digit.
std::vector<std::string> words(std::string_view text);
// The JSON pretty-printed (two-space indent, " : " after keys), or nothing
// when the text is not JSON.
std::optional<std::string> prettyJSON(std::string_view text, bool sorted);
// Two lower-case hex digits per byte.
std::string hex(const Bytes& bytes);

}  // namespace vd::Transforms
