#include "game/ui/bottom_panel.hpp"

namespace game {

void BottomPanel::Reposition(bool newBanner) {
    BottomPanel* panel = current_.get();
    if (panel && panel->bannerShown != newBanner) panel->bannerShown = newBanner;
}

void BottomPanel::Awake() { current_ = eng::Ref<BottomPanel>(this); }

void BottomPanel::OnDestroy() {
    if (current_.get() == this) current_ = nullptr;
}

ENG_COMPONENT(BottomPanel);

}  // namespace game
