#pragma once

namespace vd {

// What an AI action does with a clip's text.
enum class AIAction { summarise, translate, fix, rewrite, custom };

}  // namespace vd
