#pragma once

namespace vd {

// How the rewrite action rewrites.
enum class RewriteStyle { shorter, friendlier, formal, simpler };

}  // namespace vd
