#pragma once
// SHA-256 of a byte string.
#include <array>
#include <cstdint>
#include <string_view>

namespace pb {

using Sha256 = std::array<std::uint8_t, 32>;
Sha256 sha256(std::string_view bytes);

}  // namespace pb
