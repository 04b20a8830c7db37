#include "game/ui/bottom_panel.hpp"

namespace game {

void BottomPanel::Reposition(bool newBanner) {
    BottomPanel* panel = current_.get();
    if (!panel || panel->bannerShown == newBanner) return;
    panel->bannerShown = newBanner;
    // Moved by the height rather than to a place, so whatever else moves them stays as it was.
    // Layout y grows downwards.
    const float by = newBanner ? -panel->bannerHeight : panel->bannerHeight;
    panel->object().localPosition.y += by;
    for (auto& o : panel->movesWithPanel)
        if (o) o->localPosition.y += by;
}

void BottomPanel::Awake() { current_ = eng::Ref<BottomPanel>(this); }

void BottomPanel::OnDestroy() {
    if (current_.get() == this) current_ = nullptr;
}

ENG_COMPONENT(BottomPanel);

}  // namespace game
