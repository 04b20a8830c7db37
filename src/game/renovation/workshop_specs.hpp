#pragma once
// What the six specs differ in when they are worked on: the name on their buttons, the crew
// that lets them run beside other work, the request of the buyers they answer and the texts
// of the notifications that announce their end. In spec order.
#include "game/common/enums.hpp"

namespace game {

struct WorkshopSpec {
    SpecsTimerType spec;
    const char* name;         // button argument, popup title, crew screen key
    WrokerManager crew;       // the specialist; also the personal icon's kind
    bool handymanToo;         // indoor work a handyman may do instead
    HandyManType handyMan;    // the handyman icon for this spec
    const char* missingCrew;  // what the crew suggestion says is missing
    BuyerRequest request;
    const char* fixDone;
    const char* upgradeDone;
};

inline constexpr WorkshopSpec kWorkshopSpecs[6] = {
    {SpecsTimerType::paint, "Paint", WrokerManager::paintingcrew, false, HandyManType::none, "Painting Crew",
     BuyerRequest::fixPaint, "Paint fix is complete!", "Paint upgrade is complete!"},
    {SpecsTimerType::flooring, "Flooring", WrokerManager::floorlayers, true, HandyManType::handymanFlooring,
     "Floor Layers or Handyman", BuyerRequest::fixFlooring, "Flooring fix is complete!",
     "Flooring upgrade is complete!"},
    {SpecsTimerType::bathroom, "Bathroom", WrokerManager::bathroomspecialist, true, HandyManType::handymanBathroom,
     "Bathroom Specialist or Handyman", BuyerRequest::fixBathroom, "Bathrtoom fix is complete!",
     "Bathroom upgrade is complete!"},
    {SpecsTimerType::kitchen, "Kitchen", WrokerManager::kitchenspecialist, true, HandyManType::handymanKitchen,
     "Kitchen Specialist or Handyman", BuyerRequest::fixKitchen, "Kitchen fix is complete!",
     "Kitchen upgrade is complete!"},
    {SpecsTimerType::roof, "Roof", WrokerManager::roofers, false, HandyManType::none, "Roofers", BuyerRequest::fixRoof,
     "Roof fix is complete!", "Roof upgrade is complete!"},
    {SpecsTimerType::curb, "Curb Appeal", WrokerManager::landscaper, false, HandyManType::none, "Landscaper",
     BuyerRequest::fixCurb, "Curb Appeal fix is complete!", "Curb Appeal upgrade is complete!"},
};

// No job takes longer than the high-end tier on the largest houses.
inline constexpr int kLongestWorkSeconds = 240;

inline const WorkshopSpec& workshopSpec(SpecsTimerType s) { return kWorkshopSpecs[static_cast<int>(s)]; }

}  // namespace game
