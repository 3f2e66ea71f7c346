#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/model/Bytes.h"

namespace vd {

// AES-256-GCM over a stream of any length, in the sealed layout that
// BlobVault writes whole (nonce, ciphertext, tag; no additional data): the
// ciphertext comes out as the plaintext goes in, and the tag last, so
// neither side holds the whole payload. Throws ArchiveError (crypto).
class GcmStream {
 public:
  static constexpr std::size_t nonceSize = 12;
  static constexpr std::size_t tagSize = 16;

  static GcmStream sealing(const Bytes& key, const Bytes& nonce);
  static GcmStream opening(const Bytes& key, const Bytes& nonce);
  GcmStream(GcmStream&&) noexcept;
  GcmStream& operator=(GcmStream&&) noexcept;
  ~GcmStream();

  // Appends the transformed bytes to `out`.
  void update(const std::uint8_t* data, std::size_t size, Bytes& out);
  // Sealing: the tag.
  Bytes finishSealing();
  // Opening: whether everything that came through is authentic under the
  // tag. Nothing that came out before may be trusted until this is true.
  bool finishOpening(const Bytes& tag);

 private:
  struct State;
  explicit GcmStream(std::unique_ptr<State> state);
  static std::unique_ptr<State> makeState(const Bytes& key, const Bytes& nonce, bool sealing);
  std::unique_ptr<State> s_;
};

}  // namespace vd
