#pragma once
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace game {

// The panel along the bottom of the game screen. The ad service tells it when the banner
// comes and goes; it only keeps that state, the panel itself does not move.
struct BottomPanel : eng::Component {
    bool bannerShown = false;

    static void Reposition(bool newBanner);
    // The panel of the running scene, or null.
    static BottomPanel* Current() { return current_.get(); }

    void Awake() override;
    void OnDestroy() override;

    static void describe(eng::Describe<BottomPanel>& d) { d.field("bannerShown", &BottomPanel::bannerShown); }

private:
    inline static eng::Ref<BottomPanel> current_;
};

}  // namespace game
