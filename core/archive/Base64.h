#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/model/Bytes.h"

// Standard Base64 (RFC 4648 alphabet, with padding, no line breaks), read
// strictly: nothing else is an archive's image.
namespace vd::Base64 {

std::string encode(const Bytes& data);
// True exactly when decode() would succeed.
bool isStrict(std::string_view text);
std::optional<Bytes> decode(std::string_view text);

}  // namespace vd::Base64
