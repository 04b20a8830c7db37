#pragma once
// The profile edit popup: a new display name and a new e-mail for the player's data.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace eng {
struct Text;
}

namespace game {

class UpdateInfoPopup : public eng::Component {
public:
    static constexpr std::size_t kShortestTaken = 7;  // a shorter name is refused

    eng::Ref<eng::Text> userNamePlaceholder;
    eng::Ref<eng::Text> emailPlaceholder;
    eng::Ref<eng::Object> invalidLength;
    eng::Ref<eng::Object> miniLoading;
    eng::Ref<eng::Object> errorPopup;

    std::string userName;
    std::string email;

    void Start() override;

    void OnUserNameEntered(const std::string& _userName);
    void OnEmailEnetered(const std::string& _email);
    void SaveButton();

    static void describe(eng::Describe<UpdateInfoPopup>& d);

private:
    void replied(bool failed);
};

}  // namespace game
