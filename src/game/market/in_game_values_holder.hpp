#pragma once
// Designer tuning values read by many screens; set with the scene.
#include <cstdint>

#include "engine/component.hpp"
#include "game/common/single_instance.hpp"

namespace game {

class InGameValuesHolder : public eng::Component, public SingleInstance<InGameValuesHolder> {
public:

    float freshHouseValueDecrease = 0.1f;
    float houseExpirationTimerInSeconds = 300;
    float houseSpecsDamageMax = 25;
    float addedValueOnRepair = 0.1f;
    int32_t offersCount = 4;

    void Awake() override;
    static void describe(eng::Describe<InGameValuesHolder>& d);
};

}  // namespace game
