/*
 * Counts open screens in one shared counter to hide and restore the banner, so each OnEnable needs
 * its matching OnDisable.
 */
#include "game/ui/screen_helper.hpp"

#include "engine/world.hpp"
#include "game/ui/ad_banner.hpp"

namespace game {

void ScreenHelper::OnEnable() {
    ++screensOpen_;
    if (AdBanner* b = world().service<AdBanner>()) b->HideBanner();
}

void ScreenHelper::OnDisable() {
    --screensOpen_;
    if (screensOpen_ == 0)
        if (AdBanner* b = world().service<AdBanner>()) b->ShowBanner();
}

ENG_COMPONENT(ScreenHelper);

}  // namespace game
