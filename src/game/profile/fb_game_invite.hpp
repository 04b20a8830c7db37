#pragma once
// The invite button: a player not yet on the social network is asked to link it first.
#include "engine/component.hpp"

namespace game {

class FBGameInvite : public eng::Component {
public:
    void InviteFriendsButton();
    static void describe(eng::Describe<FBGameInvite>& d) {
        d.method("InviteFriendsButton", &FBGameInvite::InviteFriendsButton);
    }
};

}  // namespace game
