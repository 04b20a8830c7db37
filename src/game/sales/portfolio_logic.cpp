/*
 * Keeps the history of sold houses as four parallel lists, with a row on screen for each sale and
 * running totals under them. A new sale goes through AddTransaction with the upload flag set,
 * which extends the lists; UpdateTotals with that flag then stores everything in the backend, and
 * a successful save sends the statistics. Saved text takes the other way: LoadStoredText replaces
 * the lists, and Refresh draws rows from them without uploading. Closing the screen may lead on to
 * the account prompt.
 */
#include "game/sales/portfolio_logic.hpp"

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/ref.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/market/game_controller.hpp"
#include "game/profile/account_upgrade_screen.hpp"
#include "game/profile/leaderboard_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/transaction_logic.hpp"

namespace game {
namespace {

eng::Ref<PortfolioLogic> instance;

constexpr double kScrollDelay = 0.2;
constexpr double kPromptDelay = 0.3;

void setLabel(eng::Text* label, int32_t value) {
    if (label) label->text = eng::formatN0(value);
}

}  // namespace

ENG_COMPONENT(PortfolioLogic);

PortfolioLogic* PortfolioLogic::Instance() { return instance.get(); }

eng::Color PortfolioLogic::ProfitColor(int64_t profit) {
    // A profit of exactly zero counts as a gain and is drawn green.
    return profit < 0 ? eng::Color::rgb255(251, 13, 27) : eng::Color::rgb255(55, 149, 55);
}

void PortfolioLogic::Awake() { instance = eng::Ref<PortfolioLogic>(this); }

void PortfolioLogic::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void PortfolioLogic::OnEnable() {
    // The newest sale sits at the bottom of the list.
    after(kScrollDelay, [this] {
        // The scroll view is looked up by tag on each opening; if no object carries the tag, the
        // reference already held is used.
        if (eng::Object* tagged = world().FindWithTag("portfolioScroll"))
            portfolioScroll = eng::Ref<eng::ScrollRect>(tagged->GetComponent<eng::ScrollRect>());
        if (portfolioScroll) portfolioScroll->verticalNormalizedPosition = 0;
    }, "ScrollToNewest");
}

// The wish to go on to the listing holds for one showing of the screen only.
void PortfolioLogic::OnDisable() { needToOpenHouseListing = false; }

void PortfolioLogic::AddTransaction(const std::string& _address, int32_t _buyPrice, int32_t _totalRepairs,
                                    int32_t _sellPrice, bool _uploadToPlayfab) {
    if (!recordObject) return;
    auto* templ = recordObject->GetComponent<TransactionLogic>();
    if (!templ) return;
    TransactionLogic* row = templ;
    // The first transaction uses the template row itself; each later one gets a copy of it under
    // the list's parent. Clearing the flag is what switches between the two.
    if (templ->isTemplate) {
        templ->isTemplate = false;
    } else {
        eng::Object* copy = world().Instantiate(*recordObject, recordObjectParent.get());
        if (!copy) return;
        copy->localPosition = recordObject->localPosition;
        row = copy->GetComponent<TransactionLogic>();
    }
    row->object().localScale = recordObject->localScale;
    // Only a new sale extends the lists. Refresh passes false because its entries come from these
    // same lists, and appending would store each sale twice. All four must grow together, as a
    // sale is identified by its index alone.
    if (_uploadToPlayfab) {
        address.push_back(_address);
        buyPrices.push_back(_buyPrice);
        repairs.push_back(_totalRepairs);
        sellPrices.push_back(_sellPrice);
    }
    row->FillValue(_address, _buyPrice, _totalRepairs, _sellPrice, _uploadToPlayfab);
}

// The profit is taken as given and not worked out from the other three amounts, so the caller must
// pass figures that agree.
void PortfolioLogic::UpdateTotals(int32_t _buyPrice, int32_t _repairs, int32_t _sellPrice, int32_t _profit,
                                  bool _uploadToPlayfab) {
    totalBuyPrice += _buyPrice;
    totalRepairs += _repairs;
    totalSellPrice += _sellPrice;
    totalProfit += _profit;
    redrawTotals();
    if (_uploadToPlayfab) store();
}

void PortfolioLogic::redrawTotals() {
    if (totalProfitText) totalProfitText->color = ProfitColor(totalProfit);
    setLabel(totalBuyPriceText.get(), totalBuyPrice);
    setLabel(totalRepairsText.get(), totalRepairs);
    setLabel(totalSalePriceText.get(), totalSellPrice);
    setLabel(totalProfitText.get(), totalProfit);
}

void PortfolioLogic::store() {
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) return;
    // The answer may arrive after the screen is destroyed; the reference is then empty and the
    // follow-up is skipped.
    eng::Ref<PortfolioLogic> self(this);
    gateway->UpdateUserData(
        PlayfabManager::DataMap{{kStorageKey, ToStoredText()}},
        [self](const eng::Json&) {
            eng::Log::info("UpdatePortfolioSuccess");
            if (self) self->ForceUpdatePortfolioLogic();
        },
        [](const plat::BackendError& e) {
            eng::Log::error("UpdatePortfolioFailed error: " + PlayfabManager::ErrorText(e));
        });
}

void PortfolioLogic::Refresh() {
    // The totals start from zero because the rows are about to be added again; keeping the old
    // sums would count each sale twice.
    ResetTotals();
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    PlayfabManager* gateway = PlayfabManager::Instance();
    // One-time resend of the full number of sales. The flag is cleared as soon as the request is
    // sent, without waiting for an answer, so a failed request is not repeated from here.
    if (wallet && wallet->kickLeaderboard && gateway) {
        gateway->UpdatePlayerStatistics("SoldHouses", static_cast<int32_t>(address.size()), nullptr, nullptr);
        wallet->kickLeaderboard = false;
    }
    // A list cut short by hand reads only as far as all four go.
    const size_t n = std::min({address.size(), buyPrices.size(), repairs.size(), sellPrices.size()});
    for (size_t i = 0; i < n; ++i) AddTransaction(address[i], buyPrices[i], repairs[i], sellPrices[i], false);
    redrawTotals();
}

void PortfolioLogic::ForceUpdatePortfolioLogic() {
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) return;
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    // The published profit joins rentals and sales, unlike the total on this screen, which covers
    // sales only. Without rental logic that part counts as zero.
    const int32_t profit = (rentals ? rentals->GetRentHousePortfolioTotalProfit() : 0) + totalProfit;
    // The requests are chained: the sale count goes out only after the profit was accepted, and
    // the leaderboard is refreshed only after the count, so it is not reloaded between the two. A
    // failed profit update ends the chain.
    gateway->UpdatePlayerStatistics(
        "Profit", profit,
        [](const eng::Json&) {
            eng::Log::info("UpdateStatisticsSuccess");
            // Fetched again because the gateway may be gone by the time the answer comes.
            PlayfabManager* again = PlayfabManager::Instance();
            if (!again) return;
            again->UpdatePlayerStatistics(
                "SoldHouses", 1,
                [](const eng::Json&) {
                    GameController* gc = GameController::Instance();
                    if (auto* board = gc ? LeaderboardManager::Of(gc->LeaderboardScreen.get()) : nullptr)
                        board->RefreshLeaderboard();
                },
                nullptr);
        },
        [](const plat::BackendError& e) {
            eng::Log::error("UpdateStatisticsFailed error: " + PlayfabManager::ErrorText(e));
        });
}

void PortfolioLogic::showAccountPrompt(eng::Ref<eng::Object> thenOpen) {
    AccountUpgradeScreen* upgrade = AccountUpgradeScreen::Instance();
    if (upgrade && upgrade->ShouldUpgradeAccount()) upgrade->CheckAccountStateFromHouseSale(thenOpen);
}

void PortfolioLogic::ClosePopupWithCheck() {
    // Read before hiding, since OnDisable resets the flag when the screen goes inactive.
    const bool leadOn = needToOpenHouseListing;
    eng::SetActiveSelf(&object(), false);
    if (!leadOn) {
        showAccountPrompt({});
        return;
    }
    // The timer lives on the controller: this screen is hidden by now.
    if (GameController* gc = GameController::Instance()) {
        eng::Ref<GameController> self(gc);
        gc->after(kPromptDelay, [this_ = eng::Ref<PortfolioLogic>(this), self] {
            // Both references are checked when the timer fires, as either object may have gone in
            // the meantime. The listing screen is also read at that moment, not when the popup
            // closes.
            if (this_ && self) this_->showAccountPrompt(self->houseListingScreen);
        }, "PortfolioAccountPrompt");
    }
}

void PortfolioLogic::ResetTotals() {
    totalBuyPrice = 0;
    totalRepairs = 0;
    totalSellPrice = 0;
    totalProfit = 0;
}

// Writes the record through its type description, so more than the four lists can end up in the
// text; LoadStoredText picks out just those.
std::string PortfolioLogic::ToStoredText() const {
    return eng::recordToJson(eng::typeInfo<PortfolioLogic>(), this, eng::JsonContext{}).dump();
}

// Replaces the four lists or, on failure, leaves them as they were and returns false. Neither rows
// nor totals change here; Refresh has to follow for the screen to show the new lists.
bool PortfolioLogic::LoadStoredText(std::string_view text, std::string* error) {
    const std::optional<eng::Json> stored = eng::parseObject(text, error);
    if (!stored) return false;
    const eng::Json& j = *stored;
    // Only the lists mean anything here; the rest belongs to the running screen.
    PortfolioLogic read;
    // Only the four named entries are copied over, so stored totals or flags cannot overwrite the
    // live ones. Decoding goes into a separate object, because an exception half-way would
    // otherwise leave some lists new and others old.
    eng::Json lists = eng::Json::object();
    for (const char* name : {"address", "buyPrices", "repairs", "sellPrices"})
        if (auto it = j.find(name); it != j.end()) lists[name] = *it;
    try {
        eng::recordFromJson(eng::typeInfo<PortfolioLogic>(), lists, &read, eng::JsonContext{});
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    address = std::move(read.address);
    buyPrices = std::move(read.buyPrices);
    repairs = std::move(read.repairs);
    sellPrices = std::move(read.sellPrices);
    return true;
}

void PortfolioLogic::describe(eng::Describe<PortfolioLogic>& d) {
    using P = PortfolioLogic;
    d.field("recordObject", &P::recordObject);
    d.field("recordObjectParent", &P::recordObjectParent);
    d.field("totalBuyPriceText", &P::totalBuyPriceText);
    d.field("totalRepairsText", &P::totalRepairsText);
    d.field("totalSalePriceText", &P::totalSalePriceText);
    d.field("totalProfitText", &P::totalProfitText);
    d.field("totalBuyPrice", &P::totalBuyPrice);
    d.field("totalRepairs", &P::totalRepairs);
    d.field("totalSellPrice", &P::totalSellPrice);
    d.field("totalProfit", &P::totalProfit);
    // These four names are also the keys LoadStoredText looks for. Renaming one here alone would
    // make saved sales unreadable.
    d.field("address", &P::address);
    d.field("buyPrices", &P::buyPrices);
    d.field("repairs", &P::repairs);
    d.field("sellPrices", &P::sellPrices);
    d.field("rentLogic", &P::rentLogic);
    d.field("needToOpenHouseListing", &P::needToOpenHouseListing);
    d.field("portfolioScroll", &P::portfolioScroll);
    d.method("AddTransaction", &P::AddTransaction);
    d.method("Refresh", &P::Refresh);
    d.method("ForceUpdatePortfolioLogic", &P::ForceUpdatePortfolioLogic);
    d.method("ClosePopupWithCheck", &P::ClosePopupWithCheck);
    d.method("ResetTotals", &P::ResetTotals);
}

}  // namespace game
