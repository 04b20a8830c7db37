#pragma once
#include "engine/component.hpp"

namespace game {

// On every error popup: it sounds when shown.
struct ErrorPopup : eng::Component {
    void OnEnable() override;
    static void describe(eng::Describe<ErrorPopup>&) {}
};

}  // namespace game
