#include "core/crypto/Hashing.h"

#include <openssl/evp.h>

namespace vd::Hashing {
namespace {

Bytes digest(const EVP_MD* md, const void* data, std::size_t size) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // EVP_Digest only fails on allocation failure; an empty result is then
  // better than a crash for a function documented as total.
  if (EVP_Digest(data, size, out, &len, md, nullptr) != 1) return {};
  return Bytes(out, out + len);
}

std::string hexDigest(const EVP_MD* md, const void* data, std::size_t size) {
  Bytes d = digest(md, data, size);
  return hex(d.data(), d.size());
}

}  // namespace

std::string hex(const unsigned char* data, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.resize(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out[2 * i] = digits[data[i] >> 4];
    out[2 * i + 1] = digits[data[i] & 0x0f];
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string sha256Hex(const Bytes& data) { return hexDigest(EVP_sha256(), data.data(), data.size()); }
std::string sha256Hex(std::string_view text) { return hexDigest(EVP_sha256(), text.data(), text.size()); }
std::string sha1Hex(std::string_view text) { return hexDigest(EVP_sha1(), text.data(), text.size()); }
std::string md5Hex(std::string_view text) { return hexDigest(EVP_md5(), text.data(), text.size()); }
Bytes sha256(std::string_view data) { return digest(EVP_sha256(), data.data(), data.size()); }

}  // namespace vd::Hashing
