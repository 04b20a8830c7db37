#pragma once
#include "engine/component.hpp"

namespace game {

// On each full screen. While any is open the ad banner stays hidden; it comes back when the
// last one closes.
struct ScreenHelper : eng::Component {
    static int ScreensOpen() { return screensOpen_; }

    void OnEnable() override;
    void OnDisable() override;

    static void describe(eng::Describe<ScreenHelper>&) {}

private:
    inline static int screensOpen_ = 0;
};

}  // namespace game
