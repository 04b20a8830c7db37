#pragma once
// The rating popup offered after some sales: five stars and a submit button. A happy player
// is sent to the store page; either way the popup is never offered again.
#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace game {

struct RateUsPopup : eng::Component {
    std::vector<eng::Ref<eng::Object>> stars;  // the lit star of each of the five, in order
    int32_t starsCount = 0;                    // 1 to 5 once chosen
    eng::Ref<eng::Object> turnOffObjectsRate;  // the rating controls
    eng::Ref<eng::Object> thankYouObject;

    static constexpr double kCloseDelay = 0.5;

    void OnEnable() override;
    void StarPressed(int32_t _starindex);
    void SubmitButton();
    void DelayedClose();

    static void describe(eng::Describe<RateUsPopup>& d);
};

}  // namespace game
