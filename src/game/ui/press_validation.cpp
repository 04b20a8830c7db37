/*
 * Decides for the main buttons whether to open a screen or a popup that explains what is needed.
 * ButtonPress wants at least one active house that is not leased, HouseListingButton wants no
 * house with offers to settle, and PortfolioButton wants a rental or a filled portfolio row. The
 * state comes from the CurrentActiveHouses and PlayerRentHouseLogic singletons and is read afresh
 * on each press.
 */
#include "game/ui/press_validation.hpp"

#include <vector>

#include "engine/ui/text.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/renovation/add_time_popup.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/sales/transaction_logic.hpp"
#include "game/ui/tut_controller.hpp"

namespace game {
namespace {

// A rental that has had a tenant is managed from the rentals, not renovated.
bool leased(const HouseBaseValueHolder* r) {
    // Both conditions are needed: a house put up for rent that has had no tenant yet does not
    // count as leased. A null house or no rentals object answers false.
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    return r && rentals && rentals->IsThisHouseForRent(r->houseID) && rentals->HasAnyOneRentedThisHouse(r->houseID);
}

// Skips empty entries and objects without a HouseBaseValueHolder, so the result can be empty even
// when activeHouses is not.
std::vector<HouseBaseValueHolder*> housesInProgress(const CurrentActiveHouses& panel) {
    std::vector<HouseBaseValueHolder*> out;
    for (const auto& o : panel.activeHouses)
        if (o)
            if (auto* r = o->GetComponent<HouseBaseValueHolder>()) out.push_back(r);
    return out;
}

// Shown within `root`: the object and each parent up to `root` are on.
bool shownWithin(const eng::Object& o, const eng::Object& root) {
    // The root's own state is left out on purpose, so rows can be judged while their screen is
    // still closed.
    for (const eng::Object* p = &o; p && p != &root; p = p->parent())
        if (!p->activeSelf()) return false;
    return true;
}

}  // namespace

void PressValidation::ButtonPress(std::string screen) {
    CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!panel || panel->activeHouses.empty()) {
        eng::SetActiveSelf(pressValidationPopup.get(), true);
        return;
    }
    // With a leased house as the current one the press does nothing, not even a popup.
    if (leased(panel->currentHouseBaseValueHolderScript.get())) return;
    bool workable = false;
    // One house that is not leased is enough: with one leased and one not, the screen opens.
    for (HouseBaseValueHolder* r : housesInProgress(*panel)) workable = workable || !leased(r);
    if (!workable) {
        eng::SetActiveSelf(pressValidationPopup.get(), true);
        return;
    }
    // The strings must match exactly; any other value opens nothing.
    if (screen == "openhouse") {
        // A pointer that is still showing is faded out as the screen opens.
        if (PointerShown(openHouseInstBox.get(), openHouseInstArrow.get()))
            FadeOutPointer(*this, {openHouseInstBox.get(), openHouseInstArrow.get()});
        eng::SetActiveSelf(openHouseScreen.get(), true);
    } else if (screen == "workshop") {
        if (PointerShown(workshopInstBox.get(), workshopInstArrow.get()))
            FadeOutPointer(*this, {workshopInstBox.get(), workshopInstArrow.get()});
        eng::SetActiveSelf(workshopScreen.get(), true);
    } else if (screen == "renovation") {
        eng::SetActiveSelf(renovationCrewScreen.get(), true);
    } else if (screen == "time") {
        if (eng::Object* popup = addTimePopup.get()) {
            // Cleared before the popup is shown, so code that runs as it is enabled already sees
            // false.
            if (auto* extra = popup->GetComponent<AddTimePopup>()) extra->isOpenHouseOpen = false;
            popup->SetActive(true);
        }
    }
}

// A single house whose main timer has not started and which is not for rent sends the player to
// the offers popup instead of the listing. With no panel or no houses, the listing opens.
void PressValidation::HouseListingButton() {
    bool unsettled = false;
    if (CurrentActiveHouses* panel = CurrentActiveHouses::Instance()) {
        PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
        for (HouseBaseValueHolder* r : housesInProgress(*panel))
            if (!r->startMainTimer && !(rentals && rentals->IsThisHouseForRent(r->houseID))) unsettled = true;
    }
    eng::SetActiveSelf(unsettled ? resolveOffersPopup.get() : storeListingScreen.get(), true);
}

void PressValidation::PortfolioButton() {
    bool open = false;
    // Any rental opens the portfolio without looking at its rows.
    if (PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance()) open = !rentals->RentHouses.empty();
    if (!open)
        if (eng::Object* screen = portfolioScreen.get()) {
            open = true;
            // Hidden rows are included in the search, then filtered by shownWithin. A template row
            // still showing means that no real entry has taken its place, so the portfolio counts
            // as empty.
            for (auto* row : screen->GetComponentsInChildren<TransactionLogic>(true))
                if (shownWithin(row->object(), *screen) && row->isTemplate) open = false;
        }
    eng::SetActiveSelf(open ? portfolioScreen.get() : youNeedSuccessFlipPopup.get(), true);
}

void PressValidation::describe(eng::Describe<PressValidation>& d) {
    using P = PressValidation;
    d.field("pressValidationPopup", &P::pressValidationPopup);
    d.field("openHouseScreen", &P::openHouseScreen);
    d.field("workshopScreen", &P::workshopScreen);
    d.field("renovationCrewScreen", &P::renovationCrewScreen);
    d.field("addTimePopup", &P::addTimePopup);
    d.field("storeListingScreen", &P::storeListingScreen);
    d.field("portfolioScreen", &P::portfolioScreen);
    d.field("resolveOffersPopup", &P::resolveOffersPopup);
    d.field("youNeedSuccessFlipPopup", &P::youNeedSuccessFlipPopup);
    d.field("openHouseInstBox", &P::openHouseInstBox);
    d.field("openHouseInstArrow", &P::openHouseInstArrow);
    d.field("workshopInstBox", &P::workshopInstBox);
    d.field("workshopInstArrow", &P::workshopInstArrow);
    d.method("ButtonPress", &P::ButtonPress);
    d.method("HouseListingButton", &P::HouseListingButton);
    d.method("PortfolioButton", &P::PortfolioButton);
}

ENG_COMPONENT(PressValidation);

}  // namespace game
