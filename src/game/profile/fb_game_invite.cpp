/*
 * Starts the Facebook login from the invite button; a player already linked gets no reaction.
 */
#include "game/profile/fb_game_invite.hpp"

#include "game/profile/playfab_manager.hpp"

namespace game {

void FBGameInvite::InviteFriendsButton() {
    PlayfabManager* p = PlayfabManager::Instance();
    if (p && !p->isLoggedInWithFacebook) p->LoginWithFacebook(true);
}

ENG_COMPONENT(FBGameInvite);

}  // namespace game
