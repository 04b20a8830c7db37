#pragma once
// The in-game invitation to keep the account. Holds, for now, the panels the gateway's link
// success drives; the prompts themselves come with the account screens.
#include "engine/component.hpp"
#include "engine/object.hpp"

namespace eng {
struct Text;
}

namespace game {

class AccountUpgradeScreen : public eng::Component {
public:
    // Looked up in the scene the first time it is asked for (and again once it is gone).
    static AccountUpgradeScreen* Instance();

    eng::Ref<eng::Object> fbConnecting;
    eng::Ref<eng::Object> fbSuccess;
    eng::Ref<eng::Text> playerNameField;

    // The social network is linked: the connecting indicator gives way to the success panel.
    void ShowLinkSuccess(const std::string& playerName);

    static void describe(eng::Describe<AccountUpgradeScreen>& d);
};

}  // namespace game
