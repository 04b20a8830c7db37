// One frame of the game scene's logic with a hundred houses in progress, each running all six
// jobs with every crew and manager hired, a delay holding the house on screen and its work
// strip full of icons.
#include <benchmark/benchmark.h>

#include "bench_support/gameplay_scene.hpp"
#include "engine/anim/animator.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/world.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/wroker_manager_hud.hpp"

namespace {

using game::WrokerManager;

// Builds the icon template and the strip that is given it. The template's parts are wired by hand
// through the fields of WrokerManagerHUD, in three groups: working, suspended and done.
game::HUDManager* workStrip(eng::World& w, eng::Object* canvas) {
    eng::Object* t = w.createObject("IconTemplate", canvas);
    t->SetActive(false);
    auto* anim = t->AddComponent<eng::Animator>();
    anim->controller = "hud_icon";
    auto* icon = t->AddComponent<game::WrokerManagerHUD>();
    icon->button = t->AddComponent<eng::Button>();
    eng::Object* working = w.createObject("Working", t);
    // Only Working goes on the list; the picture and the timer are its children.
    icon->activeElements.push_back(working);
    icon->WorkerManagerSprite = w.createObject("Picture", working)->AddComponent<eng::Image>();
    icon->timerBackground = w.createObject("TimerBG", working);
    icon->timerText = benchsupport::label(w, icon->timerBackground.get(), "Timer");
    eng::Object* grey = w.createObject("Suspended", t);
    icon->SuspendedWrokerManagerSprite = grey->AddComponent<eng::Image>();
    // The mark and the grey picture are siblings, so both have to be listed.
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
    // The fixed seed gives each run the same sequence of draws. The current Random and Prefs are
    // locals of this function, so both pointers are cleared before it returns.
    eng::Random::setCurrent(&random);
    eng::Prefs prefs;
    eng::Prefs::setCurrent(&prefs);
    eng::World world;
    world.makeCurrent();
    // Filled in by the canvas callback below; until that has run it is null.
    game::HUDManager* strip = nullptr;
    const benchsupport::GameplayScene scene = benchsupport::buildGameplayScene(
        world, 100, [&](eng::Object* canvas, eng::Object*) { strip = workStrip(world, canvas); },
        [](game::HouseBaseValueHolder& h) {
            h.space = 1500;
            // Covers the values from 0 to arch, arch included; an enumerator added after arch
            // would be left unhired.
            for (int k = 0; k <= static_cast<int>(WrokerManager::arch); ++k)
                (*h.activeWorkerManagerDic)[static_cast<WrokerManager>(k)] = true;
        });
    game::GameController* gc = scene.gc;
    for (int i = 0; i < 60; ++i) world.frame(1.0 / 30);  // slides over, the strip is rebuilt
    eng::Prefs::SetInt("delay", 1);                       // rain, over the paint still to do
    gc->WithoutChanceRainActivation(1e6f);
    // Another 2 s of game time, so the first frames of the delay are not timed.
    for (int i = 0; i < 60; ++i) world.frame(1.0 / 30);
    for (auto _ : state) world.frame(1.0 / 30);
    // Both counters are read after the last timed frame and show whether the strip was still
    // filled and the rain still on at the end.
    state.counters["stripIcons"] = strip->GetActiveHUDElementsCount();
    state.counters["raining"] = gc->isRaining ? 1 : 0;
    eng::Prefs::setCurrent(nullptr);
    eng::Random::setCurrent(nullptr);
}
BENCHMARK(BM_RenovationFrameWithAHundredHouses);

}  // namespace
