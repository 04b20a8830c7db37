#pragma once
// The open house's steps: a note about the buyers the first time it opens, and a pointer at
// the workshop once it closes.
#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace game {

class TutOpenHouse1 : public eng::Component {
public:
    eng::Ref<eng::Object> instBoxManagers;  // the note about the buyers
    eng::Ref<eng::Object> parent;           // the open house, kept open under the note

    void OnEnable() override;
    void InstBoxDisappear();

    static void describe(eng::Describe<TutOpenHouse1>& d);
};

class TutOpenHouse : public eng::Component {
public:
    eng::Ref<eng::Object> instBoxWorkshop, instArrowWorkshop;
    eng::Ref<eng::Object> instRenovationManagersBox, instRenovationManagersArrow;

    void OnEnable() override;
    void OnDisable() override;

    static void describe(eng::Describe<TutOpenHouse>& d);
};

}  // namespace game
