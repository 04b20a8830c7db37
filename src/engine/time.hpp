#pragma once
#include <cstdint>

namespace eng {

// The clocks of the running game. Headless runs and tests advance them by hand, so they are
// virtual everywhere: the window's loop feeds them the measured frame time.
struct Clock {
    double time = 0;              // game time since start, scaled
    double unscaledTime = 0;      // since start, not scaled, frames only
    double realtime = 0;          // since start, including time in the background
    float deltaTime = 0;          // last frame, scaled
    float unscaledDeltaTime = 0;  // last frame
    float timeScale = 1;
    int64_t frameCount = 0;
    double wallStartUtc = 0;      // seconds since 1970 UTC when the clock started
    double wallUtc() const { return wallStartUtc + realtime; }
};

// Static access for the game's components, through the current world.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
double time();
double realtimeSinceStartup();
float timeScale();
void setTimeScale(float s);
int64_t frameCount();
// The wall clock (seconds since 1970 UTC), virtual in headless runs.
double nowUtc();
}  // namespace Time

}  // namespace eng
