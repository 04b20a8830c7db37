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

void UpdateUserData(const std::string& key, const std::string& value, const std::vector<std::string>& removeKeys,
                    std::function<void()> onSuccess, std::function<void(const std::string&)> onError) {
    auto fail = [onError](const plat::BackendError& e) {
        if (onError) onError(e.message.empty() ? std::to_string(e.code) : e.message);
    };
    if (auto* gateway = PlayfabManager::Instance()) {
        std::vector<std::string> keys = removeKeys;
        gateway->UpdateUserData(PlayfabManager::DataMap{{key, value}},
                                [onSuccess](const eng::Json&) { if (onSuccess) onSuccess(); }, fail,
                                keys.empty() ? std::nullopt : std::optional<std::vector<std::string>>(keys));
        return;
    }
    // No gateway in the scene (tools, tests): the same request straight to the backend.
    auto* client = eng::World::current().service<plat::BackendClient>();
    if (!client) {
        if (onError) onError("no backend");
        return;
    }
    plat::Json args;
    args["data"] = plat::Json{{key, value}};
    args["removeKeys"] = removeKeys.empty() ? plat::Json(nullptr) : plat::Json(removeKeys);
    args["permission"] = "Public";
    client->call(
        "UpdateUserData", std::move(args), [onSuccess](const plat::Json&) { if (onSuccess) onSuccess(); },
        fail);
}

void NextButton() {
    if (auto* gc = GameController::Instance()) gc->NextButton();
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
float GrayRamp(eng::Object* cam) {
    auto* g = effectOf(cam);
    return g ? g->rampOffset : 0;
}

}  // namespace game::house_services
