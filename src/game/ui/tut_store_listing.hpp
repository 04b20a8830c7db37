#pragma once
// The listing's first visit points at a house to buy; choosing its purpose then points at
// the open house.
#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace game {

class HouseObjectiveLogic;

class TutStoreListing : public eng::Component {
public:
    eng::Ref<eng::Object> instBox, instArrow, closeButton;
    eng::Ref<eng::Object> instBoxOpenHouse, instArrowOpenHouse;
    eng::Ref<HouseObjectiveLogic> houseObjective;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void describe(eng::Describe<TutStoreListing>& d);

private:
    void ObjectiveClosed();
    int closeHandler = -1;
};

}  // namespace game
