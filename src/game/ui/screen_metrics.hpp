#pragma once
// The device's screen as the platform reports it. The app sets it as a world service; a run
// without one (headless, tests) is the reference portrait screen with an unknown density.
namespace eng {
class World;
}

namespace game {

struct ScreenMetrics {
    int width = 1080;   // pixels
    int height = 1920;  // pixels
    float dpi = 0;      // dots per inch; 0 when the platform cannot tell
};

// The current world's screen, or the default one.
ScreenMetrics currentScreen();

}  // namespace game
