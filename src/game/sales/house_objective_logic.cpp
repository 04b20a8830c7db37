/*
 * Shows a house, lets the player pick sale or rent, and hands the result to one pending callback.
 * Sale is delivered at once, while rent first switches to the lease term step and is delivered
 * when the term is confirmed. Both ways end in deliver, which uses up the callback and lifts the
 * requirement, and then in close. That order matters, because OnDisable opens the screen again as
 * long as a required choice still has its callback.
 */
#include "game/sales/house_objective_logic.hpp"

#include "engine/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/closing_script.hpp"
#include "game/ui/ui_dragger.hpp"

namespace game {

void HouseObjectiveLogic::Awake() {
    // Each control is optional; one that is not linked simply gets no listener.
    if (button_sale) button_sale->onClick.AddListener([this] { OnClick_ButtonSale(); });
    if (button_rent) button_rent->onClick.AddListener([this] { OnClick_ButtonRent(); });
    if (button_confirmLeaseTerm) button_confirmLeaseTerm->onClick.AddListener([this] { OnClick_ConfirmLeaseTerm(); });
    if (uiDragger) uiDragger->OnSelectionChanged.AddListener([this](int n) { OnLeaseTermChange(n); });
}

void HouseObjectiveLogic::SetHouseInformation(eng::Picture houseImage, std::string id, std::string price,
                                              bool isOneStory, std::string bedRoomCount, std::string bathRoomCount,
                                              std::string houseSpace, std::string houseAddress) {
    if (img_houseImage) img_houseImage->sprite = std::move(houseImage);
    if (text_houseValue) text_houseValue->text = std::move(price);
    if (text_bedroomsCount) text_bedroomsCount->text = std::move(bedRoomCount);
    if (text_bathroomsCount) text_bathroomsCount->text = std::move(bathRoomCount);
    if (text_houseSpace) text_houseSpace->text = std::move(houseSpace);
    if (text_houseAddress) text_houseAddress->text = std::move(houseAddress);
    currentHouseId = std::move(id);
    eng::SetActiveSelf(obj_oneStory.get(), isOneStory);
    eng::SetActiveSelf(obj_twoStories.get(), !isOneStory);
    // Puts the screen back to its first step, in case the last showing ended on the lease term.
    eng::SetActiveSelf(obj_objectiveSelect.get(), true);
    eng::SetActiveSelf(obj_leaseTerm.get(), false);
}

void HouseObjectiveLogic::RequireChoice(Callback cb) {
    callback = std::move(cb);
    // An empty callback lifts the requirement, since nobody would be waiting for the choice.
    setChoiceRequired(static_cast<bool>(callback));
}

void HouseObjectiveLogic::setChoiceRequired(bool required) {
    choiceRequired = required;
    eng::SetActiveSelf(closeButton.get(), !required);
}

void HouseObjectiveLogic::deliver(HouseObjectiveResult result) {
    // A second tap after the choice was delivered stops here, so the receiver hears of it once.
    if (!callback) return;
    // Cleared before the call, so a receiver that opens the screen again can set a new one.
    Callback receiver = std::move(callback);
    callback = nullptr;
    // Done before the receiver runs: afterwards it would wipe out a requirement that the receiver
    // has just set by calling RequireChoice again.
    setChoiceRequired(false);
    receiver(result);
}

eng::Object& HouseObjectiveLogic::screen() {
    // The screen may be the content of a popup: the popup is what opens and closes.
    auto* closer = object().GetComponentInParent<ClosingScript>();
    return closer ? closer->object() : object();
}

void HouseObjectiveLogic::close() {
    // A popup closes through its own script; without one the object is just switched off.
    if (auto* closer = screen().GetComponent<ClosingScript>()) closer->ClosePopup();
    else screen().SetActive(false);
}

void HouseObjectiveLogic::OnClick_ButtonSale() {
    eng::Log::debug("Set purpose to sale");
    // The second value is the lease term in years, which a sale does not have.
    deliver({HouseObjectiveEnum::Sale, 0});
    close();
}

// Delivers nothing yet; the callback stays pending until OnClick_ConfirmLeaseTerm.
void HouseObjectiveLogic::OnClick_ButtonRent() {
    eng::Log::debug("Set purpose to rent");
    eng::Log::debug("Open lease term agree screen");
    eng::SetActiveSelf(obj_leaseTerm.get(), true);
    eng::SetActiveSelf(obj_objectiveSelect.get(), false);
}

void HouseObjectiveLogic::OnLeaseTermChange(int numb) {
    if (text_leaseTerm) text_leaseTerm->text = std::to_string(numb) + (numb == 1 ? " year" : " years");
}

void HouseObjectiveLogic::OnClick_ConfirmLeaseTerm() {
    // Without a dragger the lease runs for one year.
    const int years = uiDragger ? uiDragger->currentSelected : 1;
    eng::Log::debug("Choose term " + std::to_string(years) + " Years ");
    deliver({HouseObjectiveEnum::Rent, years});
    close();
}

// Goes straight to the second step. Call it after SetHouseInformation, which would switch back to
// the first one.
void HouseObjectiveLogic::OpenLeaseTermSelect(std::string houseId) {
    (void)houseId;  // the screen already shows the house
    eng::SetActiveSelf(obj_leaseTerm.get(), true);
    eng::SetActiveSelf(obj_objectiveSelect.get(), false);
}

void HouseObjectiveLogic::OnDisable() {
    // Listeners run before the test below, so a requirement they set or lift is taken into
    // account.
    if (OnClose.listenerCount() > 0 || !OnClose.calls.empty()) OnClose.Invoke();
    // Whatever hid it, a purchase still waiting on the choice brings the screen back.
    if (choiceRequired && callback)
        nextFrame([this] {
            // Tested again because a frame has passed, in which the choice may have been delivered
            // or the requirement lifted.
            if (!choiceRequired || !callback) return;
            // Both are needed: the popup around the screen and the screen's own object may each
            // have been switched off.
            screen().SetActive(true);
            object().SetActive(true);
        });
}

// The callback has no entry here although choiceRequired has one; OnDisable asks for both before
// it reopens the screen.
void HouseObjectiveLogic::describe(eng::Describe<HouseObjectiveLogic>& d) {
    using H = HouseObjectiveLogic;
    d.field("currentHouseId", &H::currentHouseId);
    d.field("OnClose", &H::OnClose);
    d.field("img_houseImage", &H::img_houseImage);
    d.field("text_houseValue", &H::text_houseValue);
    d.field("obj_oneStory", &H::obj_oneStory);
    d.field("obj_twoStories", &H::obj_twoStories);
    d.field("text_bedroomsCount", &H::text_bedroomsCount);
    d.field("text_bathroomsCount", &H::text_bathroomsCount);
    d.field("text_houseSpace", &H::text_houseSpace);
    d.field("text_houseAddress", &H::text_houseAddress);
    d.field("button_sale", &H::button_sale);
    d.field("button_rent", &H::button_rent);
    d.field("button_confirmLeaseTerm", &H::button_confirmLeaseTerm);
    d.field("obj_objectiveSelect", &H::obj_objectiveSelect);
    d.field("obj_leaseTerm", &H::obj_leaseTerm);
    d.field("uiDragger", &H::uiDragger);
    d.field("text_leaseTerm", &H::text_leaseTerm);
    d.field("choiceRequired", &H::choiceRequired);
    d.field("closeButton", &H::closeButton);
    d.method("SetHouseInformation", &H::SetHouseInformation);
    d.method("OnClick_ButtonSale", &H::OnClick_ButtonSale);
    d.method("OnClick_ButtonRent", &H::OnClick_ButtonRent);
    d.method("OnLeaseTermChange", &H::OnLeaseTermChange);
    d.method("OnClick_ConfirmLeaseTerm", &H::OnClick_ConfirmLeaseTerm);
    d.method("OpenLeaseTermSelect", &H::OpenLeaseTermSelect);
}

ENG_COMPONENT(HouseObjectiveLogic);

}  // namespace game
