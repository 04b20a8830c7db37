/*
 * Sets up the store for tests and gives them the steps a player takes. The constructor registers
 * the purchase store, sets the catalog, signs in, copies the backend's balances into the wallet
 * and then links the components to each other by reference. Tests call started() to let the
 * purchase manager initialize, trigger a purchase, and call answer() for the store's question.
 * Whatever should be seen before initialization has to be done before started(), since the
 * constructor does not wait for it.
 */
#pragma once
// The store's pieces in a headless world signed in on the embedded backend: the purchase
// manager with the store's confirmation popup, one gem pack on a gems screen, one cash offer
// on a cash screen, and the promotional offer with its picture.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/store/iap_manager.hpp"
#include "game/store/more_cash_logic.hpp"
#include "game/store/more_gems_attribute.hpp"
#include "game/store/promo_offer.hpp"
#include "game/store/purchase_confirmation.hpp"
#include "game/store/purchase_credits.hpp"
#include "game_profile/game_world.hpp"
#include "platform/purchases/purchase_store.hpp"

namespace gametest {

// One catalog entry for the offer. Only the custom data and the tradable flag vary; the price of
// 499 is in hundredths and is shown as $4.99.
inline plat::Json catalogItem(const std::string& customData, bool tradable = true) {
    return plat::Json{{"ItemId", "com.hollenbrook.tavrin.promooffer"},
                      {"DisplayName", "Starter Pack"},
                      {"Description", "Gems and cash"},
                      {"VirtualCurrencyPrices", {{"RM", 499}}},
                      {"CustomData", customData},
                      {"IsTradable", tradable},
                      {"ItemImageUrl", ""}};
}

struct StoreWorld : GameWorld {
    explicit StoreWorld(const std::string& name, plat::Json catalog = plat::Json::array(
                                                     {catalogItem("gemsRewardAmount=50;cashRewardAmount=20000")}))
        : GameWorld(name) {
        // The world takes ownership and hands back a reference, so store is valid only as long as
        // the world is.
        store = &world.setService(std::make_unique<plat::PurchaseStore>(world, kTestStoreKey));
        backend.service().setCatalog("main", catalog);
        writeFile(dir / "promo.png", pngBytes(600, 400));
        signInByDevice();
        // Comes after signing in, because the balances belong to the signed-in player. Starting
        // equal, any later difference between wallet and backend comes from the test itself.
        wallet->gems = balance("GM");
        wallet->cash = balance("CH");

        // Popups start hidden, so a visible one has been opened by the game during the test.
        auto popup = [&](const char* n) {
            eng::Object* o = world.createObject(n);
            o->SetActive(false);
            return eng::Ref<eng::Object>(o);
        };
        miniLoading = popup("MiniLoading");
        errorPopup = popup("ErrorPopup");
        successPopup = popup("SuccessPopup");
        noGemsPopup = popup("NoGemsPopup");

        iapObject = world.createObject("IAP");
        eng::Object* confirm = world.createObject("PurchaseConfirm");
        confirmation = confirm->AddComponent<game::PurchaseConfirmation>();
        // Hidden until the store has a question; answer() waits for this object to become active.
        confirm->SetActive(false);

        gemsScreen = world.createObject("GemsScreen");
        eng::Object* packObject = world.createObject("Pack1", gemsScreen);
        pack = packObject->AddComponent<game::MoreGemsAttribute>();
        pack->packID = "com.hollenbrook.tavrin.pack1";
        pack->GemsToAdd = 100;
        pack->USDPrice = 2;
        pack->miniLoading = miniLoading;
        pack->errorPopup = errorPopup;
        pack->successPopup = successPopup;
        pack->AddGemsScreenScreen = eng::Ref<eng::Object>(gemsScreen);
        // The object is still without its IAPManager component, which is added at the end of the
        // constructor. Nothing may buy through this reference before that.
        pack->IAPManager = eng::Ref<eng::Object>(iapObject);

        cashScreen = world.createObject("CashScreen");
        offer = world.createObject("Offer1", cashScreen)->AddComponent<game::MoreCashLogic>();
        // Trades 10 gems for 20000 cash: a wallet of 50 ends at 40.
        offer->gems = 10;
        offer->cash = 20000;
        offer->moreCashPopup = eng::Ref<eng::Object>(cashScreen);
        offer->successPopup = successPopup;
        offer->noGemsPopup = noGemsPopup;
        offer->errorPopup = errorPopup;
        offer->miniLoading = miniLoading;
        offer->IAPManager = eng::Ref<eng::Object>(iapObject);

        // Woken once its fields are set, as a scene does.
        eng::Object* promoObject = world.createObject("Promo");
        promoObject->SetActive(false);
        promoCanvas = world.createObject("PromoCanvas", promoObject);
        eng::Object* picture = world.createObject("Picture", promoCanvas);
        promoImage = picture->AddComponent<eng::Image>();
        promoButton = picture->AddComponent<eng::Button>();
        promo = promoObject->AddComponent<game::PlayFabManager>();
        promo->canvasObj = eng::Ref<eng::Object>(promoCanvas);
        promo->mainImage = eng::Ref<eng::Image>(promoImage);
        promo->url = "file://" + (dir / "promo.png").string();
        promo->titleId = "flipstead";
        promo->referencedPromoObject = eng::Ref<eng::Object>(packObject);
        promo->referencedPromoCashObject = eng::Ref<eng::Object>(&offer->object());
        promoObject->SetActive(true);

        // The popup reference is set after the component is added, so the manager cannot count on
        // it while being added. It starts only when frames run, and by then the reference is
        // there.
        iap = iapObject->AddComponent<game::IAPManager>();
        iap->confirmationPopup = eng::Ref<eng::Object>(confirm);
    }

    // Without an instance there is nothing left to credit, so an empty list stands in. It is
    // static because the function returns a reference that must outlive the call.
    const std::vector<game::PurchaseCredits::Pending>& PurchaseCreditsLeft() const {
        static const std::vector<game::PurchaseCredits::Pending> none;
        return game::PurchaseCredits::Instance() ? game::PurchaseCredits::Instance()->pending() : none;
    }
    // A null reference counts as not shown, so EXPECT_FALSE(shown(x)) also passes for an object
    // that was never set.
    bool shown(const eng::Ref<eng::Object>& o) const { return o && o->activeSelf(); }
    bool shown(const eng::Object* o) const { return o && o->activeSelf(); }

    // Frames until the store's question is up, then the player's answer.
    void answer(bool confirmed) {
        // A failed ASSERT leaves only this helper. The question then stays unanswered and the
        // calling test goes on to its own checks.
        ASSERT_TRUE(runUntil([&] { return confirmation->object().activeSelf(); })) << "the store asks first";
        if (confirmed) confirmation->Confirm();
        else confirmation->Cancel();
    }
    // Waits for both the manager's state and its log line. Before this, a pack's Purchase() ends
    // with "Not initialized" and changes nothing.
    void started() {
        ASSERT_TRUE(runUntil([&] { return iap->IsInitialized() && logged("OnInitialized: PASS"); }));
    }

    // The raw pointers here are borrowed: the world owns the store and the objects with their
    // components, and nothing here deletes them.
    plat::PurchaseStore* store = nullptr;
    // The pack and the cash offer share these popups, apart from noGemsPopup, which only the offer
    // gets. Seeing one open does not tell which of the two opened it.
    eng::Ref<eng::Object> miniLoading, errorPopup, successPopup, noGemsPopup;
    eng::Object* iapObject = nullptr;
    eng::Object* gemsScreen = nullptr;
    eng::Object* cashScreen = nullptr;
    eng::Object* promoCanvas = nullptr;
    eng::Image* promoImage = nullptr;
    eng::Button* promoButton = nullptr;
    game::IAPManager* iap = nullptr;
    game::PurchaseConfirmation* confirmation = nullptr;
    game::MoreGemsAttribute* pack = nullptr;
    game::MoreCashLogic* offer = nullptr;
    game::PlayFabManager* promo = nullptr;
};

}  // namespace gametest
