#pragma once
// A bool of the game scene's controller that the interface helpers set (the tall-screen
// layout, the swipe lock). Reached by its described name, so these helpers work in any scene
// and a scene without the controller simply has nothing to set.
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace eng {
class World;
}

namespace game {

class SceneControllerFlag {
public:
    explicit SceneControllerFlag(std::string field) : field_(std::move(field)) {}
    // Answers false when the scene has no controller with that field.
    bool set(eng::World& w, bool value);
    // The flag's value, or `otherwise` when there is no controller.
    bool get(eng::World& w, bool otherwise = false);

private:
    void* slot(eng::World& w);
    std::string field_;
    eng::Ref<eng::Component> controller_;
    double missedAt_ = -1;
};

}  // namespace game
