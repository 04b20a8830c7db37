/*
 * Builds the scene in a caller's world and hands back plain pointers into it, which own nothing.
 * Shared tuning, pictures and predictions come first, then the panel and the listing with its
 * template, then the controller, which is wired while inactive and switched on last. Only then are
 * the houses added: each gets its running timers, passes through the caller's hook, joins the
 * panel and is followed by one step of the listing.
 */
#pragma once
// The part of the game scene a frame benchmark runs: tuning, house pictures, the house panel,
// the listing, the scene controller and houses in progress with all six jobs running.
#include <functional>
#include <string>

#include "engine/ui/canvas.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/house_attributes_logic.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/market/prediction_values.hpp"
#include "game/renovation/current_active_houses.hpp"

namespace benchsupport {

// Returns the component rather than its object, so the result can go straight into a text field of
// the panel or the entry.
inline eng::Text* label(eng::World& w, eng::Object* parent, const char* name) {
    return w.createObject(name, parent)->AddComponent<eng::Text>();
}

// The house's own timer and all six jobs running, none to end while a benchmark runs.
inline void runEveryJob(game::HouseBaseValueHolder& h) {
    h.startMainTimer = true;
    // Near 1e9 neighbouring floats are 64 apart, so taking a frame's fraction of a second off
    // rounds back to the same value.
    h.mainTimer = 1e9f;
    // The flags here and the timers below name the same six jobs; a job added to one list needs
    // its entry in the other.
    for (bool* s : {&h.startPaintTimer, &h.startFlooringTimer, &h.startBathroomTimer, &h.startKitchenTimer,
                    &h.startRoofTimer, &h.startCurbTimer})
        *s = true;
    for (float* t : {&h.paintTimer, &h.flooringTimer, &h.bathroomTimer, &h.kitchenTimer, &h.roofTimer, &h.curbTimer})
        *t = 1e9f;
}

struct GameplayScene {
    eng::Object* canvas = nullptr;
    game::CurrentActiveHouses* panel = nullptr;
    eng::Object* entries = nullptr;  // the listing's entries, its template among them
    game::GameController* gc = nullptr;
};

// `withPanel` adds what one benchmark wants beside the panel; `eachHouse` sets up each house
// before it joins the panel.
inline GameplayScene buildGameplayScene(eng::World& world, int houses,
                                        const std::function<void(eng::Object* canvas, eng::Object* panel)>& withPanel,
                                        const std::function<void(game::HouseBaseValueHolder&)>& eachHouse) {
    auto* tuning = world.createObject("Tuning")->AddComponent<game::InGameValuesHolder>();
    // Matches the six keys pushed below.
    tuning->numberOfHousesToPredict = 6;
    auto* pictures = world.createObject("Pictures")->AddComponent<game::HousesHolderManager>();
    auto* prediction = world.createObject("Prediction")->AddComponent<game::PredictionValues>();
    for (int level = 1; level <= 6; ++level) {
        // Gives "hg1c2" to "hg6c2". Each key goes into both the picture index and the prediction
        // buffer, so no prediction made here lacks a picture.
        const std::string key = "hg" + std::to_string(level) + "c2";
        pictures->houseIndexer[key] = eng::Picture(key);
        prediction->predictedValuesBuffer.push_back(key);
    }

    GameplayScene scene;
    eng::Object* root = world.createObject("Gameplay");
    scene.canvas = world.createObject("Canvas", root);
    eng::Object* panelObject = world.createObject("Panel", scene.canvas);
    auto* panel = scene.panel = panelObject->AddComponent<game::CurrentActiveHouses>();
    panel->TimerText = label(world, panelObject, "Timer");
    panel->timerBackground = world.createObject("TimerBG", panelObject)->AddComponent<eng::Image>();
    panel->houseValueText = label(world, panelObject, "Value");
    panel->houseValueTextText = label(world, panelObject, "Caption");
    panel->houseSpentText = label(world, panelObject, "Spent");
    // Runs when the panel's labels exist but the listing does not yet. An empty std::function
    // throws when called, hence the test, as for eachHouse below.
    if (withPanel) withPanel(scene.canvas, panelObject);

    eng::Object* listing = world.createObject("Listing", scene.canvas);
    scene.entries = world.createObject("Entries", listing);
    eng::Object* templ = world.createObject("EntryTemplate", scene.entries);
    templ->SetActive(false);
    auto* entry = templ->AddComponent<game::HouseAttributesLogic>();
    entry->houseImage = world.createObject("Picture", templ)->AddComponent<eng::Image>();
    entry->housePrice = label(world, templ, "Price");

    eng::Object* cam = world.createObject("Camera", root);
    cam->AddComponent<eng::GrayscaleEffect>();
    eng::Object* houseCanvas = world.createObject("HouseCanvas", root);
    eng::Object* slideCanvas = world.createObject("SlideCanvas", root);
    eng::Object* gcObject = world.createObject("GameController", root);
    // Keeps the controller from starting until the template, canvases, buttons and addresses it
    // refers to are set. New fields must be assigned before the SetActive(true) below.
    gcObject->SetActive(false);
    auto* gc = scene.gc = gcObject->AddComponent<game::GameController>();
    gc->houseTemplate = templ;
    gc->houseParent = scene.entries;
    gc->houseListingScreen = listing;
    gc->cam = cam;
    gc->houseBaseCanvas = houseCanvas->AddComponent<eng::Canvas>();
    gc->swipeCanvas = slideCanvas->AddComponent<eng::Canvas>();
    gc->NextButtonObject = world.createObject("Next", scene.canvas);
    gc->NextButtonObject->AddComponent<eng::Image>();
    gc->PreviousButtonObject = world.createObject("Previous", scene.canvas);
    gc->PreviousButtonObject->AddComponent<eng::Image>();
    gc->addressPool = {"12 Elm Street", "4 Oak Lane"};
    gcObject->SetActive(true);  // no backend here: the scene starts at once with a fresh listing

    for (int i = 0; i < houses; ++i) {
        // The house hangs under the house canvas, not under the panel; the panel knows it only
        // through the reference in activeHouses.
        eng::Object* o = world.createObject("House", houseCanvas);
        o->AddComponent<eng::Image>();
        auto* h = o->AddComponent<game::HouseBaseValueHolder>();
        h->isTemplate = false;
        // The index makes each ID distinct: i = 7 gives "hr3c2_100007".
        h->houseID = "hr3c2_" + std::to_string(100000 + i);
        h->houseIndex = i;
        runEveryJob(*h);
        // Comes after the defaults and timers, so the hook can override any of them before the
        // panel holds the house.
        if (eachHouse) eachHouse(*h);
        panel->activeHouses.push_back(eng::Ref<eng::Object>(o));
        gc->NextButton();
    }
    return scene;
}

}  // namespace benchsupport
