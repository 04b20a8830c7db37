#pragma once
// The tutorial's instruction boxes and arrows: showing one step hides every other and
// closes the popups that would cover it.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace game {

class TutController : public eng::Component {
public:
    enum class TutType : int32_t {
        HouseListing = 0,
        OpenHouse = 1,
        buyersNote = 2,
        RenovationManagers = 3,
        Managers = 4,
        RenovationPM = 5,
        Workshop = 6,
        GamePlay = 7,
        Delay = 8,
    };

    static TutController* Instance();

    // The fifteen instruction objects; a step of two shows a box and its arrow.
    std::vector<eng::Ref<eng::Object>> TutElements;

    void Awake() override;
    void OnDestroy() override;
    // Shows step `tt`, keeping `referencedObject` open when it is a popup.
    void TutSwitch(TutType tt, eng::Object* referencedObject);
    void CloseAllTuts(std::string buttonName);

    static void describe(eng::Describe<TutController>& d);
};

// Whether the step remembered under `key` is over: shown once already on this device, or the
// whole tutorial finished for this player.
bool TutStepDone(const std::string& key);
// Remembers the step under `key` and lets the wallet record the tutorial once all are done.
void TutStepShown(const std::string& key);
// Shows the step through the controller of the scene, when there is one.
void ShowTutStep(TutController::TutType tt, eng::Object* referencedObject = nullptr);
void CloseAllTutSteps();

// A pointer that has been followed fades out ("fadeout" on its animator, an arrow's being on
// the object or among its children) and is hidden a second later; the timer is `owner`'s.
void FadeOutPointer(eng::Component& owner, std::initializer_list<eng::Object*> pointer);
// Both parts of a box-and-arrow pair are on screen.
bool PointerShown(const eng::Object* box, const eng::Object* arrow);

}  // namespace game
