#pragma once
// The popup that tells which crew is missing and leads to the crew screen with that crew
// highlighted.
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
    eng::Ref<eng::Text> body;
    eng::Ref<eng::Object> okButton;

    // The workshop found a spec's crew missing; `_workerManagerName` is the crew's text.
    void NeedMoreWorkersManagers(std::string _workerManagerName);

    static void describe(eng::Describe<CrewSuggestionPopup>& d);
};

}  // namespace game
