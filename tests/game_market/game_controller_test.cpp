/*
 * Runs the game controller in a scene built in code, against a simulated backend and simulated
 * time, from reading the player's stored data at start-up to purchases, ratings and visual
 * effects. A start-up test first stores data with UpdateUserData, adds any fault or rental object,
 * builds a Scene and calls start(), then lets time run until a log line or a visible object shows
 * the result. That order matters, because the controller reads the backend when it starts. Stored
 * houses are written by temporary records, destroyed before the controller restores them. settle()
 * comes before a check of what the backend received.
 */
#include <gtest/gtest.h>

#include <map>

#include "backend/utc_time.hpp"
#include "engine/anim/animator.hpp"
#include "engine/format.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "game/ui/sounds_controller.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/house_attributes_logic.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/open_house_logic.hpp"
#include "game/sales/portfolio_logic.hpp"
#include "game/sales/transaction_logic.hpp"
#include "game_profile/game_world.hpp"

namespace gametest {
namespace {

using game::GameController;

// Holds the flags and nothing else: with one state and no transitions the animator cannot react,
// so a test reads just what the controller set. "Drop" and "drop" are two separate parameters.
const char* kDropController = R"({
  "parameters": {"Drop": "bool", "drop": "bool", "dropreverse": "bool"},
  "states": {"Idle": {}}
})";

// The game scene's objects the controller is given, built in code.
struct Scene {
    // Every object goes into the world of g, which the scene keeps by reference, so g has to
    // outlive it. The controller is left to start(), so that a test can still add sounds, an open
    // house or a portfolio before it wakes.
    explicit Scene(GameWorld& g) : w(g.world) {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the two animators load it in Rebind() below.
        std::ofstream(g.dir / "assets" / "animators" / "drop.json") << kDropController;
        auto* tuning = w.createObject("Tuning")->AddComponent<game::InGameValuesHolder>();
        tuning->houseExpirationTimerInSeconds = 300;
        index = w.createObject("Pictures")->AddComponent<game::HousesHolderManager>();
        // The part of a house id before the underscore picks the picture, so hr5c2_123456 shows
        // hr5c2. The tests that restore a house keep to these two.
        index->houseIndexer["hr5c2"] = eng::Picture("hr5c2");
        index->houseIndexer["hg5c2"] = eng::Picture("hg5c2");
        eng::Object* root = w.createObject("Gameplay");
        panelObject = w.createObject("Panel", root);
        panel = panelObject->AddComponent<game::CurrentActiveHouses>();
        panel->houseSpentText = label(root, "spent");
        panel->houseValueText = label(root, "value");
        panel->houseValueTextText = label(root, "caption");
        houseParent = w.createObject("Houses", root);
        // The template for all houses: the first one restored takes this very object and later
        // ones get copies, so with one house the tests look at houseBase itself.
        houseBase = w.createObject("HouseBase", houseParent);
        houseBase->AddComponent<eng::Image>();
        houseBase->AddComponent<game::HouseBaseValueHolder>();
        listing = w.createObject("Listing", root);
        // The listing starts hidden and the loading screen shown, the reverse of what a finished
        // start-up without houses leaves, so both checks in the tests mean something.
        listing->SetActive(false);
        loading = w.createObject("Loading", root);
        defaultBG = w.createObject("DefaultBG", root);
        cam = w.createObject("Camera", root);
        gray = cam->AddComponent<eng::GrayscaleEffect>();
        gray->setEnabled(false);
        soldSign = hidden(root, "Sold");
        rentedSign = hidden(root, "Rented");
        portfolio = w.createObject("Portfolio", root);
        rateUs = hidden(root, "RateUs");
        noGems = hidden(root, "NoGems");
        noMoney = hidden(root, "NoMoney");
        miniLoading = w.createObject("MiniLoading", root);
        cashAnim = w.createObject("CashAnim", root)->AddComponent<eng::Animator>();
        gemAnim = w.createObject("GemAnim", root)->AddComponent<eng::Animator>();
        cashAnim->controller = gemAnim->controller = "drop";
        cashAnim->Rebind();
        gemAnim->Rebind();
    }
    eng::Text* label(eng::Object* parent, const char* name) {
        return w.createObject(name, parent)->AddComponent<eng::Text>();
    }
    eng::Object* hidden(eng::Object* parent, const char* name) {
        eng::Object* o = w.createObject(name, parent);
        o->SetActive(false);
        return o;
    }
    game::HouseAttributesLogic* entry(int32_t price, game::houseValueStatus s = game::houseValueStatus::normal) {
        eng::Object* o = w.createObject("Entry", listing);
        auto* e = o->AddComponent<game::HouseAttributesLogic>();
        e->price = price;
        e->hvs = s;
        e->housePrice = label(o, "price");
        e->foreclosureBanner = hidden(o, "foreclosure");
        e->shortsaleBanner = hidden(o, "shortsale");
        return e;
    }
    // The portfolio's list with its template row and total labels.
    void addPortfolio() {
        portfolio->SetActive(false);  // not opened yet, so the portfolio has not woken
        // Has to run before start(), which copies these pointers to the controller; in a scene
        // without it they stay null and the controller has no rows or totals to fill.
        portfolioLogic = portfolio->AddComponent<game::PortfolioLogic>();
        recordParent = w.createObject("Records", portfolio);
        recordTemplate = w.createObject("Record", recordParent);
        auto* row = recordTemplate->AddComponent<game::TransactionLogic>();
        row->isTemplate = true;
        row->profitText = label(recordTemplate, "profit");
        row->portfolioScreen = portfolio;
        for (auto** t : {&totalBuy, &totalRepairs, &totalSale, &totalProfit}) *t = label(portfolio, "total");
    }
    // The controller wakes and starts last, as the scene's last object would.
    GameController* start() {
        eng::Object* o = w.createObject("GameController");
        // The object is active, so the fields are filled in after the component is added; what
        // counts is that all of them are set before the frame below, in which the controller
        // starts.
        gc = o->AddComponent<GameController>();
        gc->cashText = label(o, "cash");
        gc->gemsText = label(o, "gems");
        gc->loadingCanvas = loading;
        gc->houseListingScreen = listing;
        gc->defaultBG = defaultBG;
        gc->houseBase = houseBase;
        gc->houseBaseParent = houseParent;
        gc->currentActiveHouse = panelObject;
        gc->portfolioScreen = portfolio;
        gc->recordObject = recordTemplate;
        gc->recordObjectParent = recordParent;
        gc->totalBuyPriceText = totalBuy;
        gc->totalRepairsText = totalRepairs;
        gc->totalSalePriceText = totalSale;
        gc->totalProfitText = totalProfit;
        gc->cam = cam;
        gc->soldSign = soldSign;
        gc->rentedSign = rentedSign;
        gc->cashAnim = cashAnim;
        gc->gemAnim = gemAnim;
        gc->rateUsPopup = rateUs;
        gc->noGemsPopups = noGems;
        gc->noMoneyPopup = noMoney;
        gc->miniLoading = miniLoading;
        w.frame(1.0 / 30);
        return gc;
    }

    eng::World& w;
    game::HousesHolderManager* index;
    eng::Object *panelObject, *houseParent, *houseBase, *listing, *loading, *defaultBG, *cam, *soldSign, *rentedSign,
        *portfolio, *rateUs, *noGems, *noMoney, *miniLoading;
    game::CurrentActiveHouses* panel;
    game::PortfolioLogic* portfolioLogic = nullptr;
    eng::Object *recordParent = nullptr, *recordTemplate = nullptr;
    eng::Text *totalBuy = nullptr, *totalRepairs = nullptr, *totalSale = nullptr, *totalProfit = nullptr;
    eng::GrayscaleEffect* gray;
    eng::Animator *cashAnim, *gemAnim;
    GameController* gc = nullptr;
};

TEST(GameController, PlayerDataKeysAreDispatchedInOrderOnTheFirstLetter) {
    using K = GameController::PlayerDataKind;
    // Whole keys are matched before first letters: lasthouse and renthouse have kinds of their
    // own, then a key starting with h is a house record and one starting with p the portfolio.
    // level begins with l like lasthouse but is Other, and so is the empty key.
    const std::vector<std::pair<std::string, K>> cases{
        {"lasthouse", K::LastHouse}, {"renthouse", K::RentHouses}, {"hr5c2_123456i0", K::HouseRecord},
        {"h", K::HouseRecord},       {"p", K::Portfolio},          {"pX", K::Portfolio},
        {"level", K::Other},         {"tutfinished", K::Other},     {"", K::Other},
        {"Facebook Email", K::Other}};
    for (const auto& [key, kind] : cases) EXPECT_EQ(GameController::ClassifyPlayerDataKey(key), kind) << key;
}

TEST(GameController, APlayerWithoutDataGetsTheListingThreeSecondsLater) {
    GameWorld g("gc-empty");
    g.signInByDevice();
    Scene s(g);
    s.start();
    // Half a second before the three are up nothing has changed yet, so the later appearance of
    // the listing is the delayed start and not the read itself.
    g.runFor(2.5);
    EXPECT_TRUE(s.loading->activeSelf());
    EXPECT_FALSE(s.listing->activeSelf());
    ASSERT_TRUE(g.runUntil([&] { return g.logged("beginGameScene"); }));
    EXPECT_FALSE(s.loading->activeSelf());
    EXPECT_TRUE(s.listing->activeSelf());
    EXPECT_EQ(eng::Prefs::GetInt("AFT", 0), 1);
    EXPECT_TRUE(s.panel->activeHouses.empty());
}

TEST(GameController, AFailedDataReadStartsAtOnceWithNothingRestored) {
    GameWorld g("gc-fail");
    g.signInByDevice();
    // A last house is stored so that there is something a successful read would have shown; the
    // sold sign staying hidden then proves that nothing was restored.
    g.ask("UpdateUserData", {{"data", {{"lasthouse", R"({"houseID":"hr5c2_1","spentValue":1,"soldValue":2})"}}}});
    g.backend.faults().add("GetUserData", 1123, "service unavailable");
    Scene s(g);
    s.start();
    ASSERT_TRUE(g.runUntil([&] { return g.logged("GetUserDataFailed error: service unavailable"); }));
    EXPECT_FALSE(s.loading->activeSelf());
    EXPECT_TRUE(s.listing->activeSelf());
    // Four seconds are longer than the usual three-second wait, so this shows that the failed read
    // opens the listing directly and does not also start the delayed one.
    g.runFor(4);
    EXPECT_FALSE(g.logged("beginGameScene"));
    EXPECT_FALSE(s.soldSign->activeSelf());
}

TEST(GameController, TheLastSoldHouseIsShownOnTheTemplate) {
    GameWorld g("gc-lasthouse");
    g.signInByDevice();
    g.ask("UpdateUserData", {{"data", {{"lasthouse", R"({"houseID":"hr5c2_654321","spentValue":90000,"soldValue":150000})"}}}});
    Scene s(g);
    s.start();
    ASSERT_TRUE(g.runUntil([&] { return s.soldSign->activeSelf(); }));
    // The sold house has no object of its own: it is put on the template, which stops being one,
    // and the id up to the underscore finds its picture. The gray effect is on at offset 0, the
    // end of the fade and not its beginning.
    auto* record = s.houseBase->GetComponent<game::HouseBaseValueHolder>();
    EXPECT_FALSE(record->isTemplate);
    EXPECT_TRUE(record->isSold);
    EXPECT_EQ(s.houseBase->GetComponent<eng::Image>()->sprite.name, "hr5c2");
    EXPECT_EQ(s.panel->houseSpentText->text, "90,000");
    EXPECT_EQ(s.panel->houseValueTextText->text, "SOLD");
    EXPECT_EQ(s.panel->houseValueText->text, "150,000");
    EXPECT_EQ(s.panel->houseValueText->color, eng::Color::rgb255(91, 182, 55));
    EXPECT_TRUE(s.gray->enabled());
    EXPECT_EQ(s.gray->rampOffset, 0);
    EXPECT_FALSE(s.defaultBG->activeSelf());
}

TEST(GameController, AHouseInProgressIsRestoredAfterTheServerTimeAndNotWhenItFails) {
    // A house waits for the server time before it is restored. Without that answer no house is
    // added and the player gets the listing after the usual three seconds; with it the listing
    // stays closed.
    for (bool timeFails : {false, true}) {
        SCOPED_TRACE(timeFails);
        GameWorld g("gc-house");
        g.signInByDevice();
        std::string stored;
        {
            // The stored form of a house, written by a record of its own.
            eng::Object* o = g.world.createObject("Source");
            auto* src = o->AddComponent<game::HouseBaseValueHolder>();
            src->isTemplate = false;
            src->houseID = "hr5c2_123456";
            // The index is part of the storage key: hr5c2_123456 with index 0 is stored as
            // hr5c2_123456i0, the key used below.
            src->houseIndex = 0;
            src->mainTimer = 200;
            src->paintTimer = 50;
            stored = src->ToStoredText();
            g.world.Destroy(o);
        }
        g.ask("UpdateUserData", {{"data", {{"hr5c2_123456i0", stored}}}});
        if (timeFails) g.backend.faults().add("GetServerTime", 1123, "no time");
        Scene s(g);
        s.start();
        if (timeFails) {
            ASSERT_TRUE(g.runUntil([&] { return g.logged("GetServerTimeFailed error: no time"); }));
            g.runFor(3.5);
            EXPECT_TRUE(s.panel->activeHouses.empty());
            EXPECT_TRUE(s.listing->activeSelf());
            continue;
        }
        ASSERT_TRUE(g.runUntil([&] { return !s.panel->activeHouses.empty(); }));
        EXPECT_TRUE(g.logged("GetServerTimeSuccess"));
        auto* record = s.panel->activeHouses[0]->GetComponent<game::HouseBaseValueHolder>();
        EXPECT_EQ(record->houseID, "hr5c2_123456");
        EXPECT_NEAR(record->mainTimer, 200, 2);
        EXPECT_NEAR(record->paintTimer, 50, 2);
        EXPECT_EQ(s.houseBase->GetComponent<eng::Image>()->sprite.name, "hr5c2");
        EXPECT_GT(s.gc->d, 0);
        g.runFor(3.5);
        EXPECT_FALSE(s.listing->activeSelf());  // a house is in progress
    }
}

TEST(GameController, TheStoredRentalsAreHandedToTheRentalPortfolioAndItsClockTakesTheServerTime) {
    GameWorld g("gc-rentals");
    g.signInByDevice();
    auto* rentals = g.world.createObject("Rentals")->AddComponent<game::PlayerRentHouseLogic>();
    std::string house;
    {
        eng::Object* o = g.world.createObject("Source");
        auto* src = o->AddComponent<game::HouseBaseValueHolder>();
        src->isTemplate = false;
        src->houseID = "hr5c2_123456";
        house = src->ToStoredText();
        g.world.Destroy(o);
    }
    g.ask("UpdateUserData", {{"data",
                              {{"renthouse", R"({"rentHouses":[{"houseId":"hr5c2_123456","status":4}]})"},
                               {"hr5c2_123456i0", house}}}});
    Scene s(g);
    s.start();
    ASSERT_TRUE(g.runUntil([&] { return !s.panel->activeHouses.empty(); }));
    EXPECT_TRUE(rentals->IsDataLoaded());
    ASSERT_EQ(rentals->RentHouses.size(), 1u);
    // Status 4 in the stored text is IS_ENDED, so the numbers of that enumeration are part of the
    // save format and must keep their meaning.
    EXPECT_EQ(rentals->RentHouses[0].status, game::RentHouseStatus::IS_ENDED);
    EXPECT_TRUE(g.logged("Test"));
    EXPECT_GT(s.gc->d, 1.7e9);
    EXPECT_EQ(rentals->time, static_cast<int64_t>(std::floor(s.gc->d)));
}

// Rentals whose house did not come back are dropped once the houses in progress are all in,
// and kept while the houses could not be restored.
TEST(GameController, RentalsWithoutTheirHouseAreDroppedOnceTheHousesAreIn) {
    struct Case {
        const char* name;
        bool withHouse, timeFails;
        std::vector<std::string> kept;
    };
    // In the first two cases the houses are all in, so a rental without one is known to be
    // orphaned. In the third the server time fails and no house is restored; a missing house then
    // proves nothing, and both rentals stay.
    const Case cases[] = {
        {"one house of two", true, false, {"hr5c2_123456"}},
        {"no house at all", false, false, {}},
        {"houses not restored", true, true, {"hr5c2_123456", "hr1c1_999999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld g(std::string("gc-ghosts-") + (c.withHouse ? "h" : "n") + (c.timeFails ? "f" : "t"));
        g.signInByDevice();
        auto* rentals = g.world.createObject("Rentals")->AddComponent<game::PlayerRentHouseLogic>();
        plat::Json data{{"renthouse", R"({"rentHouses":[{"houseId":"hr5c2_123456"},{"houseId":"hr1c1_999999"}]})"}};
        if (c.withHouse) {
            eng::Object* o = g.world.createObject("Source");
            auto* src = o->AddComponent<game::HouseBaseValueHolder>();
            src->isTemplate = false;
            src->houseID = "hr5c2_123456";
            data["hr5c2_123456i0"] = src->ToStoredText();
            g.world.Destroy(o);
        }
        g.ask("UpdateUserData", {{"data", data}});
        if (c.timeFails) g.backend.faults().add("GetServerTime", 1123, "no time");
        Scene s(g);
        s.start();
        g.runFor(3.5);
        std::vector<std::string> ids;
        for (const auto& r : rentals->RentHouses) ids.push_back(r.houseId);
        EXPECT_EQ(ids, c.kept);
        // What was dropped is dropped on the backend too; nothing is saved otherwise.
        g.settle();
        const std::string stored = g.data()["renthouse"];
        // Only the third case keeps two rentals, so there the backend text must still hold
        // hr1c1_999999, and in the others it must have lost it.
        EXPECT_EQ(stored.find("hr1c1_999999") != std::string::npos, c.kept.size() == 2) << stored;
    }
}

// A stored rental text the game cannot use is logged and left as it is on the backend: the
// start-up, its clean-up of rentals and the rental clock's first steps save no empty list over it.
TEST(GameController, UnreadableStoredRentalsAreNotOverwrittenAtStartUp) {
    // One text does not parse at all, the other parses but has status 42, which the game refuses;
    // a single bad rental makes the whole list unusable.
    for (const char* text : {"not json", R"({"rentHouses":[{"houseId":"hr5c2_123456","status":42}]})"}) {
        SCOPED_TRACE(text);
        GameWorld g("gc-bad-rentals");
        g.signInByDevice();
        auto* rentals = g.world.createObject("Rentals")->AddComponent<game::PlayerRentHouseLogic>();
        // A short interval lets the rental clock step during the 4 s below, so a save made by the
        // clock would be caught as well.
        rentals->timeInterval = 1;
        eng::Object* o = g.world.createObject("Source");
        auto* src = o->AddComponent<game::HouseBaseValueHolder>();
        src->isTemplate = false;
        src->houseID = "hr5c2_123456";
        g.ask("UpdateUserData", {{"data", {{"renthouse", text}, {"hr5c2_123456i0", src->ToStoredText()}}}});
        g.world.Destroy(o);
        Scene s(g);
        s.start();
        ASSERT_TRUE(g.runUntil([&] { return !s.panel->activeHouses.empty(); }));
        g.runFor(4);
        EXPECT_TRUE(rentals->RentHouses.empty());
        EXPECT_TRUE(eng::Log::mentions("Stored rental", eng::LogLevel::Error));
        g.settle();
        // The text must match character for character: a parsed and rewritten version would fail
        // too, even with the same content.
        EXPECT_EQ(g.data()["renthouse"], text);
    }
}

TEST(GameController, WithNoHouseToRestoreTheRentalClockStillTakesTheServerTime) {
    GameWorld g("gc-rental-clock");
    g.signInByDevice();
    auto* rentals = g.world.createObject("Rentals")->AddComponent<game::PlayerRentHouseLogic>();
    Scene s(g);
    s.start();
    // No house means no time request on a house's behalf, so the rental clock has to get the time
    // some other way. A value above 1,000,000,000 cannot come from the game's own seconds since
    // start, only from a clock that counts Unix seconds.
    ASSERT_TRUE(g.runUntil([&] { return rentals->time > 1000000000; }));
    const auto now = backend::parseUtcMs(g.ask("GetServerTime", plat::Json::object())["Time"].get<std::string>());
    ASSERT_TRUE(now);
    // The backend answers in a UTC text, parsed here to milliseconds and divided by 1000 to match;
    // 60 s of slack cover the time between the two answers.
    EXPECT_NEAR(static_cast<double>(rentals->time), static_cast<double>(*now) / 1000.0, 60);
    EXPECT_TRUE(s.panel->activeHouses.empty());
}

TEST(GameController, ACorruptHouseRecordIsSkippedAndTheOthersStillLoad) {
    GameWorld g("gc-corrupt");
    g.signInByDevice();
    std::string good;
    {
        eng::Object* o = g.world.createObject("Source");
        auto* src = o->AddComponent<game::HouseBaseValueHolder>();
        src->isTemplate = false;
        src->houseID = "hg5c2_222222";
        src->houseIndex = 0;
        src->mainTimer = 200;
        good = src->ToStoredText();
        g.world.Destroy(o);
    }
    // Restored in key order: the good house takes the template, the broken one a copy.
    g.ask("UpdateUserData", {{"data", {{"hg5c2_222222i0", good}, {"hr5c2_111111i1", "{\"mainTimer\": \"soon\""}}}});
    Scene s(g);
    s.start();
    ASSERT_TRUE(g.runUntil([&] { return !s.panel->activeHouses.empty(); }));
    ASSERT_TRUE(g.runUntil([&] { return g.world.clock().time > 2; }));
    EXPECT_TRUE(eng::Log::mentions("House record hr5c2_111111i1 could not be read", eng::LogLevel::Error));
    ASSERT_EQ(s.panel->activeHouses.size(), 1u);
    EXPECT_EQ(s.panel->activeHouses[0]->GetComponent<game::HouseBaseValueHolder>()->houseID, "hg5c2_222222");
    // No empty house is left over from the broken record.
    EXPECT_EQ(s.houseParent->GetComponentsInChildren<game::HouseBaseValueHolder>(true).size(), 1u);
}

// Counts lines, not matches: a line that holds the text twice still counts once. Lines from before
// the last eng::Log::clear() are not included.
size_t logLinesWith(const std::string& part) {
    size_t n = 0;
    for (const auto& line : eng::Log::lines())
        if (line.text.find(part) != std::string::npos) ++n;
    return n;
}

// Every stored house is restored in one go: the view moves once, to the last house, and no
// house is saved again on the way (the open house saves whichever house is current).
TEST(GameController, StoredHousesAreRestoredTogetherWithOneMoveAndNoSaves) {
    GameWorld g("gc-houses");
    g.signInByDevice();
    std::map<std::string, std::string> stored;
    for (int i = 0; i < 3; ++i) {
        eng::Object* o = g.world.createObject("Source");
        auto* src = o->AddComponent<game::HouseBaseValueHolder>();
        src->isTemplate = false;
        src->houseID = "hr5c2_12345" + std::to_string(i);
        src->houseIndex = i;
        src->mainTimer = 200;
        stored[src->StorageKey()] = src->ToStoredText();
        g.world.Destroy(o);
    }
    g.ask("UpdateUserData", {{"data", stored}});
    Scene s(g);
    // The open house must be there and initialised before the start, because it is what would save
    // a house when one becomes current; without it the zero uploads below would prove nothing.
    g.world.createObject("OpenHouse")->AddComponent<game::OpenHouseLogic>()->Init();
    // Clears what the set-up logged, since the counts below must cover the restore alone.
    eng::Log::clear();
    s.start();
    ASSERT_TRUE(g.runUntil([&] { return s.panel->activeHouses.size() == 3; }));

    // One server time answer per house, but a single line for the current house and no upload at
    // all. The index of 2 and the one enabled picture show that the view ended on the last house.
    EXPECT_EQ(logLinesWith("GetServerTimeSuccess"), 3u);
    EXPECT_EQ(logLinesWith("buyer requests count"), 1u);  // one house made current
    EXPECT_EQ(logLinesWith("UploadToPlayfab()"), 0u);
    EXPECT_EQ(s.gc->index, 2);
    EXPECT_EQ(s.panel->currentHouseBaseValueHolderScript->houseID, "hr5c2_123452");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.panel->activeHouses[static_cast<size_t>(i)]->GetComponent<eng::Image>()->enabled(), i == 2) << i;
}

// Enough houses for the records to be parsed on several threads: each still lands on its own
// object in key order, and a broken one among them is left out with its reason.
TEST(GameController, ManyStoredHousesAreRestoredInKeyOrderAndABrokenOneIsLeftOut) {
    GameWorld g("gc-many");
    g.signInByDevice();
    constexpr int kHouses = 150, kBroken = 77;
    std::map<std::string, int32_t> valueByKey;  // the houses that restore, in key order
    plat::Json batch = plat::Json::object();
    for (int i = 0; i < kHouses; ++i) {
        eng::Object* o = g.world.createObject("Source");
        auto* src = o->AddComponent<game::HouseBaseValueHolder>();
        src->isTemplate = false;
        // Six-digit numbers keep text order equal to counting order, so the map, the stored keys
        // and the restored objects all run from 0 to 149.
        src->houseID = "hg5c2_" + std::to_string(100000 + i);
        src->houseIndex = i;
        src->valueNumber = 1000 + i;
        // House 77 gets text that breaks off after its first key. It is left out of valueByKey, so
        // 149 houses are awaited and the one after it, 78, has to move up into its place.
        batch[src->StorageKey()] = i == kBroken ? std::string("{\"mainTimer\": ") : src->ToStoredText();
        if (i != kBroken) valueByKey[src->StorageKey()] = src->valueNumber;
        g.world.Destroy(o);
        if (batch.size() == 15 || i + 1 == kHouses) {
            g.ask("UpdateUserData", {{"data", batch}});
            batch = plat::Json::object();
        }
    }
    Scene s(g);
    s.start();
    ASSERT_TRUE(g.runUntil([&] { return s.panel->activeHouses.size() == valueByKey.size(); }));
    size_t i = 0;
    for (const auto& [key, value] : valueByKey) {
        auto* record = s.panel->activeHouses[i++]->GetComponent<game::HouseBaseValueHolder>();
        ASSERT_EQ(record->StorageKey(), key);
        EXPECT_EQ(record->valueNumber, value) << key;
    }
    EXPECT_TRUE(eng::Log::mentions("House record hg5c2_100077i77 could not be read", eng::LogLevel::Error));
}

TEST(GameController, ABrokePlayerGetsTheCheapestNormalHouseAsADistressSale) {
    struct Case {
        int32_t cash;
        int draw;
        int32_t price;
        game::houseValueStatus status;
    };
    // The cheapest normal house costs 30,000. With 5,500 in cash it drops to half, 15,000; with
    // 20,000 it drops to 19,000, which is 1,000 below the cash; with exactly 30,000 the player is
    // not broke and it stays. Draw 1 makes it a short sale, draw 0 a foreclosure.
    for (const Case c : {Case{5500, 1, 15000, game::houseValueStatus::shortSale},
                         Case{20000, 0, 19000, game::houseValueStatus::foreClosure},
                         Case{30000, 0, 30000, game::houseValueStatus::normal}}) {
        SCOPED_TRACE(c.cash);
        GameWorld g("gc-broke");
        Scene s(g);
        auto* gc = s.start();
        // Costs the same 30,000 and comes first in the list, but is already a foreclosure, so it
        // has to be passed over.
        auto* foreclosed = s.entry(30000, game::houseValueStatus::foreClosure);
        auto* cheapest = s.entry(30000);
        s.entry(45000);
        s.listing->SetActive(true);
        g.wallet->cash = c.cash;
        g.random.script({static_cast<double>(c.draw)});
        gc->CheckIfPlayerIsBroke();
        // The list holds every price, the foreclosed house included, as it was before the
        // discount: 30,000 and not 15,000 or 19,000.
        EXPECT_EQ(gc->allhousePrices, (std::vector<int32_t>{30000, 30000, 45000}));
        EXPECT_EQ(foreclosed->price, 30000);
        EXPECT_EQ(cheapest->price, c.price);
        EXPECT_EQ(cheapest->hvs, c.status);
        if (c.status != game::houseValueStatus::normal) {
            EXPECT_EQ(cheapest->housePrice->text, eng::formatN0(c.price));
            EXPECT_EQ(cheapest->shortsaleBanner->activeSelf(), c.status == game::houseValueStatus::shortSale);
            EXPECT_EQ(cheapest->foreclosureBanner->activeSelf(), c.status == game::houseValueStatus::foreClosure);
        }
    }
}

// Three stored sales, with scene references, a member no reader knows and no totals: the rows
// and totals come from the lists alone; "SoldHouses" is resent only when the wallet asks.
TEST(GameController, TheStoredPortfolioIsRebuiltIntoRowsAndTotals) {
    for (bool kick : {true, false}) {
        GameWorld g(kick ? "gc-portfolio-kick" : "gc-portfolio");
        g.signInByDevice();
        // The stored total of 999 is not used. Sale less purchase less repairs gives 40,000,
        // -30,000 and -11,000, together -1,000; a loss turns its label red and a profit green.
        g.ask("UpdateUserData",
              {{"data",
                {{"p", R"({"recordObject":{"instanceID":4242},"totalProfit":999,"address":["1 Elm St","2 Oak Ave",)"
                       R"("3 Pine Rd"],"buyPrices":[200000,100000,50000],"repairs":[60000,80000,1000],)"
                       R"("sellPrices":[300000,150000,40000],"rentLogic":{},"somethingNew":[1,2]})"}}}});
        g.wallet->kickLeaderboard = kick;
        Scene s(g);
        s.addPortfolio();
        s.start();
        ASSERT_TRUE(g.runUntil([&] { return s.totalProfit->text != ""; })) << kick;
        const auto rows = s.recordParent->GetComponentsInChildren<game::TransactionLogic>(true);
        // Three rows for three sales: the template is not left over as a fourth, even with
        // inactive objects counted.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2]->address, "3 Pine Rd");
        EXPECT_EQ(rows[2]->profitText->text, "-11,000");
        EXPECT_EQ(rows[2]->profitText->color, eng::Color::rgb255(251, 13, 27));
        EXPECT_EQ(rows[0]->profitText->color, eng::Color::rgb255(55, 149, 55));
        EXPECT_EQ(s.portfolioLogic->totalProfit, 40000 - 30000 - 11000);
        EXPECT_EQ(s.totalBuy->text, "350,000");
        EXPECT_EQ(s.totalRepairs->text, "141,000");
        EXPECT_EQ(s.totalSale->text, "490,000");
        EXPECT_EQ(s.totalProfit->text, "-1,000");
        EXPECT_EQ(s.totalProfit->color, eng::Color::rgb255(251, 13, 27));
        // The stored text has an instance id of 4242 for the template; reading it must not replace
        // the reference the scene supplies.
        EXPECT_EQ(s.portfolioLogic->recordObject.get(), s.recordTemplate);
        EXPECT_FALSE(g.wallet->kickLeaderboard);
        g.settle();
        const auto stats = g.client.of("UpdatePlayerStatistics");
        if (kick) {
            // The statistic is the number of sales, 3, sent once; the flag is down afterwards
            // whether or not it was set.
            ASSERT_EQ(stats.size(), 1u);
            EXPECT_EQ(stats[0].args, (plat::Json{{"statisticName", "SoldHouses"}, {"statisticValue", 3}}));
        } else {
            EXPECT_TRUE(stats.empty());
        }
        EXPECT_TRUE(g.client.of("UpdateUserData").empty());  // a rebuild stores nothing
    }
}

TEST(GameController, RatingPromptAppearsAtTheListedSaleCountsUntilRated) {
    // The gaps grow by one each time: 2, then 3 more for 5, 4 more for 9, up to 10 more for 54.
    // After that no count up to 60 prompts.
    for (int n = 0; n <= 60; ++n)
        EXPECT_EQ(GameController::IsRatingPromptCount(n), n == 2 || n == 5 || n == 9 || n == 14 || n == 20 || n == 27 ||
                                                              n == 35 || n == 44 || n == 54)
            << n;
    GameWorld g("gc-rating");
    Scene s(g);
    auto* gc = s.start();
    auto addSale = [&] { g.world.createObject("Row", s.portfolio)->AddComponent<game::TransactionLogic>(); };
    s.hidden(s.portfolio, "Template")->AddComponent<game::TransactionLogic>();  // hidden rows do not count
    addSale();
    addSale();
    gc->CheckAppStoreRating();
    EXPECT_TRUE(s.rateUs->activeSelf());
    s.rateUs->SetActive(false);
    // Three sales are not on the list. Two more make five, which is, so the prompt staying hidden
    // then is due to the "rate" pref alone.
    addSale();
    gc->CheckAppStoreRating();
    EXPECT_FALSE(s.rateUs->activeSelf());
    eng::Prefs::SetInt("rate", 1);
    addSale();
    addSale();
    gc->CheckAppStoreRating();
    EXPECT_FALSE(s.rateUs->activeSelf());
}

TEST(GameController, CustomPurchasesSpendOnlyWhatTheBalanceCovers) {
    GameWorld g("gc-purchase");
    g.signInByDevice();
    Scene s(g);
    auto* gc = s.start();
    // The backend's balance and the wallet's are separate: the wallet is set to 30 by hand, so the
    // purchase is checked as a drop of 30 from whatever the backend had.
    const int32_t gemsBefore = g.balance("GM");
    g.wallet->gems = 30;
    g.wallet->cash = 1000;
    int ran = 0;
    gc->CustomPurchaseGem(31, [&] { ++ran; });
    gc->CustomPurchaseMoney(1001, [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(s.noGems->activeSelf());
    EXPECT_TRUE(s.noMoney->activeSelf());
    EXPECT_EQ(g.wallet->gems, 30);
    // A price equal to the balance is covered, so 30 of 30 goes through; 31 gems and 1,001 cash
    // above were one too many, and their actions did not run.
    gc->CustomPurchaseGem(30, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(g.wallet->gems, 0);
    EXPECT_FALSE(s.miniLoading->activeSelf());
    EXPECT_EQ(gc->gemsText->text, "0");
    g.settle();
    EXPECT_EQ(g.balance("GM"), gemsBefore - 30);
}

TEST(GameController, DropAnimationsRiseOrFallThenStopAfterEightTenths) {
    GameWorld g("gc-drop");
    Scene s(g);
    eng::Object* soundObject = g.world.createObject("Sounds");
    auto* sounds = soundObject->AddComponent<game::SoundsController>();
    sounds->audioSource = soundObject->AddComponent<eng::AudioSource>();
    sounds->earnedGems = eng::AudioClip("earnedGems");
    sounds->MoneyCollect = eng::AudioClip("moneyCollect");
    s.start();
    auto* device = dynamic_cast<eng::NullAudioDevice*>(&eng::AudioDevice::of(g.world));
    ASSERT_NE(device, nullptr);
    g.wallet->gems = 10;
    // The second argument is the new balance, not the change: 10 becomes 25, and the label shows
    // 25.
    g.wallet->ChangeVirtualCurrency(game::CurrencyType::gems, 25);  // rising
    EXPECT_TRUE(s.gemAnim->GetBool("dropreverse"));
    EXPECT_FALSE(s.gemAnim->GetBool("drop"));
    EXPECT_EQ(s.gc->gemsText->text, "25");
    g.runFor(0.7);
    EXPECT_TRUE(s.gemAnim->GetBool("dropreverse"));
    g.runFor(0.2);
    EXPECT_FALSE(s.gemAnim->GetBool("dropreverse"));
    EXPECT_FALSE(s.gemAnim->GetBool("drop"));

    g.wallet->ChangeVirtualCurrency(game::CurrencyType::gems, 25);  // the same balance does not rise
    EXPECT_TRUE(s.gemAnim->GetBool("drop"));
    EXPECT_FALSE(s.gemAnim->GetBool("dropreverse"));
    g.wallet->cash = 5000;
    g.wallet->ChangeVirtualCurrency(game::CurrencyType::cash, 1234567);
    EXPECT_TRUE(s.cashAnim->GetBool("dropreverse"));
    EXPECT_EQ(s.gc->cashText->text, "1,234,567");
    g.wallet->ChangeVirtualCurrency(game::CurrencyType::cash, 10);  // falling: no sound
    // Four changes but two clips: the repeated 25 and the fall to 10 were silent.
    EXPECT_EQ(device->playedClips(), (std::vector<std::string>{"earnedGems", "moneyCollect"}));
}

TEST(GameController, GrayFadeLowersTheRampByFrameTimeAndStopsBelowZero) {
    GameWorld g("gc-gray");
    Scene s(g);
    auto* gc = s.start();
    s.gray->setEnabled(true);
    s.gray->rampOffset = 1;
    gc->startGrayScale = true;
    for (int i = 0; i < 6; ++i) g.world.frame(0.05);  // 0.3 s at 2 units a second
    EXPECT_NEAR(s.gray->rampOffset, 0.4f, 1e-4);
    EXPECT_TRUE(gc->startGrayScale);
    // Five more frames take off 0.25 * 2 = 0.5, from 0.4 to about -0.1. The fade stops after it
    // has passed zero, without being set back to 0, and the effect itself stays enabled.
    for (int i = 0; i < 5; ++i) g.world.frame(0.05);
    EXPECT_FALSE(gc->startGrayScale);
    EXPECT_LT(s.gray->rampOffset, 0);
    EXPECT_TRUE(s.gray->enabled());
}

}  // namespace
}  // namespace gametest
