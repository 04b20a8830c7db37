#pragma once
// The in-game invitation to keep the account. A player signed in by device identity alone is
// asked, after a sale, from the account button or from the leaderboard, to register with
// e-mail or link the social network; the screen that was asked for is held back until then.
#include <string>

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

    eng::Ref<eng::Object> saveAccPrompt;
    eng::Ref<eng::Object> accountAccPrompt;
    eng::Ref<eng::Object> leaderBoardAccPrompt;
    // The registration popup of the e-mail choice.
    eng::Ref<eng::Object> signUpPopup;
    eng::Ref<eng::Object> fbConnecting;
    eng::Ref<eng::Object> fbSuccess;
    eng::Ref<eng::Text> playerNameField;
    // Shown once the account is kept (or at once when it already is).
    eng::Ref<eng::Object> activateOnComplete;

    void Start() override;

    // Signed in by device identity and neither by e-mail nor by the social network.
    bool ShouldUpgradeAccount();
    void CheckAccountStateFromHouseSale(eng::Ref<eng::Object> objToActivateAfter);
    void CheckAccountStateFromAccount(eng::Ref<eng::Object> objToActivateAfter);
    void CheckAccountStateFromLeaderboard(eng::Ref<eng::Object> objToActivateAfter);
    void CheckAccountStateAndProcess(eng::Ref<eng::Object> objToActivate);
    void ActivatePausedObjectOnComplete();
    void SignInWithEmail();
    void SignInWithFacebook();

    // The social network is linked: the connecting indicator gives way to the success panel.
    void ShowLinkSuccess(const std::string& playerName);

    static void describe(eng::Describe<AccountUpgradeScreen>& d);

private:
    void checkAccountState(eng::Ref<eng::Object> objToActivateAfter, eng::Object* prompt);
    bool keptAccount() const;
};

}  // namespace game
