#pragma once
// The two tabs of the portfolio screen: the sold houses and the rentals. Opening the screen
// shows the sold tab and pushes the profit statistic again when the rentals' profit moved.
#include <cstdint>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

namespace eng {
struct Button;
struct Text;
}  // namespace eng

namespace game {

class PortfolioLogic;
class PortfolioRentLogic;

enum class PortfolioTabEnum : int32_t { Sold = 0, Renting = 1 };

class PortfolioTab : public eng::Component {
public:
    eng::Ref<eng::Button> button_tabSold, button_tabRenting;
    eng::Ref<eng::Text> text_buttonSold, text_buttonRent;
    eng::Color color_textEnable, color_textDisable;
    eng::Ref<eng::Object> obj_PortfolioSold, obj_PortfolioRent;
    eng::Ref<PortfolioRentLogic> rentLogic;
    eng::Ref<PortfolioLogic> portfolioLogic;
    int32_t oldRentProfitValue = 0;  // the rentals' profit last pushed
    PortfolioTabEnum currentTab = PortfolioTabEnum::Sold;

    void Awake() override;
    void OnEnable() override;
    void SetTab(PortfolioTabEnum tab);

    static void describe(eng::Describe<PortfolioTab>& d);
};

}  // namespace game
