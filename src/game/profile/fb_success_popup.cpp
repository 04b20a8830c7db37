#include "game/profile/fb_success_popup.hpp"

#include "engine/anim/animator.hpp"
#include "engine/object.hpp"
#include "game/profile/account_upgrade_screen.hpp"
#include "game/profile/playfab_manager.hpp"

namespace game {

void FBSuccessPopup::ClosePopup() {
    if (PlayfabManager* p = PlayfabManager::Instance()) p->isLoggedInWithFacebook = true;
    if (AccountUpgradeScreen* upgrade = AccountUpgradeScreen::Instance()) upgrade->ActivatePausedObjectOnComplete();
    if (auto* a = object().GetComponent<eng::Animator>()) a->SetTrigger("Disable");
    // Hidden once the closing clip is over.
    after(0.2, [this] { object().SetActive(false); });
}

ENG_COMPONENT(FBSuccessPopup);

}  // namespace game
