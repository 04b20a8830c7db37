#include "game/ui/tut_store_listing.hpp"

#include "engine/log.hpp"
#include "game/sales/house_objective_logic.hpp"
#include "game/ui/tut_controller.hpp"

namespace game {

using TT = TutController::TutType;

void TutStoreListing::Awake() {
    if (auto* objective = houseObjective.get())
        closeHandler = objective->AddOnClose([self = eng::Ref<TutStoreListing>(this)] {
            if (self) self->ObjectiveClosed();
        });
}

void TutStoreListing::OnDestroy() {
    if (auto* objective = houseObjective.get(); objective && closeHandler >= 0) objective->RemoveOnClose(closeHandler);
}

void TutStoreListing::OnEnable() {
    if (TutStepDone("tut_storelisting")) {
        eng::SetActiveSelf(instBox.get(), false);
        eng::SetActiveSelf(instArrow.get(), false);
        eng::SetActiveSelf(closeButton.get(), true);
        return;
    }
    ShowTutStep(TT::HouseListing, &object());
    // The way back is closed until a house is chosen.
    eng::SetActiveSelf(closeButton.get(), false);
    TutStepShown("tut_storelisting");
}

// Leaving the listing (a house bought) is following its pointer: it goes with its animation
// rather than staying over the purpose popup.
void TutStoreListing::OnDisable() {
    if (object().destroyed()) return;
    if (PointerShown(instBox.get(), instArrow.get())) FadeOutPointer(*this, {instBox.get(), instArrow.get()});
}

void TutStoreListing::ObjectiveClosed() {
    // The scene going away closes the popup too, which is no step to show.
    if (const auto* objective = houseObjective.get(); objective && objective->object().destroyed()) return;
    eng::Log::info("Objective close");
    if (TutStepDone("tut_openhouse")) {
        eng::SetActiveSelf(instBoxOpenHouse.get(), false);
        eng::SetActiveSelf(instArrowOpenHouse.get(), false);
        return;
    }
    ShowTutStep(TT::OpenHouse);
    TutStepShown("tut_openhouse");
}

void TutStoreListing::describe(eng::Describe<TutStoreListing>& d) {
    d.field("instBox", &TutStoreListing::instBox);
    d.field("instArrow", &TutStoreListing::instArrow);
    d.field("closeButton", &TutStoreListing::closeButton);
    d.field("instBoxOpenHouse", &TutStoreListing::instBoxOpenHouse);
    d.field("instArrowOpenHouse", &TutStoreListing::instArrowOpenHouse);
    d.field("houseObjective", &TutStoreListing::houseObjective);
}

ENG_COMPONENT(TutStoreListing);

}  // namespace game
