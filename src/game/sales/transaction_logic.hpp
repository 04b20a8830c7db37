#pragma once
// One row of the sold-house portfolio: the figures of one sale and the labels that show them.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace eng {
struct Text;
}

namespace game {

class TransactionLogic : public eng::Component {
public:
    std::string address;
    int32_t buyPrice = 0;
    int32_t repairs = 0;
    int32_t sellPrice = 0;
    int32_t Profit = 0;
    bool isTemplate = false;
    eng::Ref<eng::Text> addressText, buyPriceText, repairsText, sellPriceText, profitText;
    eng::Ref<eng::Object> portfolioScreen;

    // Shows one sale and adds it to the portfolio's totals (stored there with upload).
    void FillValue(const std::string& _address, int32_t _buyPrice, int32_t _repairs, int32_t _sellPrice,
                   bool _uploadToPlayfab);

    static void describe(eng::Describe<TransactionLogic>& d) {
        d.field("address", &TransactionLogic::address);
        d.field("buyPrice", &TransactionLogic::buyPrice);
        d.field("repairs", &TransactionLogic::repairs);
        d.field("sellPrice", &TransactionLogic::sellPrice);
        d.field("Profit", &TransactionLogic::Profit);
        d.field("isTemplate", &TransactionLogic::isTemplate);
        d.field("addressText", &TransactionLogic::addressText);
        d.field("buyPriceText", &TransactionLogic::buyPriceText);
        d.field("repairsText", &TransactionLogic::repairsText);
        d.field("sellPriceText", &TransactionLogic::sellPriceText);
        d.field("profitText", &TransactionLogic::profitText);
        d.field("portfolioScreen", &TransactionLogic::portfolioScreen);
        d.method("FillValue", &TransactionLogic::FillValue);
    }
};

}  // namespace game
