#pragma once
// Designer tuning values read by many screens. They are set with the scene; the code
// relies on maxHouseLevel being 20, numberOfHousesToPredict being positive, the grade
// bounds rising (damaged < standard < improved < 98) and both fractions lying in 0..1.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "game/common/single_instance.hpp"

namespace game {

class InGameValuesHolder : public eng::Component, public SingleInstance<InGameValuesHolder> {
public:
    static constexpr int32_t kTopHouseLevel = 20;

    int32_t numberOfHousesToPredict = 6;
    int32_t maxHouseLevel = kTopHouseLevel;
    float freshHouseValueDecrease = 0.1f;
    float houseExpirationTimerInSeconds = 300;
    float houseSpecsDamageMax = 25;
    float houseSpecsStandardMax = 50;
    float houseSpecsImprovedMax = 75;
    float addedValueOnRepair = 0.1f;
    int32_t offersCount = 4;
    bool deletePlayerPrefs = false;
    bool deleteLoginCredentals = false;

    // The values the code cannot work with, one line each naming the field; empty when all fit.
    std::vector<std::string> ConstraintProblems() const;

    void Awake() override;
    void Start() override;
    static void describe(eng::Describe<InGameValuesHolder>& d);
};

}  // namespace game
