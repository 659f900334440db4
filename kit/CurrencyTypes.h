#pragma once
// The currencies a price or a reward is counted in. Coins are the one the player holds.
#include <cstdint>

enum class CurrencyTypes : std::int32_t { Coins = 0, Other = 1 };
