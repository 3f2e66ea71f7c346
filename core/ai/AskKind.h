#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vd {

// What a question about the history asks for. The raw text of each kind is
// its name; the declaration order is the list order.
enum class AskKind { any, link, email, phone, number, code, address };

inline constexpr std::array<AskKind, 7> allAskKinds = {AskKind::any,    AskKind::link, AskKind::email,
                                                       AskKind::phone,  AskKind::number, AskKind::code,
                                                       AskKind::address};

std::string_view id(AskKind kind);

// Exactly one of the raw texts, case-sensitively; anything else is no kind.
std::optional<AskKind> askKindFrom(std::string_view text);

}  // namespace vd
