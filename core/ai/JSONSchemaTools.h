#pragma once

#include <nlohmann/json.hpp>

namespace vd::JSONSchemaTools {

// A copy of a schema without the numeric and length bounds that the
// providers' structured-output modes reject, wherever such a word is an
// object key (a property of that name too). Everything else, descriptions
// included, is kept in its stored order.
nlohmann::ordered_json strip(const nlohmann::ordered_json& value);

}  // namespace vd::JSONSchemaTools
