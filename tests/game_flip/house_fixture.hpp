/*
 * Builds a small running game around a real embedded backend, so that tests can buy houses, let
 * time pass and read back what was saved. SetUp signs in first, then creates the tuning values,
 * the services, the screens and last the house record that needs them. Time moves only when a test
 * runs frames, either a fixed number or as many as a backend reply takes. Tests usually buy a
 * house, change its record or the panel, run frames and check both; the record and the panel share
 * their lists, so a change on one side shows on the other.
 */
#pragma once
// A game scene in miniature: the house panel, the open house with four offer cards, the
// tuning values, the notification service, a house-base template and a signed-in backend.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <optional>
#include <string>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/renovation/add_time_popup.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/offer_attributes_logic.hpp"
#include "game/sales/open_house_logic.hpp"
#include "platform/backend/embedded_backend.hpp"

namespace flip_test {

using namespace game;

inline backend::ServiceSettings backendSettings() {
    // Every test signs in anew during SetUp, so the password hashing is kept at its cheapest.
    backend::ServiceSettings s;
    s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
    return s;
}

class HouseWorld : public ::testing::Test {
protected:
    // The order of these members matters: the backend is built with the world, so the world has to
    // exist before it and be destroyed after it.
    eng::World world;
    plat::EmbeddedBackend backend{":memory:", world, backendSettings()};
    // A fixed seed gives the generator the same starting point in every test.
    eng::Random random{7};

    // These pointers refer to objects and components created in the world. The fixture does not
    // delete them, and a test that destroys an object must not use its pointer afterwards.
    CurrentActiveHouses* panel = nullptr;
    InGameValuesHolder* tuning = nullptr;
    OpenHouseLogic* openHouse = nullptr;
    LocalNotificationManager* notes = nullptr;
    PlayerRentHouseLogic* rent = nullptr;
    eng::Object* addTime = nullptr;
    eng::Object* cam = nullptr;
    HouseBaseValueHolder* houseBase = nullptr;

    void SetUp() override {
        eng::Log::setEcho(false);
        eng::Random::setCurrent(&random);
        world.setServiceRef<plat::BackendClient>(&backend);
        bool signedIn = false;
        backend.call("SilentlyAuthenticate", {{"deviceId", "flip-test"}, {"createAccount", true}},
                     [&](const plat::Json&) { signedIn = true; }, nullptr);
        pumpUntil([&] { return signedIn; });
        // A failed assertion in SetUp keeps the test body from running, so no test starts without
        // a signed-in player.
        ASSERT_TRUE(signedIn);

        // Saves go through the game's gateway, as in the scene.
        world.createObject("PlayfabManager")->AddComponent<PlayfabManager>();
        tuning = world.createObject("Tuning")->AddComponent<InGameValuesHolder>();
        // The expected numbers in the tests rest on these values. The decrease of 0.1 turns a
        // price of 200,000 into a value of 180,000, and a fresh deadline is 300 s. Changing one
        // here means working out those expectations again.
        tuning->freshHouseValueDecrease = 0.1f;
        tuning->houseExpirationTimerInSeconds = 300;
        tuning->houseSpecsDamageMax = 25;
        tuning->addedValueOnRepair = 0.1f;
        tuning->offersCount = 4;
        notes = world.createObject("Notifications")->AddComponent<LocalNotificationManager>();
        rent = world.createObject("Rentals")->AddComponent<PlayerRentHouseLogic>();

        eng::Object* canvas = world.createObject("Canvas");
        eng::Object* openHouseObject = world.createObject("OpenHouse", canvas);
        // Switched off from the start, because an open screen holds the deadline and the
        // renovation timers, and no clock would move in the tests.
        openHouseObject->SetActive(false);
        openHouse = openHouseObject->AddComponent<OpenHouseLogic>();
        openHouse->closeButton = world.createObject("Close", openHouseObject);
        for (int i = 0; i < 6; ++i) openHouse->BuyersImages.push_back(eng::Picture("buyer" + std::to_string(i)));
        // Four cards, one for each offer set by offersCount above.
        for (int i = 0; i < 4; ++i)
            openHouse->OffersObjects.push_back(
                world.createObject("Offer" + std::to_string(i), openHouseObject)->AddComponent<OfferAttributesLogic>());

        addTime = world.createObject("AddTime", canvas);
        addTime->AddComponent<AddTimePopup>();
        // Hidden at first, so that a test which finds it active knows that the panel opened it.
        addTime->SetActive(false);

        eng::Object* panelObject = world.createObject("CurrentActiveHouse", canvas);
        panel = panelObject->AddComponent<CurrentActiveHouses>();
        panel->TimerText = world.createObject("Timer", panelObject)->AddComponent<eng::Text>();
        panel->timerBackground = world.createObject("TimerBG", panelObject)->AddComponent<eng::Image>();
        panel->defaultTimerBackground = eng::Picture("timer_default");
        panel->timerBackgroundRed = eng::Picture("timer_red");
        panel->houseValueText = world.createObject("Value", panelObject)->AddComponent<eng::Text>();
        panel->houseSpentText = world.createObject("Spent", panelObject)->AddComponent<eng::Text>();
        panel->openHouseScreen = openHouseObject;
        panel->addTime = addTime;

        cam = world.createObject("Camera");
        cam->AddComponent<eng::GrayscaleEffect>()->setEnabled(false);

        eng::Object* houseObject = world.createObject("HouseBase", canvas);
        houseBase = houseObject->AddComponent<HouseBaseValueHolder>();
        houseBase->houseImage = houseObject->AddComponent<eng::Image>();
        houseBase->openHouseScreen = openHouseObject;
        houseBase->cam = cam;
        houseBase->soldSign = world.createObject("Sold", canvas);
        houseBase->rentedSign = world.createObject("Rented", canvas);
        houseBase->Awake();  // links the open house, as a record waking in the scene does
        frames(1);
    }

    // The generator is a member of the fixture and goes away with it, so the global pointer must
    // be cleared before that.
    void TearDown() override { eng::Random::setCurrent(nullptr); }

    // At the default step 30 frames are one second. For longer spans a test can pass a larger
    // step, such as 61 frames of 1.0 for a job of a minute.
    void frames(int n, double dt = 1.0 / 30) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }
    // The backend answers from its own thread: frames go on, a little apart, until it has.
    void pumpUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // This also ends when the limit is reached, without an error, so callers check their own
        // result. The frames are ordinary ones: timers run on during the wait, up to 100 s of game
        // time for 3000 frames. Tests that compare stored text pause the deadline for this reason.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            world.frame(1.0 / 30);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A house in progress: the template for the first, copies of it after that.
    HouseBaseValueHolder* newHouse() {
        // Clearing the flag marks the template as used, so each later call takes the copying
        // branch.
        if (houseBase->isTemplate) {
            houseBase->isTemplate = false;
            return houseBase;
        }
        // The source is the first house with all it has gathered since, not a blank record, so a
        // purchase must reset whatever should not carry over.
        return world.Instantiate(*houseBase, houseBase->object().parent());
    }

    // One spec figure is used for all six parts of the house. The picture is named after the id up
    // to the underscore, so "hr3c2_7" gives "hr3c2"; an id without one is used whole.
    HouseBaseValueHolder* buy(const std::string& id, int price, houseValueStatus status = houseValueStatus::normal,
                              float spec = 20, float partMultiplier = 450) {
        HouseBaseValueHolder* h = newHouse();
        // The navigation shows the new house before its offers are made.
        h->MakeThisHouseCurrent();
        h->FillValues(eng::Picture(id.substr(0, id.find('_'))), price, "12 Elm Street", id, spec, spec, spec, spec,
                      spec, spec, partMultiplier, 1200, status, HouseObjectiveEnum::Sale);
        // Made current again now that the record is filled, since the first call came before it
        // had its values.
        h->MakeThisHouseCurrent();
        return h;
    }

    // The stored value of a player data key, as the backend has it now.
    std::optional<std::string> stored(const std::string& key) {
        // The result is empty when the key is absent, when the backend reports an error and when
        // no reply comes in time, so a test cannot tell these apart. The request names no keys;
        // the wanted one is picked from the reply.
        bool done = false;
        std::optional<std::string> value;
        backend.call("GetUserData", {{"getKeys", nullptr}},
                     [&](const plat::Json& reply) {
                         done = true;
                         if (reply.contains("Data") && reply["Data"].contains(key))
                             value = reply["Data"][key]["Value"].get<std::string>();
                     },
                     [&](const plat::BackendError&) { done = true; });
        pumpUntil([&] { return done; });
        return value;
    }
};

}  // namespace flip_test
