/*
 * Puts an order into words, shows it in a popup and passes the player's yes or no back to the
 * purchase store.
 */
#include "game/store/purchase_confirmation.hpp"

#include "engine/format.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"

namespace game {

// Gems come before cash, and a currency that is missing or not above zero is skipped: GM 0 with CH
// 500 reads "500 cash". When neither is left, the product id stands in, so the question is not
// blank.
std::string PurchaseConfirmation::Describe(const plat::PurchaseStore::Order& order) {
    std::string out;
    const auto add = [&](const char* code, const char* name) {
        const auto it = order.credits.find(code);
        if (it == order.credits.end() || it->second <= 0) return;
        if (!out.empty()) out += " and ";
        out += eng::formatN0(it->second) + " " + name;
    };
    add("GM", "gems");
    add("CH", "cash");
    return out.empty() ? order.productId : out;
}

void PurchaseConfirmation::Ask(const plat::PurchaseStore::Order& order) {
    if (itemText) itemText->text = Describe(order);
    eng::SetActiveSelf(shownObject(), true);
}

// The popup is hidden before the store hears the answer, so a new Ask() made while it is being
// handled would stay visible.
void PurchaseConfirmation::answer(bool confirmed) {
    eng::SetActiveSelf(shownObject(), false);
    if (auto* store = world().service<plat::PurchaseStore>()) store->Answer(confirmed);
}

void PurchaseConfirmation::Confirm() { answer(true); }
void PurchaseConfirmation::Cancel() { answer(false); }

void PurchaseConfirmation::describe(eng::Describe<PurchaseConfirmation>& d) {
    d.field("itemText", &PurchaseConfirmation::itemText);
    d.field("popup", &PurchaseConfirmation::popup);
    d.method("Confirm", &PurchaseConfirmation::Confirm);
    d.method("Cancel", &PurchaseConfirmation::Cancel);
}

ENG_COMPONENT(PurchaseConfirmation);

}  // namespace game
