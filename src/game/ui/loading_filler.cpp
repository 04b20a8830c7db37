/*
 * Loops a bar through two phases chosen by its fill: below 1 it grows, and once full its alpha
 * falls until both are reset.
 */
#include "game/ui/loading_filler.hpp"

#include "engine/time.hpp"
#include "engine/ui/image.hpp"

namespace game {

void LoadingFiller::OnEnable() {
    if (!orangeLoading) return;
    orangeLoading->SetFillAmount(0);
    orangeLoading->color.a = 1;
}

void LoadingFiller::Update() {
    eng::Image& bar = *orangeLoading;
    const float dt = eng::Time::deltaTime();
    if (bar.fillAmount < 1) {
        bar.SetFillAmount(bar.fillAmount + dt * kFillPerSecond);
        return;
    }
    // The fade takes about 1.1 s (1 / 0.9), during which the fill stays full.
    bar.color.a -= dt * kFadePerSecond;
    if (bar.color.a <= 0) {
        bar.SetFillAmount(0);
        bar.color.a = 1;
    }
}

void LoadingFiller::describe(eng::Describe<LoadingFiller>& d) { d.field("orangeLoading", &LoadingFiller::orangeLoading); }

ENG_COMPONENT(LoadingFiller);

}  // namespace game
