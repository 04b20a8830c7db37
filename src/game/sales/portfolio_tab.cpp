/*
 * Switches the portfolio screen between its sold and rented pages. Awake ties the two buttons to
 * SetTab, which sets pages, buttons and label colours together. OnEnable goes through SetTab as
 * well, then compares the rentals' total profit with the value kept from the last push to decide
 * whether the portfolio must update.
 */
#include "game/sales/portfolio_tab.hpp"

#include "engine/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/rental/portfolio_rent_logic.hpp"
#include "game/sales/portfolio_logic.hpp"

namespace game {
namespace {

// Without a rentals instance the profit reads as 0, which matches the initial oldRentProfitValue
// and so forces no update.
int32_t rentalProfit() {
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    return rentals ? rentals->GetRentHousePortfolioTotalProfit() : 0;
}

}  // namespace

ENG_COMPONENT(PortfolioTab);

void PortfolioTab::Awake() {
    if (button_tabRenting) button_tabRenting->onClick.AddListener([this] { SetTab(PortfolioTabEnum::Renting); });
    if (button_tabSold) button_tabSold->onClick.AddListener([this] { SetTab(PortfolioTabEnum::Sold); });
}

void PortfolioTab::OnEnable() {
    SetTab(PortfolioTabEnum::Sold);
    const int32_t profit = rentalProfit();
    // With 500 kept and 500 read nothing is pushed; with 650 read the update is forced and 650
    // becomes the value to compare next time.
    if (profit == oldRentProfitValue) {
        eng::Log::info("doesn't need to updated");
        return;
    }
    if (portfolioLogic) portfolioLogic->ForceUpdatePortfolioLogic();
    oldRentProfitValue = profit;
}

void PortfolioTab::SetTab(PortfolioTabEnum tab) {
    const bool sold = tab == PortfolioTabEnum::Sold;
    const bool renting = tab == PortfolioTabEnum::Renting;
    // The button of the page on show stops reacting, so only the other page can be picked.
    if (button_tabSold) button_tabSold->interactable = !sold;
    if (button_tabRenting) button_tabRenting->interactable = !renting;
    eng::SetActiveSelf(obj_PortfolioSold.get(), sold);
    eng::SetActiveSelf(obj_PortfolioRent.get(), renting);
    if (text_buttonSold) text_buttonSold->color = sold ? color_textDisable : color_textEnable;
    if (text_buttonRent) text_buttonRent->color = renting ? color_textDisable : color_textEnable;
    // The rental figures are refreshed on each switch to that page, after its object has been made
    // active.
    if (renting && rentLogic) rentLogic->UpdateValue();
}

void PortfolioTab::describe(eng::Describe<PortfolioTab>& d) {
    using P = PortfolioTab;
    d.field("button_tabSold", &P::button_tabSold);
    d.field("button_tabRenting", &P::button_tabRenting);
    d.field("text_buttonSold", &P::text_buttonSold);
    d.field("text_buttonRent", &P::text_buttonRent);
    d.field("color_textEnable", &P::color_textEnable);
    d.field("color_textDisable", &P::color_textDisable);
    d.field("obj_PortfolioSold", &P::obj_PortfolioSold);
    d.field("obj_PortfolioRent", &P::obj_PortfolioRent);
    d.field("rentLogic", &P::rentLogic);
    d.field("portfolioLogic", &P::portfolioLogic);
    d.field("oldRentProfitValue", &P::oldRentProfitValue);
    d.field("currentTab", &P::currentTab);
    d.method("SetTab", &P::SetTab);
}

}  // namespace game
