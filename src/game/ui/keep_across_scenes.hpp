#pragma once
#include "engine/component.hpp"

namespace game {

// On a root object of the first scene that lives for the whole run: kept when the game scene
// loads; if the first scene loads again, the new copy removes itself and the kept one stays.
struct KeepAcrossScenes : eng::Component {
    void Awake() override;
    static void describe(eng::Describe<KeepAcrossScenes>&) {}
};

}  // namespace game
