#pragma once
// The store's pictures: the gem pack piles, the cash stacks of the exchange offers and the
// promotional pack's card.

#include "canvas.hpp"

namespace art {

inline constexpr int kGemPacks = 6, kCashOffers = 4;
inline constexpr int kStorePictureSize = 256;
inline constexpr int kPromoWidth = 860, kPromoHeight = 560;

// Pack 1 is a single gem; each pack after it a bigger pile.
void paintGemPack(Canvas& canvas, int pack);
void paintCashStack(Canvas& canvas, int offer);
void paintPromoOffer(Canvas& canvas);

}  // namespace art
