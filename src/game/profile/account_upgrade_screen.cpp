#include "game/profile/account_upgrade_screen.hpp"

#include "engine/ui/text.hpp"
#include "engine/world.hpp"

namespace game {

AccountUpgradeScreen* AccountUpgradeScreen::Instance() {
    static eng::Ref<AccountUpgradeScreen> found;
    if (!found) {
        eng::World* w = eng::World::currentOrNull();
        if (w) found = eng::Ref<AccountUpgradeScreen>(w->FindObjectOfType<AccountUpgradeScreen>(true));
    }
    return found.get();
}

void AccountUpgradeScreen::ShowLinkSuccess(const std::string& playerName) {
    eng::SetActiveSelf(fbConnecting.get(), false);
    eng::SetActiveSelf(fbSuccess.get(), true);
    if (playerNameField) playerNameField->text = playerName;
}

void AccountUpgradeScreen::describe(eng::Describe<AccountUpgradeScreen>& d) {
    d.field("fbConnecting", &AccountUpgradeScreen::fbConnecting);
    d.field("fbSuccess", &AccountUpgradeScreen::fbSuccess);
    d.field("playerNameField", &AccountUpgradeScreen::playerNameField);
    d.method("ShowLinkSuccess", &AccountUpgradeScreen::ShowLinkSuccess);
}

ENG_COMPONENT(AccountUpgradeScreen);

}  // namespace game
