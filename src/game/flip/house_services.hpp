#pragma once
// The calls a house record and the house panel make into the scene controller, the backend
// gateway, the sound service and the interface pieces, gathered in one place.
#include <functional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/picture.hpp"

namespace eng {
class Object;
struct Image;
struct Text;
}  // namespace eng

namespace game::house_services {

// Backend gateway: one player data update that sets `key` and, when asked, deletes keys.
void UpdateUserData(const std::string& key, const std::string& value, const std::vector<std::string>& removeKeys,
                    std::function<void()> onSuccess, std::function<void(const std::string&)> onError);

// Scene controller.
void NextButton();
void MoveToLastHouse();
void CleanSoldHouses();
bool IsAnyWindowOpen();

// Sound service.
void TenSecondsStart();
void TenSecondsStop();
void TaskCompleted();
void ConstructionStart();
void ConstructionStop();

// Interface pieces.
void SetPicture(eng::Image* image, const eng::Picture& picture);
bool LacksPicture(const eng::Image* image);
bool LacksOverridePicture(const eng::Image* image);
void SetText(eng::Text* text, const std::string& value);
void SetTextColor(eng::Text* text, eng::Color colour);

// The camera's grayscale effect.
void SetGrayscaleEnabled(eng::Object* cam, bool enabled);
void SetGrayRamp(eng::Object* cam, float rampOffset);
float GrayRamp(eng::Object* cam);

}  // namespace game::house_services
