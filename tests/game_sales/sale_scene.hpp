#pragma once
// The market with what accepting an offer reaches: the offer banner, the cards with their
// popups, and the portfolio screen with its row template and totals.
#include <string>
#include <vector>

#include "engine/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/sales/offer_attributes_logic.hpp"
#include "game/sales/offer_hud.hpp"
#include "game/sales/portfolio_logic.hpp"
#include "game/sales/transaction_logic.hpp"
#include "game_market_buy/market_scene.hpp"

namespace sales_test {

using namespace game;

struct SaleScene : market_test::MarketScene {
    explicit SaleScene(const std::string& name) : MarketScene(name) {
        std::filesystem::copy_file(eng::defaultAssetsDir() / "animators" / "banner.json",
                                   g.dir / "assets" / "animators" / "banner.json");
        eng::Object* b = w.createObject("OfferBanner", canvas);
        b->AddComponent<eng::Animator>()->controller = "banner";
        banner = b->AddComponent<OfferHUD>();
        banner->buyersImages = openHouse->BuyersImages;

        errorPopup = hidden(canvas, "Error");
        gemsPopup = hidden(canvas, "ExtraGems");
        gemsValue = label(gemsPopup, "Value");
        miniLoading = hidden(canvas, "MiniLoading");

        portfolioObject = hidden(canvas, "Portfolio");
        portfolio = portfolioObject->AddComponent<PortfolioLogic>();
        rows = w.createObject("Records", portfolioObject);
        eng::Object* templ = w.createObject("Record", rows);
        auto* row = templ->AddComponent<TransactionLogic>();
        row->isTemplate = true;
        row->profitText = label(templ, "Profit");
        row->portfolioScreen = portfolioObject;
        portfolio->recordObject = templ;
        portfolio->recordObjectParent = rows;
        portfolio->totalProfitText = label(portfolioObject, "TotalProfit");
        gc->portfolioScreen = portfolioObject;

        for (auto& ref : openHouse->OffersObjects) {
            OfferAttributesLogic* card = ref.get();
            card->openHouseScreen = openHouseObject;
            card->miniLoading = miniLoading;
            card->errorPopup = errorPopup;
            card->portfolioScreen = portfolioObject;
            card->extraGemsPopup = gemsPopup;
            card->extraGemsValueText = gemsValue;
        }
        w.frame(1.0 / 30);
    }

    // A house in progress with one buyer offering `offer`, bought for `bought` with `spent`
    // paid on it in all; it becomes current, which shows its buyer on the first card.
    HouseBaseValueHolder* house(const std::string& id, int32_t bought, int32_t spent, int32_t offer) {
        HouseBaseValueHolder* h = addHouse(id, bought + 50000, spent);
        h->housePrice = bought;
        h->houseAddress = "12 Elm Street";
        h->CleanAllOffersLists();  // a copy starts with the buyers of the house it was copied from
        h->BuyerImages->push_back(eng::Picture("buyer0"));
        h->buyersImagesNames->push_back("buyer0");
        h->OfferPrices->push_back(offer);
        SharedRequestMap requests;
        (*requests)[BuyerRequest::fixPaint] = true;
        h->BuyerRequests->push_back(requests);
        h->BuyerRequestsTexts->push_back({"- Paint Fix", "", "", ""});
        h->MakeThisHouseCurrent();
        return h;
    }
    OfferAttributesLogic* firstCard() const { return openHouse->OffersObjects[0].get(); }
    bool saleDone() const { return eng::Prefs::GetInt("OfferComplete", 1) == 1; }
    // The rows filled so far, whether or not the portfolio is open.
    std::vector<TransactionLogic*> filledRows() const {
        std::vector<TransactionLogic*> out;
        for (auto* row : rows->GetComponentsInChildren<TransactionLogic>(true))
            if (!row->isTemplate) out.push_back(row);
        return out;
    }
    // A statistic as the backend keeps it for this player.
    int32_t statistic(const std::string& name) {
        const auto reply = g.ask("GetLeaderboardAroundPlayer", {{"statisticName", name}, {"maxResultsCount", 1}});
        return reply["Leaderboard"][0]["StatValue"].get<int32_t>();
    }

    OfferHUD* banner;
    eng::Object *errorPopup, *gemsPopup, *miniLoading, *portfolioObject, *rows;
    eng::Text* gemsValue;
    PortfolioLogic* portfolio;
};

}  // namespace sales_test
