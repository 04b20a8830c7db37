/*
 * Ties two tutorial steps to the open house: one component shows the buyers' note when enabled,
 * the other points at the workshop when disabled. Each checks a stored flag first and sets it
 * after showing; once it is set, they only hide their own objects.
 */
#include "game/ui/tut_open_house.hpp"

#include "engine/prefs.hpp"
#include "game/ui/tut_controller.hpp"

namespace game {

using TT = TutController::TutType;

void TutOpenHouse1::OnEnable() {
    // This note goes by its own flag alone: a device that never showed it shows it once.
    if (eng::Prefs::GetInt("tut_oh", 0) == 1) {
        CloseAllTutSteps();
        eng::SetActiveSelf(instBoxManagers.get(), false);
        return;
    }
    ShowTutStep(TT::buyersNote, parent.get());
    // Written directly rather than through TutStepShown, so the wallet is not called for this
    // note.
    eng::Prefs::SetInt("tut_oh", 1);
}

void TutOpenHouse1::InstBoxDisappear() { FadeOutPointer(*this, {instBoxManagers.get()}); }

void TutOpenHouse1::describe(eng::Describe<TutOpenHouse1>& d) {
    d.field("instBoxManagers", &TutOpenHouse1::instBoxManagers);
    d.field("parent", &TutOpenHouse1::parent);
    d.method("InstBoxDisappear", &TutOpenHouse1::InstBoxDisappear);
}

ENG_COMPONENT(TutOpenHouse1);

void TutOpenHouse::OnEnable() {
    // Takes down the crew step's pointer, should it still be up when this opens.
    eng::SetActiveSelf(instRenovationManagersBox.get(), false);
    eng::SetActiveSelf(instRenovationManagersArrow.get(), false);
}

void TutOpenHouse::OnDisable() {
    if (object().destroyed()) return;  // the scene going away hides nothing
    // Also true once the whole tutorial is finished, so such a player gets no pointer on a new
    // device.
    if (TutStepDone("tut_workshop")) {
        eng::SetActiveSelf(instBoxWorkshop.get(), false);
        eng::SetActiveSelf(instArrowWorkshop.get(), false);
        return;
    }
    ShowTutStep(TT::Workshop);
    TutStepShown("tut_workshop");
}

void TutOpenHouse::describe(eng::Describe<TutOpenHouse>& d) {
    d.field("instBoxWorkshop", &TutOpenHouse::instBoxWorkshop);
    d.field("instArrowWorkshop", &TutOpenHouse::instArrowWorkshop);
    d.field("instRenovationManagersBox", &TutOpenHouse::instRenovationManagersBox);
    d.field("instRenovationManagersArrow", &TutOpenHouse::instRenovationManagersArrow);
}

ENG_COMPONENT(TutOpenHouse);

}  // namespace game
