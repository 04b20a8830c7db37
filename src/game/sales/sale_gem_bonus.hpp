#pragma once
// The gems a profitable sale pays on top of the price.
#include <cstdint>

namespace game {

// A share of the profit margin scaled by the player's level, plus one gem when no extra time
// was bought for the house; a sale without profit pays nothing, not even that one gem.
int32_t SaleGemBonus(int32_t offerPrice, int32_t spent, int32_t level, bool extraTimeAdded);

}  // namespace game
