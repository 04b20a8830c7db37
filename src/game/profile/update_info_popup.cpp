/*
 * Lets the player change the display name and the e-mail from one popup. The entry handlers keep
 * what was typed, and SaveButton sends one request for each field that is filled in. The two
 * requests are independent, and every reply ends in replied, which hides the loading sign, closes
 * the popup and, after a failure, shows the error popup.
 */
#include "game/profile/update_info_popup.hpp"

#include "engine/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/ui/closing_script.hpp"

namespace game {
namespace {

// Counts every byte except UTF-8 continuation bytes, so an accented letter of two bytes counts
// once.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The stored value of the first key, replaced by the second's when that one exists.
std::string storedOr(const char* key, const char* socialKey) {
    return eng::Prefs::HasKey(socialKey) ? eng::Prefs::GetString(socialKey) : eng::Prefs::GetString(key);
}

}  // namespace

void UpdateInfoPopup::Start() {
    if (userNamePlaceholder) userNamePlaceholder->text = storedOr("Username", "FBName");
    if (emailPlaceholder) emailPlaceholder->text = storedOr("Email", "FBEmail");
    // An empty field means no change, so the placeholder texts are never sent as if they had been
    // typed.
    userName.clear();
    email.clear();
}

void UpdateInfoPopup::OnUserNameEntered(const std::string& _userName) {
    // Six characters are refused, seven are taken.
    const bool tooShort = characters(_userName) < kShortestTaken;
    eng::SetActiveSelf(invalidLength.get(), tooShort);
    // A refused entry also drops an earlier good one, so what is saved is what is shown.
    userName = tooShort ? "" : _userName;
}

void UpdateInfoPopup::OnEmailEnetered(const std::string& _email) { email = _email; }

void UpdateInfoPopup::SaveButton() {
    PlayfabManager* p = PlayfabManager::Instance();
    if (!p) return;
    eng::Ref<UpdateInfoPopup> self(this);
    // Both requests share these two callbacks. The reference guards against a reply that arrives
    // after the popup is gone.
    auto ok = [self](const eng::Json&) {
        if (self) self->replied(false);
    };
    auto failed = [self](const plat::BackendError&) {
        if (self) self->replied(true);
    };
    // With neither field filled in, nothing is sent and the popup stays open, since only a reply
    // closes it.
    if (!userName.empty()) {
        eng::SetActiveSelf(miniLoading.get(), true);
        p->UpdateDisplayName(userName, ok, failed);
    }
    if (!email.empty()) {
        eng::SetActiveSelf(miniLoading.get(), true);
        p->UpdateUserData(PlayfabManager::DataMap{{"Email", email}}, ok, failed);
    }
}

void UpdateInfoPopup::replied(bool failed) {
    eng::SetActiveSelf(miniLoading.get(), false);
    if (auto* closing = object().GetComponent<ClosingScript>()) closing->ClosePopup();
    else object().SetActive(false);
    // Shown after the popup has been told to close, so the error is what the player is left with.
    if (failed) eng::SetActiveSelf(errorPopup.get(), true);
}

void UpdateInfoPopup::describe(eng::Describe<UpdateInfoPopup>& d) {
    d.field("userNamePlaceholder", &UpdateInfoPopup::userNamePlaceholder);
    d.field("emailPlaceholder", &UpdateInfoPopup::emailPlaceholder);
    d.field("invalidLength", &UpdateInfoPopup::invalidLength);
    d.field("miniLoading", &UpdateInfoPopup::miniLoading);
    d.field("errorPopup", &UpdateInfoPopup::errorPopup);
    d.field("userName", &UpdateInfoPopup::userName).notStored();
    d.field("email", &UpdateInfoPopup::email).notStored();
    d.method("OnUserNameEntered", &UpdateInfoPopup::OnUserNameEntered);
    d.method("OnEmailEnetered", &UpdateInfoPopup::OnEmailEnetered);
    d.method("SaveButton", &UpdateInfoPopup::SaveButton);
}

ENG_COMPONENT(UpdateInfoPopup);

}  // namespace game
