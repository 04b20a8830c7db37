/*
 * Runs linked tutorial steps as two screens open and close. Closing the first points at the crews
 * and turns the crew screen to its managers tab; opening the managers panel shows a note, and
 * dismissing that leads on to the project manager. The first two steps are stored once shown, so
 * later visits only tidy up.
 */
#include "game/ui/tut_managers.hpp"

#include "engine/ui/scroll_rect.hpp"
#include "game/market/game_controller.hpp"
#include "game/renovation/worker_highlight_handler.hpp"
#include "game/ui/tut_controller.hpp"

namespace game {

using TT = TutController::TutType;

void TutRenovationManagers::OnDisable() {
    // Disabling can also come from destruction, when a step must be neither shown nor marked.
    if (object().destroyed()) return;
    const GameController* gc = GameController::Instance();
    // Waits for a house being worked on: after a sale it comes at the next purchase.
    if (TutStepDone("tut_renovationManagers") || !gc || !gc->canContinueTut) {
        // Nothing is stored on this path, so a step that is still waiting gets another chance at
        // the next disable.
        eng::SetActiveSelf(instBoxManagers.get(), false);
        eng::SetActiveSelf(instArrowManagers.get(), false);
        return;
    }
    ShowTutStep(TT::RenovationManagers);
    if (eng::Object* crew = renovationScreen.get())
        if (auto* tabs = crew->GetComponent<WorkerHighlightHandler>()) tabs->SwitchToManagersTab();
    TutStepShown("tut_renovationManagers");
}

void TutRenovationManagers::describe(eng::Describe<TutRenovationManagers>& d) {
    d.field("instBoxManagers", &TutRenovationManagers::instBoxManagers);
    d.field("instArrowManagers", &TutRenovationManagers::instArrowManagers);
    d.field("renovationScreen", &TutRenovationManagers::renovationScreen);
}

ENG_COMPONENT(TutRenovationManagers);

void TutManagers::OnEnable() {
    if (TutStepDone("tut_managers")) {
        CloseAllTutSteps();
        eng::SetActiveSelf(instBoxManagers.get(), false);
        return;
    }
    // Showing a step closes the other popups; passing `parent` keeps the crew screen out of that.
    ShowTutStep(TT::Managers, parent.get());
    TutStepShown("tut_managers");
}

void TutManagers::OnDisable() {
    if (object().destroyed()) return;
    // Runs whether or not the note was shown, so leaving the panel always gives the close button
    // back.
    eng::SetActiveSelf(instBlocker.get(), false);
    eng::SetActiveSelf(pmArrow.get(), false);
    eng::SetActiveSelf(renovationCloseButton.get(), true);
}

void TutManagers::InstBoxDisappear() {
    FadeOutPointer(*this, {instBoxManagers.get()});
    // The project manager's card is the last one.
    if (auto* scroll = object().GetComponentInChildren<eng::ScrollRect>()) scroll->horizontalNormalizedPosition = 1;
    // This step has no key of its own: it is reached only by dismissing the note.
    ShowTutStep(TT::RenovationPM, parent.get());
}

void TutManagers::describe(eng::Describe<TutManagers>& d) {
    d.field("instBoxManagers", &TutManagers::instBoxManagers);
    d.field("pmArrow", &TutManagers::pmArrow);
    d.field("renovationCloseButton", &TutManagers::renovationCloseButton);
    d.field("instBlocker", &TutManagers::instBlocker);
    d.field("parent", &TutManagers::parent);
    d.method("InstBoxDisappear", &TutManagers::InstBoxDisappear);
}

ENG_COMPONENT(TutManagers);

}  // namespace game
