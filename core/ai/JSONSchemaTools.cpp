#include "core/ai/JSONSchemaTools.h"

#include <set>
#include <string>

namespace vd::JSONSchemaTools {
namespace {

const std::set<std::string, std::less<>>& removed() {
  static const std::set<std::string, std::less<>> words = {
      "minimum",   "maximum",   "exclusiveMinimum", "exclusiveMaximum", "minLength",
      "maxLength", "minItems",  "maxItems",         "multipleOf",
  };
  return words;
}

}  // namespace

nlohmann::ordered_json strip(const nlohmann::ordered_json& value) {
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& element : value) out.push_back(strip(element));
    return out;
  }
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, child] : value.items()) {
      if (removed().count(key) != 0) continue;
      out[key] = strip(child);
    }
    return out;
  }
  return value;
}

}  // namespace vd::JSONSchemaTools
