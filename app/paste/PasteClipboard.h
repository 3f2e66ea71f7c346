#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/Bytes.h"

namespace vd {

// The few clipboard operations the paste service needs, over the general
// clipboard. Type identifiers are the program's own (see PasteTypes).
class PasteClipboard {
 public:
  // One clipboard item: its types with their data, in the clipboard's order.
  using Item = std::vector<std::pair<std::string, Bytes>>;

  virtual ~PasteClipboard() = default;

  virtual std::int64_t changeCount() = 0;

  // Every item with every type that yields data.
  virtual std::vector<Item> items() = 0;

  // Replaces the whole content in one change: the items, then (when
  // `withURLs`) the file URLs, one item each; an empty item list and no
  // URLs leave the clipboard empty. Returns the change count right after.
  virtual std::int64_t replace(const std::vector<Item>& items, bool withURLs,
                               const std::vector<std::string>& fileURLs) = 0;

  // How many requests for content (not for the list of types) other clients
  // have made since our last `replace`. Nothing when the platform hands
  // over the data at write time, so nobody needs to wait for a fetch.
  virtual std::optional<std::int64_t> contentRequests() = 0;
};

}  // namespace vd
