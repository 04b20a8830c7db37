#include "game/sales/sale_gem_bonus.hpp"

#include <cmath>

namespace game {

int32_t SaleGemBonus(int32_t offerPrice, int32_t spent, int32_t level, bool extraTimeAdded) {
    if (spent >= offerPrice) return 0;
    // Single precision step by step, so the floor lands where the balance expects it.
    const float margin = static_cast<float>(offerPrice - spent) / static_cast<float>(offerPrice);
    const float scaled = margin * 100.0f / 5.0f * static_cast<float>(level);
    int32_t gems = static_cast<int32_t>(std::floor(scaled));
    if (!extraTimeAdded) gems += 1;
    return gems;
}

}  // namespace game
