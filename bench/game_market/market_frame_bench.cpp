// One frame of the game scene's logic with twenty houses in progress: every house's clock,
// the house panel, the scene controller's per-frame work (gray fade, swipe detection) and a
// listing of generated entries.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/house_attributes_logic.hpp"
#include "game/market/house_value_updater.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/market/prediction_values.hpp"
#include "game/renovation/current_active_houses.hpp"

namespace {

eng::Text* label(eng::World& w, eng::Object* parent, const char* name) {
    return w.createObject(name, parent)->AddComponent<eng::Text>();
}

void BM_MarketFrameWithTwentyHouses(benchmark::State& state) {
    eng::Log::setEcho(false);
    eng::Random random(11);
    eng::Random::setCurrent(&random);
    eng::World world;
    world.makeCurrent();
    auto* tuning = world.createObject("Tuning")->AddComponent<game::InGameValuesHolder>();
    tuning->numberOfHousesToPredict = 6;
    auto* pictures = world.createObject("Pictures")->AddComponent<game::HousesHolderManager>();
    auto* prediction = world.createObject("Prediction")->AddComponent<game::PredictionValues>();
    for (int level = 1; level <= 6; ++level) {
        const std::string key = "hg" + std::to_string(level) + "c2";
        pictures->houseIndexer[key] = eng::Picture(key);
        prediction->predictedValuesBuffer.push_back(key);
    }

    eng::Object* root = world.createObject("Gameplay");
    eng::Object* canvas = world.createObject("Canvas", root);
    eng::Object* panelObject = world.createObject("Panel", canvas);
    auto* panel = panelObject->AddComponent<game::CurrentActiveHouses>();
    panel->TimerText = label(world, panelObject, "Timer");
    panel->timerBackground = world.createObject("TimerBG", panelObject)->AddComponent<eng::Image>();
    panel->houseValueText = label(world, panelObject, "Value");
    panel->houseValueTextText = label(world, panelObject, "Caption");
    panel->houseSpentText = label(world, panelObject, "Spent");
    label(world, panelObject, "RentValue")->object().AddComponent<game::HouseValueUpdater>();

    eng::Object* listing = world.createObject("Listing", canvas);
    eng::Object* entries = world.createObject("Entries", listing);
    eng::Object* templ = world.createObject("EntryTemplate", entries);
    templ->SetActive(false);
    auto* entry = templ->AddComponent<game::HouseAttributesLogic>();
    entry->houseImage = world.createObject("Picture", templ)->AddComponent<eng::Image>();
    entry->housePrice = label(world, templ, "Price");

    eng::Object* cam = world.createObject("Camera", root);
    cam->AddComponent<eng::GrayscaleEffect>();
    eng::Object* houseCanvas = world.createObject("HouseCanvas", root);
    eng::Object* slideCanvas = world.createObject("SlideCanvas", root);
    eng::Object* gcObject = world.createObject("GameController", root);
    gcObject->SetActive(false);
    auto* gc = gcObject->AddComponent<game::GameController>();
    gc->houseTemplate = templ;
    gc->houseParent = entries;
    gc->houseListingScreen = listing;
    gc->cam = cam;
    gc->houseBaseCanvas = houseCanvas->AddComponent<eng::Canvas>();
    gc->swipeCanvas = slideCanvas->AddComponent<eng::Canvas>();
    gc->NextButtonObject = world.createObject("Next", canvas);
    gc->NextButtonObject->AddComponent<eng::Image>();
    gc->PreviousButtonObject = world.createObject("Previous", canvas);
    gc->PreviousButtonObject->AddComponent<eng::Image>();
    gc->addressPool = {"12 Elm Street", "4 Oak Lane"};
    gcObject->SetActive(true);  // no backend here: the scene starts at once with a fresh listing

    for (int i = 0; i < 20; ++i) {
        eng::Object* o = world.createObject("House", houseCanvas);
        o->AddComponent<eng::Image>();
        auto* h = o->AddComponent<game::HouseBaseValueHolder>();
        h->isTemplate = false;
        h->houseID = "hr3c2_" + std::to_string(100000 + i);
        h->houseIndex = i;
        h->startMainTimer = true;
        h->mainTimer = 1e9f;
        for (bool* s : {&h->startPaintTimer, &h->startFlooringTimer, &h->startBathroomTimer, &h->startKitchenTimer,
                        &h->startRoofTimer, &h->startCurbTimer})
            *s = true;
        for (float* t : {&h->paintTimer, &h->flooringTimer, &h->bathroomTimer, &h->kitchenTimer, &h->roofTimer,
                         &h->curbTimer})
            *t = 1e9f;
        panel->activeHouses.push_back(eng::Ref<eng::Object>(o));
        gc->NextButton();
    }
    for (int i = 0; i < 60; ++i) world.frame(1.0 / 30);  // slides over, panel delays run
    for (auto _ : state) world.frame(1.0 / 30);
    state.counters["listingEntries"] = static_cast<double>(entries->childCount() - 1);
    eng::Random::setCurrent(nullptr);
}
BENCHMARK(BM_MarketFrameWithTwentyHouses);

}  // namespace
