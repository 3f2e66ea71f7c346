// An archive file of any bytes, plain or sealed, imported into a history in
// memory: it is taken in whole or refused with an ArchiveError before
// anything is stored, and never crashes.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "support/MemoryArchiveHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vd::test::MemoryArchiveHistory history;
  auto input = vd::ArchiveInput::bytes(bytes);
  vd::Archive::ImportRules rules;
  rules.dontSaveSecrets = size % 2 == 0;
  try {
    vd::Archive::importFrom(*input, std::string("fuzz"), history, rules);
  } catch (const vd::ArchiveError&) {
    if (!history.clips.empty() || !history.blobs.empty() || !history.snips.empty()) std::abort();
  }
  for (const vd::ClipRecord& c : history.clips) {
    if (c.secret && rules.dontSaveSecrets) std::abort();
    if (c.meta == "One-time code") std::abort();
  }
  return 0;
}
