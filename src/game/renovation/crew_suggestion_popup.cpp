#include "game/renovation/crew_suggestion_popup.hpp"

#include "engine/ui/text.hpp"

namespace game {

namespace {
Workers workerNamed(const std::string& text) {
    if (text == "Painting Crew") return Workers::paintingCrew;
    if (text == "Floor Layers or Handyman") return Workers::floorLayers;
    if (text == "Bathroom Specialist or Handyman") return Workers::bathroomSpecialist;
    if (text == "Kitchen Specialist or Handyman") return Workers::kitchenSpecialist;
    if (text == "Roofers") return Workers::roofers;
    if (text == "Landscaper") return Workers::landscaraper;
    return Workers::none;
}
}  // namespace

void CrewSuggestionPopup::NeedMoreWorkersManagers(std::string _workerManagerName) {
    w = workerNamed(_workerManagerName);
    if (auto* t = body.get()) t->text = defautPopupMessagePrefix + _workerManagerName + defautPopupMessagePostfix;
    // The confirm button leads to the crew screen; the plain OK is for the hiring limit.
    eng::SetActiveSelf(okButton.get(), false);
}

void CrewSuggestionPopup::describe(eng::Describe<CrewSuggestionPopup>& d) {
    d.field("w", &CrewSuggestionPopup::w);
    d.field("defautPopupMessagePrefix", &CrewSuggestionPopup::defautPopupMessagePrefix);
    d.field("defautPopupMessagePostfix", &CrewSuggestionPopup::defautPopupMessagePostfix);
    d.field("body", &CrewSuggestionPopup::body);
    d.field("okButton", &CrewSuggestionPopup::okButton);
    d.method("NeedMoreWorkersManagers", &CrewSuggestionPopup::NeedMoreWorkersManagers);
}

ENG_COMPONENT(CrewSuggestionPopup);

}  // namespace game
