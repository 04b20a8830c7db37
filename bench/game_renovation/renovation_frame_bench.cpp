// One frame of the game scene's logic with a hundred houses in progress, each running all six
// jobs with every crew and manager hired, a delay holding the house on screen and its work
// strip full of icons.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/house_attributes_logic.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/market/prediction_values.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/wroker_manager_hud.hpp"

namespace {

using game::WrokerManager;

eng::Text* label(eng::World& w, eng::Object* parent, const char* name) {
    return w.createObject(name, parent)->AddComponent<eng::Text>();
}

game::HUDManager* workStrip(eng::World& w, eng::Object* canvas) {
    eng::Object* t = w.createObject("IconTemplate", canvas);
    t->SetActive(false);
    auto* anim = t->AddComponent<eng::Animator>();
    anim->controller = "hud_icon";
    auto* icon = t->AddComponent<game::WrokerManagerHUD>();
    icon->button = t->AddComponent<eng::Button>();
    eng::Object* working = w.createObject("Working", t);
    icon->activeElements.push_back(working);
    icon->WorkerManagerSprite = w.createObject("Picture", working)->AddComponent<eng::Image>();
    icon->timerBackground = w.createObject("TimerBG", working);
    icon->timerText = label(w, icon->timerBackground.get(), "Timer");
    eng::Object* grey = w.createObject("Suspended", t);
    icon->SuspendedWrokerManagerSprite = grey->AddComponent<eng::Image>();
    icon->suspendedElement = {w.createObject("PauseMark", t), grey};
    icon->doneElements.push_back(w.createObject("Done", t));

    eng::Object* s = w.createObject("HUD", canvas);
    s->AddComponent<eng::HorizontalLayoutGroup>();
    auto* strip = s->AddComponent<game::HUDManager>();
    strip->HUDWorkerManagerTemplate = t;
    return strip;
}

void BM_RenovationFrameWithAHundredHouses(benchmark::State& state) {
    eng::Log::setEcho(false);
    eng::Random random(11);
    eng::Random::setCurrent(&random);
    eng::Prefs prefs;
    eng::Prefs::setCurrent(&prefs);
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
    game::HUDManager* strip = workStrip(world, canvas);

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

    for (int i = 0; i < 100; ++i) {
        eng::Object* o = world.createObject("House", houseCanvas);
        o->AddComponent<eng::Image>();
        auto* h = o->AddComponent<game::HouseBaseValueHolder>();
        h->isTemplate = false;
        h->houseID = "hr3c2_" + std::to_string(100000 + i);
        h->houseIndex = i;
        h->space = 1500;
        h->startMainTimer = true;
        h->mainTimer = 1e9f;
        for (bool* s : {&h->startPaintTimer, &h->startFlooringTimer, &h->startBathroomTimer, &h->startKitchenTimer,
                        &h->startRoofTimer, &h->startCurbTimer})
            *s = true;
        for (float* t : {&h->paintTimer, &h->flooringTimer, &h->bathroomTimer, &h->kitchenTimer, &h->roofTimer,
                         &h->curbTimer})
            *t = 1e9f;
        for (int k = 0; k <= static_cast<int>(WrokerManager::arch); ++k)
            (*h->activeWorkerManagerDic)[static_cast<WrokerManager>(k)] = true;
        panel->activeHouses.push_back(eng::Ref<eng::Object>(o));
        gc->NextButton();
    }
    for (int i = 0; i < 60; ++i) world.frame(1.0 / 30);  // slides over, the strip is rebuilt
    eng::Prefs::SetInt("delay", 1);                       // rain, over the paint still to do
    gc->WithoutChanceRainActivation(1e6f);
    for (int i = 0; i < 60; ++i) world.frame(1.0 / 30);
    for (auto _ : state) world.frame(1.0 / 30);
    state.counters["stripIcons"] = strip->GetActiveHUDElementsCount();
    state.counters["raining"] = gc->isRaining ? 1 : 0;
    eng::Prefs::setCurrent(nullptr);
    eng::Random::setCurrent(nullptr);
}
BENCHMARK(BM_RenovationFrameWithAHundredHouses);

}  // namespace
