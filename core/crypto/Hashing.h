#pragma once

#include <string>
#include <string_view>

#include "core/model/Bytes.h"

namespace vd::Hashing {

// Digests as lowercase hexadecimal, two digits per byte. Text is hashed as
// its UTF-8 bytes exactly, without normalisation. None of these fail.
std::string sha256Hex(const Bytes& data);
std::string sha256Hex(std::string_view text);
std::string sha1Hex(std::string_view text);
std::string md5Hex(std::string_view text);

// The raw 32-byte SHA-256 digest.
Bytes sha256(std::string_view data);

// Lowercase hexadecimal of arbitrary bytes.
std::string hex(const unsigned char* data, std::size_t size);

// The value of one hexadecimal digit of either case, or -1 for any other
// character.
int hexDigit(char c);

}  // namespace vd::Hashing
