#pragma once

#include <cstddef>
#include <functional>

#include "core/archive/ArchiveItem.h"
#include "core/model/Snippet.h"

// Reads an archive's JSON as it streams in, item by item, checking every
// field on the way: the four keys of the root, each item's eight required
// keys and their types (finite numbers, whole kinds, texts, Booleans,
// tags as texts, strict Base64), each snippet's three texts; valid UTF-8
// throughout, no key twice in one object. Keys may come in any order and
// unknown keys are skipped. Nothing is held but the item being read, and
// hostile input (deep nesting, a field of gigabytes) is refused early.
namespace vd::ArchiveReader {

// Fills up to `capacity` bytes and returns how many; 0 at the end. May
// throw; the error passes through read().
using Pull = std::function<std::size_t(char* out, std::size_t capacity)>;

struct Callbacks {
  std::function<void(ArchiveItem&&)> item;
  std::function<void(Snippet&&)> snippet;
};

// The longest text field (an image of 48 MiB in Base64), the longest
// number or literal, and the deepest nesting taken.
inline constexpr std::size_t maxString = std::size_t(64) << 20;
inline constexpr std::size_t maxToken = 4096;
inline constexpr std::size_t maxDepth = 16;

// Throws ArchiveError (notAnArchive) at the first fault, after the
// callbacks saw only what came before it.
void read(const Pull& pull, const Callbacks& callbacks);

}  // namespace vd::ArchiveReader
