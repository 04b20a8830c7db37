/*
 * Times three queries on one kind of UI tree: the complete draw list, a hit test at a point, and
 * the rectangle of a single deeply nested icon. Each benchmark builds its own Screen before its
 * loop and leaves the tree unchanged, so later passes may profit from whatever the engine keeps
 * between calls.
 */
#include <benchmark/benchmark.h>

#include "engine/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/world.hpp"

namespace {

// A screen-sized tree: 20 panels of 4 rows of 6 icons in horizontal strips (about 600 objects).
struct Screen {
    eng::World world;
    Screen() {
        eng::Log::setEcho(false);
        eng::Object* canvas = world.createObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        for (int p = 0; p < 20; ++p) {
            eng::Object* panel = world.createObject("Panel", canvas);
            panel->rect.size = {1000, 800};
            panel->AddComponent<eng::Image>();
            panel->AddComponent<eng::VerticalLayoutGroup>()->spacing = 8;
            for (int r = 0; r < 4; ++r) {
                eng::Object* row = world.createObject("Row", panel);
                // The content fits its parents: four rows take 4 * 150 + 3 * 8 = 624 of the
                // panel's 800, and six icons take 6 * 120 + 5 * 4 = 740 of the row's 1000.
                row->rect.size = {1000, 150};
                row->AddComponent<eng::HorizontalLayoutGroup>()->spacing = 4;
                for (int i = 0; i < 6; ++i) {
                    eng::Object* icon = world.createObject("Icon", row);
                    icon->rect.size = {120, 120};
                    icon->AddComponent<eng::Image>();
                }
            }
        }
    }
};

void BM_DrawList(benchmark::State& s) {
    Screen screen;
    for (auto _ : s) benchmark::DoNotOptimize(eng::ui::drawList(screen.world));
}
BENCHMARK(BM_DrawList)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& s) {
    Screen screen;
    auto& es = eng::ui::EventSystem::install(screen.world);
    for (auto _ : s) benchmark::DoNotOptimize(es.raycast({500, 900}));
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_WorldRectOfDeepIcon(benchmark::State& s) {
    Screen screen;
    // Indices count from zero, so this is the last icon of the last row of the last panel. They
    // must follow the loop bounds in Screen.
    eng::Object* icon = screen.world.find("/Canvas")->child(19)->child(3)->child(5);
    for (auto _ : s) benchmark::DoNotOptimize(eng::ui::worldRect(*icon));
}
BENCHMARK(BM_WorldRectOfDeepIcon)->Unit(benchmark::kMicrosecond);

}  // namespace
