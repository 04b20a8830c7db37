/*
 * Sells extra deadline time for the current house against gems. The price is set when the popup
 * shows, and Purchase checks it against the wallet. The gem count, the house's timer, the screens
 * and the reminder are then updated without waiting for the backend, whose reply arrives later in
 * AddTimeSuccess or AddTimeFailed. The house is the one CurrentActiveHouses holds as current, and
 * its deadline check reads the timer fields set here.
 */
#include "game/renovation/add_time_popup.hpp"

#include <algorithm>

#include "engine/format.hpp"
#include "engine/ui/text.hpp"
#include "game/common/currency.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/sales/open_house_logic.hpp"
#include "game/ui/closing_script.hpp"

namespace game {

namespace {

// Also serves as the key by which the reminder is found and cancelled, so both uses must keep the
// same text.
const char* const kTimeIsUp = "Time is up! come back and accept an offer.";

HouseBaseValueHolder* currentRecord() {
    auto* panel = CurrentActiveHouses::Instance();
    return panel ? panel->currentHouseBaseValueHolderScript.get() : nullptr;
}

void showCloseButton(eng::Object* openHouse, bool shown) {
    auto* oh = openHouse ? openHouse->GetComponent<OpenHouseLogic>() : nullptr;
    if (oh) eng::SetActiveSelf(oh->closeButton.get(), shown);
}

}  // namespace

void AddTimePopup::OnEnable() {
    auto* wallet = PlayerDataWarehouse::Instance();
    // The price rises with the player's level: level 3 pays 7 gems. Without a wallet the level
    // counts as 0.
    GemsCost = (wallet ? wallet->level : 0) + 4;
    if (auto* t = priceText.get()) t->text = eng::formatN0(GemsCost);
}

void AddTimePopup::Purchase() {
    auto* wallet = PlayerDataWarehouse::Instance();
    const int32_t gems = wallet ? wallet->gems : 0;
    // The price may equal the balance: 7 gems are enough for a price of 7. A missing wallet ends
    // here too, so the code below can use it freely.
    if (!wallet || gems < GemsCost) {
        eng::SetActiveSelf(noGemsPopup.get(), true);
        return;
    }
    HouseBaseValueHolder* r = currentRecord();
    if (r) r->isExtraTimeAdded = true;

    if (auto* gateway = PlayfabManager::Instance()) {
        // The popup fades out before the reply is in, so the callbacks must test that it still
        // exists.
        eng::Ref<AddTimePopup> self(this);
        gateway->SubtractUserCurrency(
            GemsCost, CurrencyCode(CurrencyType::gems),
            [self](const eng::Json& result) {
                if (self) self->AddTimeSuccess(result);
            },
            [self](const plat::BackendError& e) {
                if (self) self->AddTimeFailed(e);
            });
    }
    // Takes the new balance, not the difference: 10 gems at a price of 7 pass 3.
    wallet->ChangeVirtualCurrency(CurrencyType::gems, gems - GemsCost);

    if (r) {
        float t = r->mainTimer + static_cast<float>(secondsToAdd);
        // Added time never lifts the timer above the full deadline: with 100 left, 600 to add and
        // a limit of 500, the result is 500.
        if (auto* tuning = InGameValuesHolder::Instance()) t = std::min(t, tuning->houseExpirationTimerInSeconds);
        r->mainTimer = t;
        // CurrentActiveHouses treats a stopped timer at zero as an ended deadline, so the timer
        // has to run again as well as be refilled.
        r->startMainTimer = true;
    }

    eng::SetActiveSelf(openHouseScreen.get(), false);
    // The button may have been hidden when the deadline ended; with time left the player may leave
    // the open house again.
    showCloseButton(openHouseScreen.get(), true);
    FadeOutPopup(*this, &object());
    eng::SetActiveSelf(successPopup.get(), true);
    eng::SetActiveSelf(loading.get(), false);

    if (!r) return;
    r->UploadToPlayfab(false);
    if (auto* notes = LocalNotificationManager::Instance()) {
        // The old reminder was set for the earlier deadline, so it goes before one for the new
        // time is made.
        if (notes->HasNotification(kTimeIsUp)) notes->CancelNotification(kTimeIsUp);
        notes->CreateNotification(kTimeIsUp, r->mainTimer, "");
    }
}

void AddTimePopup::AddTimeSuccess(const eng::Json&) {
    if (HouseBaseValueHolder* r = currentRecord()) r->UploadToPlayfab(false);
}

void AddTimePopup::AddTimeFailed(const plat::BackendError&) {
    eng::SetActiveSelf(errorPopup.get(), true);
    eng::SetActiveSelf(loading.get(), false);
}

void AddTimePopup::CloseToOpenHouse() {
    if (isOpenHouseOpen) {
        // The deadline is over: the player leaves only by picking an offer.
        showCloseButton(openHouseScreen.get(), false);
        eng::SetActiveSelf(openHouseScreen.get(), true);
    } else {
        // Opened by the player's own wish, the popup just closes and the open house keeps its way
        // out.
        showCloseButton(openHouseScreen.get(), true);
    }
    FadeOutPopup(*this, &object());
}

void AddTimePopup::describe(eng::Describe<AddTimePopup>& d) {
    using A = AddTimePopup;
    d.field("GemsCost", &A::GemsCost);
    d.field("secondsToAdd", &A::secondsToAdd);
    d.field("isOpenHouseOpen", &A::isOpenHouseOpen);
    d.field("priceText", &A::priceText);
    d.field("noGemsPopup", &A::noGemsPopup);
    d.field("successPopup", &A::successPopup);
    d.field("loading", &A::loading);
    d.field("errorPopup", &A::errorPopup);
    d.field("openHouseScreen", &A::openHouseScreen);
    d.method("Purchase", &A::Purchase);
    d.method("CloseToOpenHouse", &A::CloseToOpenHouse);
}

ENG_COMPONENT(AddTimePopup);

}  // namespace game
