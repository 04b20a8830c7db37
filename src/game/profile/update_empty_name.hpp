#pragma once
// The popup in which a social-network player without a usable name chooses a display name.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace game {

class UpdateEmptyName : public eng::Component {
public:
    static constexpr std::size_t kShortestRefused = 5;  // a name this long is too short

    eng::Ref<eng::Object> errorInputNameTooShort;
    eng::Ref<eng::Object> errorInputNameAlreadyExist;

    std::string userName;

    void OnEnteredUserName(const std::string& _userName);
    void Submit();

    static void describe(eng::Describe<UpdateEmptyName>& d);

private:
    void setDisplayName();
    void close();
};

}  // namespace game
