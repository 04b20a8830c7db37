#pragma once
// The renting tab of the portfolio: every rental with its money figures, and the totals.
// Rows are kept and reused between updates.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "game/rental/player_rent_house_logic.hpp"

namespace eng {
struct Text;
}

namespace game {

class PortfolioRentLogic_UI : public eng::Component {
public:
    eng::Ref<eng::Text> text_address, text_buyPrice, text_repairCost, text_monthlyIncome, text_totalEarn;

    void SetValue(std::string address, int32_t buyPrice, int32_t repairCost, int32_t monthlyIncome,
                  int32_t totalEarn);

    static void describe(eng::Describe<PortfolioRentLogic_UI>& d);
};

class PortfolioRentLogic : public eng::Component {
public:
    eng::Ref<eng::Object> root;
    eng::Ref<eng::Object> uiTemplate;
    eng::Ref<eng::Text> text_totalBuy, text_totalRepair, text_totalMonthlyIncome, text_totalEarn;
    std::vector<RentHousePortfolio> portfolios;
    std::vector<eng::Ref<eng::Object>> pools;

    void UpdateValue();
    void GetTotalRentHouseValue(int32_t& totalProfit, int32_t& totalRepair, int32_t& totalHouse);

    static void describe(eng::Describe<PortfolioRentLogic>& d);

private:
    void refill();
    PortfolioRentLogic_UI* takeRow();
};

}  // namespace game
