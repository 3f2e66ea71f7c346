#include "core/archive/GcmStream.h"

#include <openssl/evp.h>

#include <climits>

#include "core/archive/ArchiveError.h"

namespace vd {

struct GcmStream::State {
  EVP_CIPHER_CTX* ctx = nullptr;
  bool sealing = true;
  ~State() { EVP_CIPHER_CTX_free(ctx); }
};

namespace {

[[noreturn]] void failed(const char* what) { throw ArchiveError::crypto(std::string("AES-GCM failed: ") + what); }

}  // namespace

GcmStream::GcmStream(std::unique_ptr<State> state) : s_(std::move(state)) {}
GcmStream::GcmStream(GcmStream&&) noexcept = default;
GcmStream& GcmStream::operator=(GcmStream&&) noexcept = default;
GcmStream::~GcmStream() = default;


std::unique_ptr<GcmStream::State> GcmStream::makeState(const Bytes& key, const Bytes& nonce, bool sealing) {
  if (key.size() != 32 || nonce.size() != GcmStream::nonceSize) failed("wrong key or nonce size");
  auto s = std::make_unique<GcmStream::State>();
  s->sealing = sealing;
  s->ctx = EVP_CIPHER_CTX_new();
  if (!s->ctx) failed("out of memory");
  const auto init = sealing ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  if (init(s->ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(s->ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(GcmStream::nonceSize), nullptr) != 1 ||
      init(s->ctx, nullptr, nullptr, key.data(), nonce.data()) != 1)
    failed("cannot set up the cipher");
  return s;
}

GcmStream GcmStream::sealing(const Bytes& key, const Bytes& nonce) { return GcmStream(makeState(key, nonce, true)); }
GcmStream GcmStream::opening(const Bytes& key, const Bytes& nonce) { return GcmStream(makeState(key, nonce, false)); }

void GcmStream::update(const std::uint8_t* data, std::size_t size, Bytes& out) {
  while (size > 0) {
    const int n = static_cast<int>(std::min<std::size_t>(size, 1 << 20));
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    int len = 0;
    const int ok = s_->sealing ? EVP_EncryptUpdate(s_->ctx, out.data() + at, &len, data, n)
                               : EVP_DecryptUpdate(s_->ctx, out.data() + at, &len, data, n);
    if (ok != 1) failed("update");
    out.resize(at + static_cast<std::size_t>(len));
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

Bytes GcmStream::finishSealing() {
  unsigned char rest[16];
  int len = 0;
  if (EVP_EncryptFinal_ex(s_->ctx, rest, &len) != 1) failed("final");
  Bytes tag(tagSize);
  if (EVP_CIPHER_CTX_ctrl(s_->ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize), tag.data()) != 1)
    failed("tag");
  return tag;
}

bool GcmStream::finishOpening(const Bytes& tag) {
  if (tag.size() != tagSize) return false;
  Bytes copy = tag;
  if (EVP_CIPHER_CTX_ctrl(s_->ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagSize), copy.data()) != 1)
    return false;
  unsigned char rest[16];
  int len = 0;
  return EVP_DecryptFinal_ex(s_->ctx, rest, &len) == 1;
}

}  // namespace vd
