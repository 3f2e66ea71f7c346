#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/crypto/BlobVault.h"
#include "core/model/Bytes.h"
#include "core/store/BlobStoreError.h"
#include "core/util/FileSystem.h"

namespace vd {

// The large payloads of clips (image PNGs, RTF), kept outside the database
// as sealed files named by the SHA-256 of their plaintext, so equal payloads
// share one file. Files are written atomically and never rewritten. Names
// from outside (blob references) are accepted only in their exact form, so
// a reference can never name a path outside the folder.
class BlobStore {
 public:
  // Creates the folder with mode 0700 if it is missing (failures ignored).
  BlobStore(std::filesystem::path dir, Bytes key, std::shared_ptr<FileSystem> fs = FileSystem::posix());

  const std::filesystem::path& dir() const { return dir_; }
  const BlobVault& vault() const { return vault_; }

  // Stores a payload and returns its name. A file already under that name
  // is left untouched. Throws BlobStoreError; no file is then left under the
  // name.
  std::string save(const Bytes& plaintext);

  // Removes the blob; does nothing for a missing file or a malformed name.
  void remove(std::string_view name);

  // The name of every entry in the folder, hidden files and folders too;
  // empty when the folder cannot be listed.
  std::set<std::string> allHashes() const;

  // The summed sizes of the entries directly in the folder; 0 when it cannot
  // be listed.
  std::uint64_t totalBytes() const;

  // The opened payload, or nullopt when it is unavailable: a malformed name,
  // a missing or unreadable file, or data that does not open.
  std::optional<Bytes> load(std::string_view name) const;

  // Where the blob of `name` lives; nullopt unless `name` is a blob name.
  std::optional<std::filesystem::path> pathOf(std::string_view name) const;

  // 64 lowercase hexadecimal characters, as sha256Hex makes them.
  static bool isBlobName(std::string_view name);

  // The name part of a blob reference such as "img:<name>": everything after
  // the first colon; nullopt when there is no colon.
  static std::optional<std::string_view> nameInReference(std::string_view reference);

 private:
  std::filesystem::path dir_;
  BlobVault vault_;
  std::shared_ptr<FileSystem> fs_;
};

}  // namespace vd
