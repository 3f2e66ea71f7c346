#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace vd {

// The bytes of an archive being imported, read where needed: import goes
// over them more than once and never holds them whole. Throws ArchiveError
// (file) when a read fails.
class ArchiveInput {
 public:
  virtual ~ArchiveInput() = default;
  virtual std::uint64_t size() = 0;
  // Reads up to `n` bytes at `offset`; fewer only at the end.
  virtual std::size_t readAt(std::uint64_t offset, void* out, std::size_t n) = 0;

  // A file, open for the input's life (so every pass reads the same file).
  static std::unique_ptr<ArchiveInput> file(const std::filesystem::path& path);
  // Bytes in memory, which must outlive the input.
  static std::unique_ptr<ArchiveInput> bytes(std::string_view data);
};

}  // namespace vd
