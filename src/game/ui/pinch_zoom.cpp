/*
 * Scales a canvas by the change in distance between two touches, and holds GameController's
 * swipeLock through the pinch and the pause after it.
 */
#include "game/ui/pinch_zoom.hpp"

#include <algorithm>

#include "engine/time.hpp"
#include "engine/world.hpp"
#include "game/market/game_controller.hpp"

namespace game {

void PinchZoom::Start() {
    if (canvas) defaultScaleFactor = canvas->scaleFactor;
}

namespace {
void lockSwipe(bool on) {
    if (GameController* gc = GameController::Instance()) gc->swipeLock = on;
}
}  // namespace

void PinchZoom::Update() {
    eng::Input& input = world().input();
    float dt = eng::Time::deltaTime();
    if (input.touchCount() == 2) {
        lockSwipe(true);
        const eng::Touch& a = input.GetTouch(0);
        const eng::Touch& b = input.GetTouch(1);
        // Subtracting each finger's delta gives the distance one frame ago.
        float previous = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).length();
        float current = (a.position - b.position).length();
        if (canvas) {
            // Fingers moving from 300 to 400 apart add 0.1 at the default speed. The limit is a
            // sum, not a product: a starting scale of 1 allows 1 to 1.5.
            float scale = canvas->scaleFactor - (previous - current) * zoomSpeed;
            canvas->scaleFactor = std::min(std::max(scale, defaultScaleFactor), defaultScaleFactor + zoomInPercentage);
        }
        // Each pinching frame restarts the count that delays the unlock.
        timeout = 0;
        timeout += dt;
    } else if (timeout < 1) {
        timeout += dt;
    } else {
        lockSwipe(false);
    }
}

ENG_COMPONENT(PinchZoom);

}  // namespace game
