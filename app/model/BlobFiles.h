#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/model/Bytes.h"

namespace vd {

// The encrypted payload files as the application model uses them: save a
// payload under its content name, delete one, list them all. The
// application runs it over BlobStore; tests use an in-memory one.
class BlobFiles {
 public:
  virtual ~BlobFiles() = default;

  // Stores the payload and returns its blob name; throws with the
  // platform's error when it cannot be written.
  virtual std::string save(const Bytes& plain) = 0;
  // The plaintext of a payload; nothing when the file is missing, unreadable
  // or does not open under the history key.
  virtual std::optional<Bytes> load(const std::string& name) = 0;
  // Best effort: a missing file or a failure is ignored.
  virtual void remove(const std::string& name) = 0;
  // Every entry of the blob folder; empty when the folder cannot be listed.
  virtual std::set<std::string> allHashes() = 0;
};

}  // namespace vd
