#include "core/ai/ProviderDefaults.h"

#ifndef VD_ANTHROPIC_BASE
#error "VD_ANTHROPIC_BASE is set by the build"
#endif
#ifndef VD_OPENAI_BASE
#error "VD_OPENAI_BASE is set by the build"
#endif

namespace vd {

const ProviderDefaults& ProviderDefaults::build() {
  static const ProviderDefaults defaults{VD_ANTHROPIC_BASE, VD_OPENAI_BASE};
  return defaults;
}

}  // namespace vd
