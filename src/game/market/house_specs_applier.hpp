#pragma once
// One spec gauge of the house details screen and the workshop: a bar that fills to the
// spec value over fillingSpeed seconds, a grade letter, and a marker riding the bar's end.
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

namespace eng {
struct Image;
struct Text;
}  // namespace eng

namespace game {

class HouseSpecsApplier : public eng::Component {
public:
    eng::Ref<eng::Image> filler;
    eng::Ref<eng::Text> status;
    eng::Ref<eng::Object> gauge;
    float fillingSpeed = 1;
    bool beginFilling = false;
    float fillerConvertedValue = 0;
    eng::Vec3 gaugeOriginalPos{};

    // Shows a spec value (0 to 98): its grade letter, and the bar filling towards it.
    void ApplyCurrentValues(float _value);
    // The grade letter of a value, or nullptr for 0 and below (the letter stays).
    static const char* GradeLetter(float value);

    void Start() override;
    void Update() override;
    void OnDisable() override;
    static void describe(eng::Describe<HouseSpecsApplier>& d);
};

}  // namespace game
