/*
 * Shows one tutorial step at a time: all instruction objects go off, then the step's own range
 * comes on. Which steps were shown is kept in the local store under a key for each. The usual
 * order for a caller is to ask TutStepDone, show the step, then mark it with TutStepShown.
 */
#include "game/ui/tut_controller.hpp"

#include <utility>

#include "engine/anim/animator.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/ui/closing_script.hpp"

namespace game {

namespace {
eng::Ref<TutController> instance;

// First and last element of each step, in TutType order.
constexpr std::pair<int, int> kElements[] = {{0, 1}, {2, 3}, {4, 4}, {5, 6}, {7, 7},
                                             {8, 8}, {9, 10}, {11, 12}, {13, 14}};
}  // namespace

TutController* TutController::Instance() { return instance.get(); }

void TutController::Awake() { instance = this; }

void TutController::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void TutController::CloseAllTuts(std::string) {
    for (auto& e : TutElements) eng::SetActiveSelf(e.get(), false);
}

// With a null `referencedObject` no popup matches, so each one found is closed.
void TutController::TutSwitch(TutType tt, eng::Object* referencedObject) {
    CloseAllTuts("");
    for (ClosingScript* popup : world().FindObjectsOfType<ClosingScript>())
        if (&popup->object() != referencedObject) popup->ClosePopup();
    const int t = static_cast<int>(tt);
    // A step outside the table shows nothing, but the hiding above has already taken place.
    if (t < 0 || t >= static_cast<int>(std::size(kElements))) return;
    // Both ends count: RenovationManagers is 3, its row is {5, 6}, so elements 5 and 6 come on.
    // Indexes beyond a shorter list are skipped.
    for (int i = kElements[t].first; i <= kElements[t].second; ++i)
        if (i < static_cast<int>(TutElements.size())) eng::SetActiveSelf(TutElements[i].get(), true);
}

void TutController::describe(eng::Describe<TutController>& d) {
    d.field("TutElements", &TutController::TutElements);
    d.method("CloseAllTuts", &TutController::CloseAllTuts);
}

ENG_COMPONENT(TutController);

bool TutStepDone(const std::string& key) {
    if (eng::Prefs::GetInt(key, 0) == 1) return true;
    const PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    // A finished tutorial answers for any key, even one never stored here; without a wallet the
    // flag alone decides.
    return wallet && wallet->isTutorialFinished;
}

void TutStepShown(const std::string& key) {
    // Stored first, so that this step already counts when the wallet is called.
    eng::Prefs::SetInt(key, 1);
    if (auto* wallet = PlayerDataWarehouse::Instance()) wallet->IsTutorialsFinished();
}

void ShowTutStep(TutController::TutType tt, eng::Object* referencedObject) {
    if (auto* tut = TutController::Instance()) tut->TutSwitch(tt, referencedObject);
}

void CloseAllTutSteps() {
    if (auto* tut = TutController::Instance()) tut->CloseAllTuts("");
}

void FadeOutPointer(eng::Component& owner, std::initializer_list<eng::Object*> pointer) {
    // The timer fires after the caller's list is gone, so it keeps its own references.
    std::vector<eng::Ref<eng::Object>> parts;
    for (eng::Object* o : pointer) {
        if (!o) continue;
        eng::Animator* a = o->GetComponent<eng::Animator>();
        if (!a) a = o->GetComponentInChildren<eng::Animator>();
        if (a) a->SetTrigger("fadeout");
        // A part without an animator does not fade but is still hidden with the others.
        parts.emplace_back(o);
    }
    owner.after(1.0, [parts] {
        for (const auto& o : parts) eng::SetActiveSelf(o.get(), false);
    });
}

bool PointerShown(const eng::Object* box, const eng::Object* arrow) {
    return box && arrow && box->activeSelf() && arrow->activeSelf();
}

}  // namespace game
