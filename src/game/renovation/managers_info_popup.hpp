#pragma once
// What each manager does, opened from the info button of its card.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace eng {
struct Text;
}

namespace game {

class ManagersInfoPopup : public eng::Component {
public:
    enum class ManagerType : int32_t { projectManager = 0, generalContractor = 1, landscapeArch = 2, Arch = 3 };

    eng::Ref<eng::Text> titleText, bodyText;
    // The tutorial's rings around the info buttons; gone once the player has looked.
    std::vector<eng::Ref<eng::Object>> managersHighlights;

    // "pm", "gc", "la" or "a"; any other key keeps the texts shown last.
    void OpenPopup(std::string _managerType);

    static void describe(eng::Describe<ManagersInfoPopup>& d);
};

}  // namespace game
