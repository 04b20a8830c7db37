/*
 * WorkshopWorld extends HouseWorld: SetUp creates the workshop, its popups, the strip, the wallet
 * and the controller, and links them by hand. The panel and the tier popup both point at the
 * workshop, which in turn points at the tier popup and the crew suggestion. Tests then set hires,
 * start work and look at notifications through the helpers at the end. The base SetUp has to run
 * first, because the world, panel and tuning used here come from it.
 */
#pragma once
// The house world with the workshop on top: the tier popup, the crew suggestion, the work
// strip, the wallet and the scene controller that spends the cash.
#include "engine/prefs.hpp"
#include "engine/time.hpp"
#include "engine/ui/text.hpp"
#include "game/market/game_controller.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/renovation/crew_suggestion_popup.hpp"
#include "game/renovation/fix_upgrade_logic.hpp"
#include "game/renovation/house_workshop_logic.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game_flip/house_fixture.hpp"
#include "work_strip.hpp"

namespace workshop_test {

using namespace game;

class WorkshopWorld : public flip_test::HouseWorld {
protected:
    HouseWorkshopLogic* workshop = nullptr;
    FixUpgradeLogic* tiers = nullptr;
    CrewSuggestionPopup* suggestion = nullptr;
    HUDManager* hud = nullptr;
    PlayerDataWarehouse* wallet = nullptr;
    GameController* gc = nullptr;
    eng::Object* noMoney = nullptr;
    eng::Prefs prefs;

    void SetUp() override {
        HouseWorld::SetUp();
        // Makes this fixture's own store the current one. It is a member, so TearDown has to unset
        // the pointer before the fixture is destroyed.
        eng::Prefs::setCurrent(&prefs);
        // Fixed here so that what tests expect does not shift with the tuning's own values.
        tuning->houseSpecsStandardMax = 50;
        tuning->houseSpecsImprovedMax = 75;
        tuning->numberOfHousesToPredict = 0;
        wallet = world.createObject("Wallet")->AddComponent<PlayerDataWarehouse>();
        wallet->cash = 100000;
        // Without a canvas the strip has no parent object, and without an asset folder no animator
        // file is copied.
        hud = renovation_test::makeWorkStrip(world, nullptr);

        eng::Object* ws = world.createObject("Workshop");
        workshop = ws->AddComponent<HouseWorkshopLogic>();
        // Three tables of pointers to the workshop's fields, in the same spec order, let one loop
        // create and assign 18 objects. Another spec would need an entry in each table and a
        // higher loop bound.
        eng::Ref<eng::Text>* labels[6] = {&workshop->paintButtonText,   &workshop->flooringButtonText,
                                          &workshop->bathroomButtonText, &workshop->kitchenButtonText,
                                          &workshop->roofButtonText,     &workshop->curbButtonText};
        eng::Ref<eng::Object>* timers[6] = {&workshop->timerPaintButton,   &workshop->timerFlooringButton,
                                            &workshop->timerBathroomButton, &workshop->timerKitchenButton,
                                            &workshop->timerRoofButton,     &workshop->timerCurbButton};
        eng::Ref<eng::Object>* maxes[6] = {&workshop->paintMax,   &workshop->flooringMax, &workshop->bathroomMax,
                                           &workshop->kitchenMax, &workshop->roofMax,     &workshop->curbMax};
        for (int i = 0; i < 6; ++i) {
            *labels[i] = world.createObject("Label", ws)->AddComponent<eng::Text>();
            *timers[i] = world.createObject("Timer", ws);
            *maxes[i] = world.createObject("Max", ws);
        }
        panel->houseWorkShopLogicScript = workshop;

        eng::Object* popup = world.createObject("Tiers");
        tiers = popup->AddComponent<FixUpgradeLogic>();
        tiers->title = world.createObject("Title", popup)->AddComponent<eng::Text>();
        tiers->standardButton = world.createObject("Standard", popup);
        tiers->improvedButton = world.createObject("Improved", popup);
        tiers->highendButton = world.createObject("Highend", popup);
        tiers->standardPriceText = world.createObject("StandardPrice", popup)->AddComponent<eng::Text>();
        tiers->improvedPriceText = world.createObject("ImprovedPrice", popup)->AddComponent<eng::Text>();
        tiers->highendPriceText = world.createObject("HighendPrice", popup)->AddComponent<eng::Text>();
        tiers->houseWorkshopLogic = workshop;
        // Created outside the tier popup, so hiding or closing the popup does not take the error
        // message with it; it needs its own SetActive(false).
        tiers->errorPopup = world.createObject("Error");
        tiers->errorPopup->SetActive(false);
        // Starts closed, as does the crew suggestion below; the parts are linked first, so opening
        // it later finds them in place.
        popup->SetActive(false);
        workshop->fixUpgradePopup = tiers;

        eng::Object* crew = world.createObject("NeedMoreWorkers");
        suggestion = crew->AddComponent<CrewSuggestionPopup>();
        suggestion->body = world.createObject("Body", crew)->AddComponent<eng::Text>();
        crew->SetActive(false);
        workshop->needMoreWorkers = crew;

        eng::Object* gcObject = world.createObject("GameController");
        gc = gcObject->AddComponent<GameController>();
        noMoney = world.createObject("NoMoney");
        noMoney->SetActive(false);
        gc->noMoneyPopup = noMoney;
        // The frame lets the controller start and schedule its checks. Cancelling before that
        // would leave nothing to cancel, and the checks would be scheduled afterwards.
        frames(1);
        // No chance delays in the middle of a measured job.
        gc->cancel("HeavyRainParticle");
        gc->cancel("DelayedRainCheck");
    }

    void TearDown() override {
        // Cleared before the base teardown, so nothing is left pointing at a member that is about
        // to go away.
        eng::Prefs::setCurrent(nullptr);
        HouseWorld::TearDown();
    }

    void hire(std::initializer_list<WrokerManager> kinds) {
        // Sets the flags of the current house directly, without paying and without putting icons
        // on the strip.
        for (WrokerManager k : kinds) (*panel->currentActiveWorkerManagerDic)[k] = true;
    }

    // Seconds until a pending notification with this text fires; -1 when none is.
    double notificationIn(const std::string& text) {
        // Notifications are stored under an id made from their text, so the text has to match
        // exactly. A notification due 300 seconds from now gives about 300.
        auto it = notes->scheduled().find(LocalNotificationManager::GetUniqueId(text));
        if (it == notes->scheduled().end()) return -1;
        return it->second.fireUtc - eng::Time::nowUtc();
    }

    // Chooses a spec and tier as the popup would and starts the work, unpaid.
    void start(const std::string& spec, PurchaseType tier) {
        workshop->FixUpgradeButton(spec);
        // Set between the two calls: the button chooses the spec, and the tier must be in place
        // before PostPurchase starts the work with it.
        workshop->pt = tier;
        workshop->PostPurchase();
    }
};

}  // namespace workshop_test
