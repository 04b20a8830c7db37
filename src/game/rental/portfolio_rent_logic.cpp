/*
 * Shows the rentals as a list of rows with their totals, and gives the same kind of sums to a
 * caller that wants only the numbers. Both paths first fetch the current records from
 * PlayerRentHouseLogic, so the figures are as fresh as the last call. Row objects stay in a pool,
 * where a row's own active flag tells whether it is in use. That is why an update switches them
 * all off before it hands them out again.
 */
#include "game/rental/portfolio_rent_logic.hpp"

#include "engine/format.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"

namespace game {

void PortfolioRentLogic_UI::SetValue(std::string address, int32_t buyPrice, int32_t repairCost,
                                     int32_t monthlyIncome, int32_t totalEarn) {
    if (auto* t = text_address.get()) t->text = std::move(address);
    if (auto* t = text_buyPrice.get()) t->text = eng::formatN0(buyPrice);
    if (auto* t = text_repairCost.get()) t->text = eng::formatN0(repairCost);
    if (auto* t = text_monthlyIncome.get()) t->text = eng::formatN0(monthlyIncome);
    if (auto* t = text_totalEarn.get()) t->text = eng::formatN0(totalEarn);
}

void PortfolioRentLogic_UI::describe(eng::Describe<PortfolioRentLogic_UI>& d) {
    using U = PortfolioRentLogic_UI;
    d.field("text_address", &U::text_address);
    d.field("text_buyPrice", &U::text_buyPrice);
    d.field("text_repairCost", &U::text_repairCost);
    d.field("text_monthlyIncome", &U::text_monthlyIncome);
    d.field("text_totalEarn", &U::text_totalEarn);
    d.method("SetValue", &U::SetValue);
}

ENG_COMPONENT(PortfolioRentLogic_UI);

// Without a rental logic instance the list is emptied, so callers get zero totals, not the figures
// of an earlier call.
void PortfolioRentLogic::refill() {
    if (auto* rentals = PlayerRentHouseLogic::Instance()) rentals->FetchRentHousePortfolioList(portfolios);
    else portfolios.clear();
}

PortfolioRentLogic_UI* PortfolioRentLogic::takeRow() {
    for (auto& pooled : pools)
        if (eng::Object* o = pooled.get(); o && !o->activeSelf()) {
            // Switching the row on also marks it as taken, so the next call in the same update
            // passes it by.
            o->SetActive(true);
            return o->GetComponent<PortfolioRentLogic_UI>();
        }
    // With no template and no free row the caller gets null: that rental is not drawn but still
    // counts in the totals.
    if (!uiTemplate) return nullptr;
    eng::Object* copy = world().Instantiate(*uiTemplate, root.get());
    if (!copy) return nullptr;
    copy->SetActive(true);
    pools.push_back(eng::Ref<eng::Object>(copy));
    return copy->GetComponent<PortfolioRentLogic_UI>();
}

void PortfolioRentLogic::UpdateValue() {
    for (auto& pooled : pools) eng::SetActiveSelf(pooled.get(), false);
    refill();
    // The sums are 64-bit because several 32-bit house prices together can exceed the 32-bit
    // range.
    int64_t buy = 0, repair = 0, income = 0, earn = 0;
    for (const RentHousePortfolio& p : portfolios) {
        if (PortfolioRentLogic_UI* row = takeRow())
            row->SetValue(p.houseAddress, p.buyPrice, p.repairCost, p.monthlyIncome, p.totalEarn);
        buy += p.buyPrice;
        repair += p.repairCost;
        income += p.monthlyIncome;
        earn += p.totalEarn;
    }
    if (auto* t = text_totalBuy.get()) t->text = eng::formatN0(buy);
    if (auto* t = text_totalRepair.get()) t->text = eng::formatN0(repair);
    if (auto* t = text_totalMonthlyIncome.get()) t->text = eng::formatN0(income);
    if (auto* t = text_totalEarn.get()) t->text = eng::formatN0(earn);
}

void PortfolioRentLogic::GetTotalRentHouseValue(int32_t& totalProfit, int32_t& totalRepair, int32_t& totalHouse) {
    refill();
    int32_t earn = 0, buy = 0;
    totalRepair = 0;
    for (const RentHousePortfolio& p : portfolios) {
        earn += p.totalEarn;
        buy += p.buyPrice;
        totalRepair += p.repairCost;
    }
    totalHouse = static_cast<int32_t>(portfolios.size());
    // The purchase counts as a cost: 5,000 earned on a 100,000 house with 2,000 of repairs gives
    // -97,000.
    totalProfit = earn - buy - totalRepair;
}

void PortfolioRentLogic::describe(eng::Describe<PortfolioRentLogic>& d) {
    using P = PortfolioRentLogic;
    d.field("root", &P::root);
    d.field("uiTemplate", &P::uiTemplate);
    d.field("text_totalBuy", &P::text_totalBuy);
    d.field("text_totalRepair", &P::text_totalRepair);
    d.field("text_totalMonthlyIncome", &P::text_totalMonthlyIncome);
    d.field("text_totalEarn", &P::text_totalEarn);
    // Both lists are rebuilt while running, by refill and takeRow, so they are kept out of the
    // stored form.
    d.field("portfolios", &P::portfolios).notStored();
    d.field("pools", &P::pools).notStored();
    d.method("UpdateValue", &P::UpdateValue);
}

ENG_COMPONENT(PortfolioRentLogic);

}  // namespace game
