/*
 * Fills one row with the figures of a sale, derives its profit, and passes the same numbers on to
 * the portfolio's totals. Labels that are not set are skipped.
 */
#include "game/sales/transaction_logic.hpp"

#include "engine/format.hpp"
#include "engine/ui/text.hpp"
#include "game/sales/portfolio_logic.hpp"

namespace game {

ENG_COMPONENT(TransactionLogic);

void TransactionLogic::FillValue(const std::string& _address, int32_t _buyPrice, int32_t _repairs, int32_t _sellPrice,
                                 bool _uploadToPlayfab) {
    address = _address;
    buyPrice = _buyPrice;
    repairs = _repairs;
    sellPrice = _sellPrice;
    // Bought for 100000, repaired for 15000 and sold for 120000 gives 5000; a loss comes out
    // negative.
    Profit = _sellPrice - _buyPrice - _repairs;
    if (profitText) profitText->color = PortfolioLogic::ProfitColor(Profit);
    if (addressText) addressText->text = address;
    if (buyPriceText) buyPriceText->text = eng::formatN0(buyPrice);
    if (repairsText) repairsText->text = eng::formatN0(repairs);
    if (sellPriceText) sellPriceText->text = eng::formatN0(sellPrice);
    if (profitText) profitText->text = eng::formatN0(Profit);
    // The screen may never have been shown yet, so its portfolio may not have woken.
    PortfolioLogic* portfolio = portfolioScreen ? portfolioScreen->GetComponent<PortfolioLogic>() : nullptr;
    // The row's own screen is preferred, and the running instance serves when that gives none.
    // With neither, the row is still filled but no totals change.
    if (!portfolio) portfolio = PortfolioLogic::Instance();
    if (portfolio)
        portfolio->UpdateTotals(buyPrice, repairs, sellPrice, Profit, _uploadToPlayfab);
}

}  // namespace game
