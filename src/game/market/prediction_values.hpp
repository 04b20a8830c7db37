#pragma once
// Decides, once the player data is in, which level/colour/condition combinations the next
// listing entries will have, so their pictures download before they are needed. The
// buffer of picture keys ("hg3c2") is consumed from the front as entries are completed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "game/common/single_instance.hpp"

namespace game {

class PredictionValues : public eng::Component, public SingleInstance<PredictionValues> {
public:
    enum class ValueType : int32_t { level = 0, color = 1, condition = 2 };

    std::vector<std::string> predictedValuesBuffer;

    // Predict, then have the picture download fetch the predicted pictures first.
    void BeginPrediction();
    void Predict();
    // From the first key: the level or colour in decimal, or the condition letter; "" for
    // an empty buffer or any other type.
    std::string GetPredictedValues(ValueType _vt);
    void FlushLastElement();

    // Parse a picture key: the first run of digits is the level, the second the colour,
    // the character at position 1 the condition. 0 (or '\0') when the key lacks it.
    static int32_t ExtractLevel(const std::string& houseStr);
    static int32_t ExtractColor(const std::string& houseStr);
    static char ExtractCondition(const std::string& houseStr);

    // "h" + condition + level + "c" + colour.
    static std::string PictureKey(const std::string& condition, int32_t level, int32_t color);

    void Awake() override;
    static void describe(eng::Describe<PredictionValues>& d);
};

}  // namespace game
