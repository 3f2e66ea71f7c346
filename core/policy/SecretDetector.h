#pragma once

#include <string>
#include <string_view>

#include "core/policy/SecretVerdict.h"

// Judges a copied text: a one-time code (kept in memory only), a secret of a
// known kind, a text that merely looks like a random credential, or an
// ordinary text. Pure; usable from any thread. Texts are UTF-8; ill-formed
// bytes are read as U+FFFD.
namespace vd::SecretDetector {

using Verdict = SecretVerdict;

// The label of a text that only looks like a random credential.
inline constexpr std::string_view genericLabel = "Possible secret";

Verdict verdict(std::string_view text);

bool isOneTimeCode(std::string_view text);
bool isCodeMessage(std::string_view text);
bool looksLikeRandomToken(std::string_view text);

// The code to keep for a one-time-code text: a short text as copied,
// otherwise the code found in the message.
std::string codeValue(std::string_view text);

// A guess is not wiped from the pasteboard; a recognised secret is.
bool wipesClipboard(std::string_view label);

std::string mask(std::string_view text);

}  // namespace vd::SecretDetector
