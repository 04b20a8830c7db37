#include "game/ui/screen_helper.hpp"

#include "engine/method_call.hpp"
#include "engine/world.hpp"

namespace game {

namespace {
// The banner belongs to the ad service, reached by its described operations so that a game
// without one (tests, a build without ads) simply has no banner to move.
void tellAdService(eng::World& w, const char* method) {
    eng::Component* ads = nullptr;
    w.forEachObject([&](eng::Object& o) {
        if (!ads) ads = o.GetComponent("AdsM");
    });
    if (!ads || !ads->type().findMethod(method, 0)) return;
    w.guarded(method, ads, [&] { eng::callMethod(*ads, method, eng::Json::array(), eng::JsonContext{eng::JsonMode::Live}); });
}
}  // namespace

void ScreenHelper::OnEnable() {
    ++screensOpen_;
    tellAdService(world(), "HideBanner");
}

void ScreenHelper::OnDisable() {
    --screensOpen_;
    if (screensOpen_ == 0) tellAdService(world(), "ShowBanner");
}

ENG_COMPONENT(ScreenHelper);

}  // namespace game
