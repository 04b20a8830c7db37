#pragma once
// The tutorial's instruction boxes and arrows: showing one step hides every other and
// closes the popups that would cover it.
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

}  // namespace game
