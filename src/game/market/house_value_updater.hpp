#pragma once
// The value label of a house kept for rent, refreshed every few seconds when it changed.
#include <cstdint>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace eng {
struct Text;
}

namespace game {

class HouseValueUpdater : public eng::Component {
public:
    float updateInterval = 2;
    int32_t oldValue = -1;
    float lastUpdated = 0;  // real time of the next refresh
    eng::Ref<eng::Text> text_houseValue;

    void Awake() override;
    void Update() override;

    static void describe(eng::Describe<HouseValueUpdater>& d);

private:
    void refresh();
};

}  // namespace game
