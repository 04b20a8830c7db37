/*
 * Adjusts the layout for tall screens once, at Start. It works out the diagonal from the current
 * ScreenMetrics, tests it together with the pixel size, and on a match sets the controller's flag
 * and moves HouseImage by the rules in kNudges. Other screens are left untouched.
 */
#include "game/ui/screen_resolution_detecter.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/world.hpp"
#include "game/market/game_controller.hpp"
#include "game/ui/screen_metrics.hpp"

namespace game {

namespace {

// One position rule. An unset x or y keeps the present coordinate, which a plain 0 could not
// express.
struct Nudge {
    const char* nameContains;
    std::optional<float> x, y;  // set the world coordinate
    eng::Vec3 add;              // or move by this
};

// Tested in this order; every rule the name matches is applied.
const Nudge kNudges[] = {
    {"HomeInfo", {}, 5.96f, {}},
    {"OpenHouseShadow", 100.0f, {}, {}},
    {"PortfolioShadow", 100.0f, {}, {}},
    {"SettingsShadow", 100.0f, {}, {}},
    {"arrowHolderRenovationManagers", {}, {}, {0, 70, 0}},
    {"arrowHolderWorkShop", {}, {}, {0, 70, 0}},
    {"arrowHolderOpenHouse", {}, {}, {25, 70, 0}},
    {"instructionsBlockerws1", {}, 1050.0f, {}},
    {"instructionsBlockerws2", {}, -120.0f, {}},
    {"instructionsBlockerrm1", {}, 850.0f, {}},
    {"instructionsBlockeroh1", {}, 1050.0f, {}},
    {"instructionsBlockeroh2", {}, -150.0f, {}},
    {"LeaderboardShadow", 400.0f, {}, {}},
};

}  // namespace

float ScreenResolutionDetecter::DeviceDiagonalSizeInInches() {
    ScreenMetrics s = currentScreen();
    // A platform that cannot tell its density reports 0; no size can be worked out then.
    float inches = 0;
    if (s.dpi > 0) {
        // Pixels over density gives inches per side: 1080 by 1920 at 400 dpi is 2.7 by 4.8, a
        // diagonal of about 5.5.
        float w = static_cast<float>(s.width) / s.dpi;
        float h = static_cast<float>(s.height) / s.dpi;
        inches = std::sqrt(w * w + h * h);
    }
    eng::Log::debug("ScreenWidth: " + std::to_string(s.width));
    eng::Log::debug("ScreenHeight: " + std::to_string(s.height));
    eng::Log::debug("Getting device inches: " + eng::formatPlain(inches));
    return inches;
}

bool ScreenResolutionDetecter::IsTallScreen(int width, int height, float inches) {
    // The pixel test matches the landscape order only; other cases rely on the diagonal, where 5.8
    // is included and 6.0 is not. An unknown density gives 0 inches and fails the second test.
    return (width == 2436 && height == 1125) || (inches >= 5.8f && inches < 6.0f);
}

void ScreenResolutionDetecter::ApplyLayoutNudges(const std::string& name, eng::Object& target) {
    for (const Nudge& n : kNudges) {
        // A match anywhere in the name is enough, so a name with a suffix still gets its rule.
        if (name.find(n.nameContains) == std::string::npos) continue;
        // Read again for each rule, so that several matches build on one another.
        eng::Vec3 p = target.position();
        if (n.x) p.x = *n.x;
        if (n.y) p.y = *n.y;
        // An arrowHolderOpenHouse target at (10, 20, 0) ends at (35, 90, 0).
        target.setPosition(p + n.add);
    }
}

void ScreenResolutionDetecter::Start() {
    float inches = DeviceDiagonalSizeInInches();
    eng::Log::debug("DEVICE INCHES: " + eng::formatPlain(inches));
    ScreenMetrics s = currentScreen();
    if (!IsTallScreen(s.width, s.height, inches)) return;
    eng::Log::debug("iPhone X detected");
    if (GameController* gc = GameController::Instance()) gc->isiPhoneX = true;
    // The rules are chosen by this object's name, but it is HouseImage that moves.
    if (HouseImage) ApplyLayoutNudges(object().name, *HouseImage);
}

ENG_COMPONENT(ScreenResolutionDetecter);

}  // namespace game
