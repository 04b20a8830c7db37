// The tutorial's steps in a small scene: each shows its box and arrow once, the device
// remembers it, the finished tutorial is recorded on the backend and then silences every
// counted step; the main buttons' guard with and without a house to act on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/market/game_controller.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/renovation/worker_highlight_handler.hpp"
#include "game/sales/house_objective_logic.hpp"
#include "game/sales/transaction_logic.hpp"
#include "game/ui/closing_script.hpp"
#include "game/ui/press_validation.hpp"
#include "game/ui/tut_controller.hpp"
#include "game/ui/tut_managers.hpp"
#include "game/ui/tut_open_house.hpp"
#include "game/ui/tut_rain.hpp"
#include "game/ui/tut_store_listing.hpp"
#include "game_flip/house_fixture.hpp"

using namespace game;
namespace fs = std::filesystem;

namespace {

const char* const kCounted[] = {"tut_storelisting", "tut_openhouse", "tut_workshop", "tut_renovationManagers",
                                "tut_managers",     "tut_HUD",       "tut_rain"};

// Fixture that builds the tutorial's objects by hand and keeps the device settings in a real file,
// so that a restart can be played through. Each tutorial box or arrow is a numbered plain object,
// and a test compares the set of numbers on show.
class Tutorial : public flip_test::HouseWorld {
protected:
    // The process id in the name keeps test processes running side by side from sharing a settings
    // file.
    fs::path dir = fs::temp_directory_path() / ("fs_tutorial_" + std::to_string(::getpid()));
    std::unique_ptr<eng::Prefs> prefs;
    PlayerDataWarehouse* wallet = nullptr;
    GameController* gc = nullptr;
    TutController* tut = nullptr;
    std::vector<eng::Object*> elements;
    eng::Object *listing = nullptr, *listingClose = nullptr, *purpose = nullptr, *openHouseHost = nullptr;
    eng::Object *finishPopup = nullptr, *crew = nullptr, *managers = nullptr, *delayPopup = nullptr;
    eng::Object *stopRain = nullptr, *otherPopup = nullptr;
    eng::Text* delayText = nullptr;
    std::vector<eng::Object*> scene;  // what a restart rebuilds

    void SetUp() override {
        HouseWorld::SetUp();
        // Removes what an earlier process with the same id may have left, so the tests start with
        // no flags stored.
        fs::remove_all(dir);
        fs::create_directories(dir);
        prefs = std::make_unique<eng::Prefs>(dir / "prefs.json");
        // The settings in use are a plain pointer to an object owned here, so it is set before any
        // script is created and cleared before the object goes.
        eng::Prefs::setCurrent(prefs.get());
        wallet = world.createObject("Wallet")->AddComponent<PlayerDataWarehouse>();
        eng::Object* gcObject = world.createObject("GameController");
        gc = gcObject->AddComponent<GameController>();
        stopRain = world.createObject("StopRain");
        stopRain->SetActive(false);
        gc->stopRainPopup = stopRain;
        // The controller needs a frame to start. Only then are there scheduled rain calls to
        // cancel; left in place they could bring rain into a test on their own.
        frames(1);
        gc->cancel("HeavyRainParticle");
        gc->cancel("DelayedRainCheck");
        build();
    }
    void TearDown() override {
        // The pointer is cleared first, so nothing can reach the settings object once reset has
        // destroyed it. The folder goes after its owner.
        eng::Prefs::setCurrent(nullptr);
        prefs.reset();
        fs::remove_all(dir);
        HouseWorld::TearDown();
    }

    // Components are added to these objects while they are inactive, so a step is not triggered
    // before its references are wired.
    eng::Object* hidden(const std::string& name, eng::Object* parent = nullptr) {
        eng::Object* o = world.createObject(name, parent);
        o->SetActive(false);
        return o;
    }
    // Creates a hidden object, stores it in the given member, notes it for removal at a restart
    // and puts the step's component on it. The returned component is left for the caller to wire
    // up.
    template <class T>
    T* host(eng::Object*& o, const std::string& name) {
        o = hidden(name);
        scene.push_back(o);
        return o->AddComponent<T>();
    }

    // The tutorial's objects as a scene file lays them out.
    void build() {
        // After a restart the old pointers are dead, so both lists are emptied before they are
        // filled again.
        scene.clear();
        eng::Object* root = world.createObject("Tut");
        scene.push_back(root);
        elements.clear();
        for (int i = 0; i < 15; ++i) elements.push_back(hidden("E" + std::to_string(i), root));
        tut = root->AddComponent<TutController>();
        // The position in TutElements equals the number in elements, which is the number that
        // shown reports.
        for (eng::Object* e : elements) tut->TutElements.emplace_back(e);

        purpose = hidden("Purpose");
        scene.push_back(purpose);
        auto* objective = purpose->AddComponent<HouseObjectiveLogic>();
        auto* store = host<TutStoreListing>(listing, "Listing");
        listingClose = world.createObject("Close", listing);
        store->instBox = elements[0];
        store->instArrow = elements[1];
        store->closeButton = listingClose;
        store->instBoxOpenHouse = elements[2];
        store->instArrowOpenHouse = elements[3];
        store->houseObjective = objective;

        auto* note = host<TutOpenHouse1>(openHouseHost, "OpenHouseHost");
        note->instBoxManagers = elements[4];
        note->parent = openHouseHost;
        auto* back = openHouseHost->AddComponent<TutOpenHouse>();
        back->instBoxWorkshop = elements[9];
        back->instArrowWorkshop = elements[10];
        // Elements 5 and 6 are also used by the crew step further down. The box and arrow are the
        // same objects, whichever script shows them.
        back->instRenovationManagersBox = elements[5];
        back->instRenovationManagersArrow = elements[6];

        crew = hidden("Crew");
        scene.push_back(crew);
        crew->AddComponent<ClosingScript>();
        auto* tabs = crew->AddComponent<WorkerHighlightHandler>();
        tabs->WorkersContent = world.createObject("Workers", crew);
        // The managers' tab is a child of the crew screen, so it is really visible only when both
        // are active.
        managers = hidden("Managers", crew);
        tabs->ManagersContent = managers;
        auto* crewStep = host<TutRenovationManagers>(finishPopup, "FinishNow");
        crewStep->instBoxManagers = elements[5];
        crewStep->instArrowManagers = elements[6];
        crewStep->renovationScreen = crew;
        auto* managerStep = managers->AddComponent<TutManagers>();
        // Element 7 serves as both box and blocker, so the managers step shows as the set {7}
        // alone. The arrow, 8, comes only after the box has been read.
        managerStep->instBoxManagers = elements[7];
        managerStep->pmArrow = elements[8];
        managerStep->instBlocker = elements[7];
        managerStep->parent = crew;

        auto* rain = host<TutRain>(delayPopup, "DelayPopup");
        delayText = world.createObject("Text", delayPopup)->AddComponent<eng::Text>();
        rain->body = delayText;
        rain->instRainBox = elements[13];
        rain->instRainArrow = elements[14];

        // A popup with a ClosingScript but no step of its own, there to see whether a step closes
        // it.
        otherPopup = hidden("OtherPopup");
        scene.push_back(otherPopup);
        otherPopup->AddComponent<ClosingScript>();
        frames(1);
    }

    // A restart of the app: the settings come back from their file, the scene is new.
    void restart() {
        tut->CloseAllTuts("");
        // The old scene is destroyed, and a frame run, while the old settings are still current,
        // so scripts that react to being hidden still have settings to use.
        for (eng::Object* o : scene) world.Destroy(o);
        frames(1);
        eng::Prefs::setCurrent(nullptr);
        prefs.reset();
        // Reading the same file anew is the point: a flag survives only if it had been written to
        // disk, not merely held in memory.
        prefs = std::make_unique<eng::Prefs>(dir / "prefs.json");
        eng::Prefs::setCurrent(prefs.get());
        build();
    }

    // Opens and closes an object with a frame after each, for steps that come when a screen
    // closes.
    void toggle(eng::Object* o) {
        o->SetActive(true);
        frames(1);
        o->SetActive(false);
        frames(1);
    }

    // Reads each element's own flag, not its visibility in the hierarchy. Comparing the whole set
    // also catches a box left over from the step before.
    std::set<int> shown() const {
        std::set<int> out;
        for (int i = 0; i < 15; ++i)
            if (elements[i]->activeSelf()) out.insert(i);
        return out;
    }

    // One row for each step: what the player does, which elements must then show, and the setting
    // that remembers it.
    struct Step {
        const char* name;
        std::function<void(Tutorial&)> trigger;
        std::set<int> elements;
        const char* flag;
    };
    // The hosts left shown by a trigger stay so for the next row, as screens do in play.
    static std::vector<Step> steps() {
        // The order matters. The workshop row hides the host that the buyers' note row has shown,
        // and the managers row relies on the crew step having turned the crew screen to its
        // managers tab.
        return {
            {"listing", [](Tutorial& t) { t.listing->SetActive(true); }, {0, 1}, "tut_storelisting"},
            {"open house pointer", [](Tutorial& t) { t.toggle(t.purpose); }, {2, 3}, "tut_openhouse"},
            {"buyers' note", [](Tutorial& t) { t.openHouseHost->SetActive(true); }, {4}, "tut_oh"},
            {"workshop", [](Tutorial& t) { t.openHouseHost->SetActive(false); }, {9, 10}, "tut_workshop"},
            {"crews", [](Tutorial& t) { t.toggle(t.finishPopup); }, {5, 6}, "tut_renovationManagers"},
            {"managers", [](Tutorial& t) { t.crew->SetActive(true); }, {7}, "tut_managers"},
            {"delay", [](Tutorial& t) { t.toggle(t.delayPopup); }, {13, 14}, "tut_rain"},
        };
    }
    void resetHosts() {
        // Hides the hosts a run may have left open, since showing an object that is already active
        // would trigger nothing in the next run. Hiding can itself start a step, so the boxes are
        // closed last.
        for (eng::Object* o : {listing, openHouseHost, crew, delayPopup, finishPopup}) o->SetActive(false);
        frames(1);
        tut->CloseAllTuts("");
    }
};

TEST_F(Tutorial, EachStepShowsOnceAndTheDeviceRemembersItAcrossARestart) {
    prefs->setInt("tut_HUD", 1);  // the work strip's step comes with the workshop's first purchase
    for (const Step& s : steps()) {
        s.trigger(*this);
        frames(1);
        // Nothing is closed between the rows, so an exact match also proves that each step removed
        // the elements of the one before.
        EXPECT_EQ(shown(), s.elements) << s.name;
        EXPECT_EQ(prefs->getInt(s.flag), 1) << s.name;
    }
    // The listing hides its way back while it points at a house.
    EXPECT_FALSE(listingClose->activeSelf());
    // The crew screen was turned to its managers for the pointer at it.
    EXPECT_TRUE(managers->activeSelf());

    restart();
    for (const Step& s : steps()) {
        s.trigger(*this);
        frames(1);
        EXPECT_EQ(shown(), std::set<int>{}) << s.name << " again";
    }
    // When the step does not show, the listing keeps its close button.
    EXPECT_TRUE(listingClose->activeSelf());
}

TEST_F(Tutorial, TheSeventhStepRecordsTheFinishOnTheBackendAndThenNoCountedStepShows) {
    prefs->setInt("tut_HUD", 1);
    std::vector<Step> all = steps();
    // Runs six of the seven rows. The buyers' note is not counted, which leaves five; with tut_HUD
    // set by hand that makes six counted steps, so the tutorial is not finished yet and the last
    // row brings the seventh.
    for (size_t i = 0; i + 1 < all.size(); ++i) all[i].trigger(*this);
    frames(2);
    EXPECT_FALSE(wallet->isTutorialFinished);
    all.back().trigger(*this);
    EXPECT_TRUE(wallet->isTutorialFinished);
    // Finishing sets the wallet's field and also writes to the backend, so both are checked.
    EXPECT_EQ(stored("tutfinished"), "true");

    // The device forgets its steps: the finished tutorial alone keeps them away, but the
    // buyers' note goes by its own flag and comes once more.
    resetHosts();
    // With the flags wiped, only isTutorialFinished can still hold the steps back.
    prefs->deleteAll();
    for (const Step& s : steps()) {
        s.trigger(*this);
        frames(1);
        EXPECT_EQ(shown(), std::string(s.flag) == "tut_oh" ? s.elements : std::set<int>{}) << s.name;
        // Closes the buyers' note, which would otherwise remain on show and spoil the next row's
        // empty set.
        tut->CloseAllTuts("");
    }
}

TEST_F(Tutorial, APlayerWhoFinishedElsewhereSeesNoCountedStepOnANewDevice) {
    wallet->isTutorialFinished = true;  // as the player data load sets it from the backend
    for (const Step& s : steps()) {
        s.trigger(*this);
        frames(1);
        // The buyers' note is outside the count and looks only at its own flag, so it shows even
        // to a player who has finished.
        if (std::string(s.flag) == "tut_oh") EXPECT_EQ(shown(), s.elements);
        else EXPECT_EQ(shown(), std::set<int>{}) << s.name;
        tut->CloseAllTuts("");
    }
}

TEST_F(Tutorial, AStepClosesThePopupsButTheOneItPointsInside) {
    otherPopup->SetActive(true);
    // The tab is made active first but stays invisible under the hidden crew screen; the next line
    // is what really shows it and starts the step.
    managers->SetActive(true);  // the managers tab
    crew->SetActive(true);      // the managers step keeps its crew screen open
    frames(10);
    // The step closes other popups to clear the view. The crew screen has a ClosingScript as well
    // but holds the element's target, so it is spared.
    EXPECT_EQ(shown(), std::set<int>{7});
    EXPECT_TRUE(crew->activeSelf());
    EXPECT_FALSE(otherPopup->activeSelf());

    // Reading the note leads on to the project manager.
    managers->GetComponent<TutManagers>()->InstBoxDisappear();
    frames(1);
    EXPECT_EQ(shown(), std::set<int>{8});
    // Hiding the parent screen takes the project manager's arrow away with it.
    crew->SetActive(false);
    frames(1);
    EXPECT_EQ(shown(), std::set<int>{});
}

TEST_F(Tutorial, TheSceneGoingAwayWithItsScreensOpenShowsAndRemembersNoStep) {
    listing->SetActive(true);
    // Purpose and the open house host normally start a step when they are hidden. Destroying the
    // scene hides them too, and that must not count as the player closing them.
    purpose->SetActive(true);
    openHouseHost->SetActive(true);
    frames(1);
    tut->CloseAllTuts("");
    for (eng::Object* o : scene) world.Destroy(o);
    frames(1);
    // The flags must still be 0, or those steps would be lost for the next time.
    EXPECT_EQ(prefs->getInt("tut_openhouse"), 0);
    EXPECT_EQ(prefs->getInt("tut_workshop"), 0);
}

TEST_F(Tutorial, TheCrewStepWaitsForAHouseBeingWorkedOn) {
    gc->canContinueTut = false;  // an offer was just accepted
    toggle(finishPopup);
    EXPECT_EQ(shown(), std::set<int>{});
    // A step held back does not use up its flag, so the same popup can bring it later.
    EXPECT_EQ(prefs->getInt("tut_renovationManagers"), 0);
    gc->canContinueTut = true;  // the next purchase
    toggle(finishPopup);
    EXPECT_EQ(shown(), (std::set<int>{5, 6}));
}

TEST_F(Tutorial, TheDelayPopupTellsTheStoredDelayWithItsTimeLeft) {
    // The time is written as minutes and seconds with the fraction dropped: 125.4 is 2 * 60 + 5,
    // so 2:05. The seconds keep two digits, as 60 giving 1:00 shows.
    EXPECT_EQ(TutRain::DelayText(22, 125.4f),
              "Flooring renovation will be delayed for <color=#F4584CFF>2:05</color> seconds due to water damage "
              "causes by broken pipe.");
    EXPECT_EQ(TutRain::DelayText(43, 60.0f),
              "kitchen renovation will be delayed for <color=#F4584CFF>1:00</color> seconds due to an electrical "
              "power surge.");
    // The stored number picks the room and the cause, the controller's rainTimer gives the time
    // left: 95 is 60 + 35, so 1:35.
    prefs->setInt("delay", 33);
    gc->rainTimer = 95;
    delayPopup->SetActive(true);
    frames(1);
    EXPECT_EQ(delayText->text,
              "bathroom renovation will be delayed for <color=#F4584CFF>1:35</color> seconds due to an electrical "
              "power surge.");
    delayPopup->SetActive(false);
    prefs->setInt("delay", 5);  // no such delay: the text stays
    // A marker text, so that an unwanted rewrite would be noticed.
    delayText->text = "kept";
    delayPopup->SetActive(true);
    frames(1);
    EXPECT_EQ(delayText->text, "kept");

    // After the tutorial the popup's close offers to end the delay.
    wallet->isTutorialFinished = true;
    // Closing is what brings the offer up, and the finished tutorial is the condition for it.
    delayPopup->SetActive(false);
    frames(1);
    EXPECT_TRUE(stopRain->activeSelf());
}

// Fixture for the main buttons' guard. Its target screens are bare hidden objects, so a test sees
// only which of them the guard switched on.
class Guard : public flip_test::HouseWorld {
protected:
    PressValidation* guard = nullptr;
    eng::Object *noHouse = nullptr, *resolve = nullptr, *noSale = nullptr;
    eng::Object *workshop = nullptr, *crew = nullptr, *store = nullptr, *portfolio = nullptr;
    TransactionLogic* row = nullptr;

    void SetUp() override {
        HouseWorld::SetUp();
        guard = world.createObject("Guard")->AddComponent<PressValidation>();
        auto make = [&](const char* name) {
            eng::Object* o = world.createObject(name);
            o->SetActive(false);
            return o;
        };
        guard->pressValidationPopup = noHouse = make("NoHouse");
        guard->resolveOffersPopup = resolve = make("Resolve");
        guard->youNeedSuccessFlipPopup = noSale = make("NoSale");
        guard->workshopScreen = workshop = make("Workshop");
        guard->renovationCrewScreen = crew = make("Crew");
        guard->storeListingScreen = store = make("Listing");
        guard->portfolioScreen = portfolio = make("Portfolio");
        // The open house screen and the add-time popup come from the base fixture, since the guard
        // works with real components there.
        guard->openHouseScreen = &openHouse->object();
        guard->addTimePopup = addTime;
        // The sale row sits under the portfolio screen, inside Entries, and starts as a template,
        // which stands for no sale so far.
        row = world.createObject("Record", world.createObject("Entries", portfolio))->AddComponent<TransactionLogic>();
        row->isTemplate = true;
        frames(1);
    }
    // Returns the names of the screens now active and then hides them all, so each call reports
    // only what happened since the last one. The names come in the order of the list, not in the
    // order of opening.
    std::vector<std::string> opened() {
        std::vector<std::string> out;
        for (eng::Object* o : {noHouse, resolve, noSale, workshop, crew, store, portfolio, &openHouse->object(), addTime})
            if (o->activeSelf()) out.push_back(o->name);
        for (eng::Object* o : {noHouse, resolve, noSale, workshop, crew, store, portfolio, &openHouse->object(), addTime})
            o->SetActive(false);
        return out;
    }
    // Adds a rental record directly. The house is matched by its id, so the id must be that of a
    // house bought in the test.
    void lease(const std::string& id) {
        RentHouse r;
        r.houseId = id;
        r.status = RentHouseStatus::IS_RENTED;
        rent->RentHouses.push_back(r);
    }
};

TEST_F(Guard, WithNoHouseEveryMainButtonExplainsInstead) {
    for (const char* screen : {"openhouse", "workshop", "renovation", "time"}) {
        // Without a house, each of the four names leads to the same explanation and no screen
        // opens beside it.
        guard->ButtonPress(screen);
        EXPECT_EQ(opened(), std::vector<std::string>{"NoHouse"}) << screen;
    }
    // The listing needs no house, as it is where one is bought.
    guard->HouseListingButton();
    EXPECT_EQ(opened(), std::vector<std::string>{"Listing"});
    guard->PortfolioButton();
    EXPECT_EQ(opened(), std::vector<std::string>{"NoSale"});
}

TEST_F(Guard, AHouseToActOnOpensEachScreen) {
    HouseBaseValueHolder* h = buy("hr0c1_123456", 50000);
    // The guard looks at the panel's active houses, so the bought house has to be entered there as
    // well.
    panel->activeHouses.emplace_back(&h->object());
    h->startMainTimer = true;
    // Set to true beforehand, so the check after the loop proves that the guard clears it when it
    // opens the popup.
    addTime->GetComponent<AddTimePopup>()->isOpenHouseOpen = true;
    const std::pair<const char*, const char*> cases[] = {
        {"openhouse", "OpenHouse"}, {"workshop", "Workshop"}, {"renovation", "Crew"}, {"time", "AddTime"}};
    for (auto [screen, name] : cases) {
        guard->ButtonPress(screen);
        EXPECT_EQ(opened(), std::vector<std::string>{name}) << screen;
    }
    EXPECT_FALSE(addTime->GetComponent<AddTimePopup>()->isOpenHouseOpen);
    // An unknown name with a valid house opens nothing and raises no explanation.
    guard->ButtonPress("elsewhere");
    EXPECT_TRUE(opened().empty());
    guard->HouseListingButton();
    EXPECT_EQ(opened(), std::vector<std::string>{"Listing"});

    // Its deadline over, the house's offers come first.
    h->startMainTimer = false;
    // With the main timer not running, even the listing is held back until the offers are
    // resolved.
    guard->HouseListingButton();
    EXPECT_EQ(opened(), std::vector<std::string>{"Resolve"});
}

TEST_F(Guard, ALeasedHouseIsNotOneToWorkOn) {
    HouseBaseValueHolder* leased = buy("hr0c1_111111", 50000);
    panel->activeHouses.emplace_back(&leased->object());
    // The leased house remains in the active list; the rental record alone rules it out.
    lease("hr0c1_111111");
    guard->ButtonPress("workshop");
    EXPECT_TRUE(opened().empty());  // on screen: nothing happens at all

    // The second house is the current one after its purchase, so the workshop opens for it
    // although the leased house comes first in the list.
    HouseBaseValueHolder* other = buy("hr0c1_222222", 50000);
    panel->activeHouses.emplace_back(&other->object());
    guard->ButtonPress("workshop");
    EXPECT_EQ(opened(), std::vector<std::string>{"Workshop"});
    leased->MakeThisHouseCurrent();
    guard->ButtonPress("workshop");
    EXPECT_TRUE(opened().empty());  // even with another house to work on

    // Only leased houses left, the one shown being for sale elsewhere: explained.
    lease("hr0c1_222222");
    // With no current house and both houses leased, the guard finds nothing to act on and
    // explains. While a leased house was on screen it stayed silent instead.
    panel->currentHouseBaseValueHolderScript.reset();
    guard->ButtonPress("openhouse");
    EXPECT_EQ(opened(), std::vector<std::string>{"NoHouse"});

    // A rental is a reason to open the portfolio.
    guard->PortfolioButton();
    // The row is still a template here, so the portfolio opens because of the rentals and not
    // because of a sale.
    EXPECT_EQ(opened(), std::vector<std::string>{"Portfolio"});
}

TEST_F(Guard, ThePortfolioOpensOnceItHoldsASale) {
    guard->PortfolioButton();
    // Neither a sale nor a rental exists yet, so the guard explains instead of opening an empty
    // portfolio.
    EXPECT_EQ(opened(), std::vector<std::string>{"NoSale"});
    row->isTemplate = false;  // the first sale made the template its row
    guard->PortfolioButton();
    EXPECT_EQ(opened(), std::vector<std::string>{"Portfolio"});
}

}  // namespace
