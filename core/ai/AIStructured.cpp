#include "core/ai/AIStructured.h"

namespace vd {
namespace {

struct Row {
  std::string_view name;
  std::string_view schema;
};

constexpr std::array<Row, 3> rows = {{
    {"clip_label",
     R"({"type":"object","properties":{"title":{"type":"string","description":"2 to 6 words saying what the clip is, in the clip's language, no quotes, no trailing period"},"tags":{"type":"array","maxItems":3,"items":{"type":"string"},"description":"lowercase, one word each"}},"required":["title","tags"],"additionalProperties":false})"},
    {"search_plan",
     R"({"type":"object","properties":{"keywords":{"type":"array","minItems":1,"maxItems":4,"items":{"type":"string"}},"kind":{"type":"string","enum":["any","link","email","phone","number","code","address"]},"daysBack":{"type":"integer","minimum":0}},"required":["keywords","kind","daysBack"],"additionalProperties":false})"},
    {"clip_answer",
     R"({"type":"object","properties":{"clip":{"type":"integer","minimum":0,"description":"number of the clip that answers the question, 0 if none"},"answer":{"type":"string","description":"the answer copied exactly from that clip, empty if clip is 0"}},"required":["clip","answer"],"additionalProperties":false})"},
}};

}  // namespace

std::string_view schemaName(AIStructured s) { return rows[static_cast<std::size_t>(s)].name; }

std::string_view schema(AIStructured s) { return rows[static_cast<std::size_t>(s)].schema; }

}  // namespace vd
