#pragma once
// The popup that points the player at the crew to hire: opened by the workshop when a second
// job lacks its crew, and by the crew screen when the strip is full.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "game/common/enums.hpp"

namespace eng {
struct Text;
}

namespace game {

class CrewSuggestionPopup : public eng::Component {
public:
    using Workers = game::Workers;

    Workers w = Workers::none;
    std::string defautPopupMessagePrefix, defautPopupMessagePostfix;
    std::string moreWorkerToHireManagerPrefix, moreWorkerToHireManagerPostfix;
    eng::Ref<eng::Text> body;
    eng::Ref<eng::Object> okButton;
    eng::Ref<eng::Object> renovationCrewScreen;

    // _workerManagerName is the workshop's missing-crew text ("Painting Crew", ...).
    void NeedMoreWorkersManagers(std::string _workerManagerName);
    void NeedMoreWorkersToHireManager(int32_t _count);
    void OnlyNPeopleToHire();
    // Opens the crew screen on the suggested crew.
    void ConfirmButton();

    static const char* WorkerName(Workers w);
    static void describe(eng::Describe<CrewSuggestionPopup>& d);
};

}  // namespace game
