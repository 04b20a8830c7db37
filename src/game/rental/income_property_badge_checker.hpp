#pragma once
// The badge on the main screen counting the rentals with rent waiting to be collected.
#include <cstdint>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace eng {
struct Text;
}

namespace game {

class IncomePropertyBadgeChecker : public eng::Component {
public:
    eng::Ref<eng::Object> obj_badge;
    eng::Ref<eng::Text> text_badgeNumb;
    // Opened once at start when rent is waiting.
    eng::Ref<eng::Object> obj_incomeProperties;
    float badgeUpdateInterval = 2;
    int32_t currentBadgeNumb = 0;
    bool initchecker = false;
    float timer = 0;  // real time of the next count

    void UpdateBadge();

    void Start() override;
    void Update() override;

    static void describe(eng::Describe<IncomePropertyBadgeChecker>& d);

private:
    eng::Routine WaitForRentals();
};

}  // namespace game
