#pragma once
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace game {

// The panel along the bottom of the game screen. The ad service tells it when the banner
// comes and goes; while the banner is up the panel moves up by the banner's height, and so do
// the objects resting on it, so the banner covers none of their buttons.
struct BottomPanel : eng::Component {
    bool bannerShown = false;
    float bannerHeight = 170;
    std::vector<eng::Ref<eng::Object>> movesWithPanel;

    static void Reposition(bool newBanner);
    // The panel of the running scene, or null.
    static BottomPanel* Current() { return current_.get(); }

    void Awake() override;
    void OnDestroy() override;

    static void describe(eng::Describe<BottomPanel>& d) {
        d.field("bannerShown", &BottomPanel::bannerShown);
        d.field("bannerHeight", &BottomPanel::bannerHeight);
        d.field("movesWithPanel", &BottomPanel::movesWithPanel);
    }

private:
    inline static eng::Ref<BottomPanel> current_;
};

}  // namespace game
