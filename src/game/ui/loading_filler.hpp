#pragma once
// A looping busy bar for waiting screens: it fills in 2.5 s, fades out, and starts again.
#include "engine/component.hpp"
#include "engine/object.hpp"

namespace eng {
struct Image;
}

namespace game {

class LoadingFiller : public eng::Component {
public:
    static constexpr float kFillPerSecond = 0.4f;
    static constexpr float kFadePerSecond = 0.9f;

    eng::Ref<eng::Image> orangeLoading;

    void OnEnable() override;
    void Update() override;
    static void describe(eng::Describe<LoadingFiller>& d);
};

}  // namespace game
