/*
 * Null-tolerant forwarding between the house code and the scene singletons, interface pieces and
 * camera effect. Each call looks its target up afresh, so nothing is cached here and a singleton
 * may come or go between calls. A missing target makes an action do nothing and a query give a
 * fixed answer; only the player data update reports the absence, through its error callback.
 */
#include "game/flip/house_services.hpp"

#include "engine/object.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/market/game_controller.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/ui/sounds_controller.hpp"
#include "platform/backend/backend_client.hpp"

namespace game::house_services {

// Both callbacks may be empty, since each is tested before it is called. Without a gateway onError
// runs at once, inside this call, so a caller must be ready for it before the function returns.
void UpdateUserData(const std::string& key, const std::string& value, const std::vector<std::string>& removeKeys,
                    std::function<void()> onSuccess, std::function<void(const std::string&)> onError) {
    // An error without a message is reported by its number, so code 1000 arrives as the text
    // "1000".
    auto fail = [onError](const plat::BackendError& e) {
        if (onError) onError(e.message.empty() ? std::to_string(e.code) : e.message);
    };
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) {
        if (onError) onError("no backend gateway");
        return;
    }
    gateway->UpdateUserData(PlayfabManager::DataMap{{key, value}},
                            [onSuccess](const eng::Json&) { if (onSuccess) onSuccess(); }, fail,
                            removeKeys.empty() ? std::nullopt : std::optional<std::vector<std::string>>(removeKeys));
}

void NextButton() {
    if (auto* gc = GameController::Instance()) gc->NextButton();
}
void MoveToLastHouse() {
    if (auto* gc = GameController::Instance()) gc->MoveToLastHouse();
}
void CleanSoldHouses() {
    if (auto* gc = GameController::Instance()) gc->CleanSoldHouses();
}
bool IsAnyWindowOpen() {
    auto* gc = GameController::Instance();
    return gc && gc->IsAnyWindowOpen();
}

// The ten-second warning produces nothing.
void TenSecondsStart() {}
void TenSecondsStop() {}
void TaskCompleted() {
    if (auto* s = SoundsController::Instance()) s->TaskCompleted();
}
void ConstructionStart() {
    if (auto* s = SoundsController::Instance()) s->ConstructionStart();
}
void ConstructionStop() {
    if (auto* s = SoundsController::Instance()) s->ConstructionStop();
}

void SetPicture(eng::Image* image, const eng::Picture& picture) {
    if (image) image->sprite = picture;
}
// A missing image counts as lacking its picture, just like an image with no sprite.
bool LacksPicture(const eng::Image* image) { return !image || !image->sprite; }
// Pictures here have no separate override; the shown picture is the one that counts.
bool LacksOverridePicture(const eng::Image* image) { return LacksPicture(image); }

void SetText(eng::Text* text, const std::string& value) {
    if (text) text->text = value;
}
void SetTextColor(eng::Text* text, eng::Color colour) {
    if (text) text->color = colour;
}

namespace {
eng::GrayscaleEffect* effectOf(eng::Object* cam) { return cam ? cam->GetComponent<eng::GrayscaleEffect>() : nullptr; }
}  // namespace

void SetGrayscaleEnabled(eng::Object* cam, bool enabled) {
    if (auto* g = effectOf(cam)) g->setEnabled(enabled);
}
void SetGrayRamp(eng::Object* cam, float rampOffset) {
    if (auto* g = effectOf(cam)) g->rampOffset = rampOffset;
}
// Without a camera or effect the ramp reads as 0, which a caller cannot tell from a real offset of
// 0.
float GrayRamp(eng::Object* cam) {
    auto* g = effectOf(cam);
    return g ? g->rampOffset : 0;
}

}  // namespace game::house_services
