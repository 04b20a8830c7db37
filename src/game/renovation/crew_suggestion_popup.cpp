/*
 * Shows one of three hiring messages in a popup and leads the player to the crew screen. Only the
 * missing-crew message sets the suggested crew w and hides the OK button; the other two show that
 * button again. ConfirmButton then opens the crew screen and has the crew in w highlighted there.
 */
#include "game/renovation/crew_suggestion_popup.hpp"

#include "engine/log.hpp"
#include "engine/ui/text.hpp"
#include "game/renovation/worker_highlight_handler.hpp"

namespace game {

// Gives the enumerator's own spelling, which ConfirmButton writes to the log.
const char* CrewSuggestionPopup::WorkerName(Workers w) {
    switch (w) {
        case Workers::paintingCrew: return "paintingCrew";
        case Workers::floorLayers: return "floorLayers";
        case Workers::bathroomSpecialist: return "bathroomSpecialist";
        case Workers::kitchenSpecialist: return "kitchenSpecialist";
        case Workers::roofers: return "roofers";
        case Workers::landscaraper: return "landscaraper";
        case Workers::handyman: return "handyman";
        case Workers::none: return "none";
    }
    // Catches a value outside the enumerators, which the switch lets through.
    return "none";
}

namespace {
// Matches the workshop's wording exactly, so a text changed there must be changed here too. Where
// a text names a crew or a handyman, the specialist crew is suggested. Unknown text gives none,
// and the popup still shows its message.
Workers workerFromText(const std::string& t) {
    if (t == "Painting Crew") return Workers::paintingCrew;
    if (t == "Floor Layers or Handyman") return Workers::floorLayers;
    if (t == "Bathroom Specialist or Handyman") return Workers::bathroomSpecialist;
    if (t == "Kitchen Specialist or Handyman") return Workers::kitchenSpecialist;
    if (t == "Roofers") return Workers::roofers;
    if (t == "Landscaper") return Workers::landscaraper;
    return Workers::none;
}

void setBody(const eng::Ref<eng::Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}
}  // namespace

void CrewSuggestionPopup::NeedMoreWorkersManagers(std::string _workerManagerName) {
    w = workerFromText(_workerManagerName);
    // The parts are joined without spaces between them, so the prefix and postfix must bring their
    // own.
    setBody(body, defautPopupMessagePrefix + _workerManagerName + defautPopupMessagePostfix);
    // The confirm button leads to the crew screen instead.
    eng::SetActiveSelf(okButton.get(), false);
}

void CrewSuggestionPopup::NeedMoreWorkersToHireManager(int32_t _count) {
    // With the prefix "Hire " and the postfix " more", a count of 3 reads "Hire 3 more".
    setBody(body, moreWorkerToHireManagerPrefix + std::to_string(_count) + moreWorkerToHireManagerPostfix);
    eng::SetActiveSelf(okButton.get(), true);
}

void CrewSuggestionPopup::OnlyNPeopleToHire() {
    // The 9 is part of the text and not read from a limit, so it must be kept in step by hand.
    setBody(body, "You can only hire 9 people at a time.");
    eng::SetActiveSelf(okButton.get(), true);
}

void CrewSuggestionPopup::ConfirmButton() {
    eng::Log::debug(std::string("ConfirmButton ") + WorkerName(w));
    eng::Object* screen = renovationCrewScreen.get();
    // Without a crew screen the button only writes its log line.
    if (!screen) return;
    screen->SetActive(true);
    // The highlight is asked for after the screen is switched on, so the handler works on an
    // active screen.
    if (auto* h = screen->GetComponent<WorkerHighlightHandler>()) h->HighLightWorker(w);
}

void CrewSuggestionPopup::describe(eng::Describe<CrewSuggestionPopup>& d) {
    using C = CrewSuggestionPopup;
    d.field("w", &C::w);
    // The message parts are described fields, so their wording can be set from outside this class.
    d.field("defautPopupMessagePrefix", &C::defautPopupMessagePrefix);
    d.field("defautPopupMessagePostfix", &C::defautPopupMessagePostfix);
    d.field("moreWorkerToHireManagerPrefix", &C::moreWorkerToHireManagerPrefix);
    d.field("moreWorkerToHireManagerPostfix", &C::moreWorkerToHireManagerPostfix);
    d.field("body", &C::body);
    d.field("okButton", &C::okButton);
    d.field("renovationCrewScreen", &C::renovationCrewScreen);
    d.method("NeedMoreWorkersManagers", &C::NeedMoreWorkersManagers);
    d.method("NeedMoreWorkersToHireManager", &C::NeedMoreWorkersToHireManager);
    d.method("OnlyNPeopleToHire", &C::OnlyNPeopleToHire);
    d.method("ConfirmButton", &C::ConfirmButton);
}

ENG_COMPONENT(CrewSuggestionPopup);

}  // namespace game
