#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ClipKind.h"
#include "core/model/ClipRecord.h"
#include "core/model/Date.h"

namespace vd {

// What the command-line requests read and change. The application answers
// it from its model, settings, paste service and panel; tests and the
// fuzzer use one held in memory. Called on one thread at a time.
class CliModel {
 public:
  virtual ~CliModel() = default;

  // Whether the user has switched the command-line tool on.
  virtual bool enabled() = 0;
  virtual Date now() = 0;

  // Every stored clip, secrets included.
  virtual std::int64_t count() = 0;
  virtual bool paused() = 0;
  virtual void openPanel() = 0;

  // The history search; may throw. An empty set means every kind.
  virtual std::vector<ClipRecord> search(const std::string& query, const std::set<ClipKind>& kinds,
                                         int limit) = 0;
  // A stored clip; may throw.
  virtual std::optional<ClipRecord> clip(std::int64_t id) = 0;
  // Puts the clip on the clipboard without pasting it; false when the clip
  // has no content left to write.
  virtual bool copy(const ClipRecord& clip) = 0;

  // A text turned into a clip exactly as the capture turns a copied one,
  // its privacy verdict included.
  virtual ClipRecord classify(std::string_view text) = 0;
  virtual bool dontSaveSecrets() = 0;
  // Keeps a one-time code in memory only; returns its (negative) id.
  virtual std::int64_t keepCode(ClipRecord code) = 0;
  // What the capture does with a secret it may not store.
  virtual void secretNotSaved(const std::string& label) = 0;
  // Stores the clip with de-duplication and shows it in the list; returns
  // its id. Throws when it cannot be stored.
  virtual std::int64_t insert(const ClipRecord& clip) = 0;
};

}  // namespace vd
