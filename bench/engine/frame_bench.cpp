/*
 * Times whole world frames in which the only component code is one cheap addition, so the figure
 * mainly shows what the engine spends on dispatching updates.
 */
#include <benchmark/benchmark.h>

#include "engine/object.hpp"
#include "engine/world.hpp"

namespace {

struct Spinner : eng::Component {
    float angle = 0;
    void Update() override { angle += 90.f * eng::Time::deltaTime(); }
    static void describe(eng::Describe<Spinner>& d) { d.field("angle", &Spinner::angle); }
};

// One frame of a scene with 10,000 updating components spread over 1,000 objects.
void BM_FrameWith10000UpdatingComponents(benchmark::State& state) {
    eng::World world;
    for (int i = 0; i < 1000; ++i) {
        eng::Object* o = world.createObject("Object");
        for (int k = 0; k < 10; ++k) o->AddComponent<Spinner>();
    }
    // One frame outside the loop keeps first-frame work out of the timing.
    world.frame(1.0 / 60);
    for (auto _ : state) world.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10000UpdatingComponents)->Unit(benchmark::kMicrosecond);

}  // namespace
