#pragma once
// All that a listing entry shows and holds. Older versions took the price before the purpose
// was chosen and kept the entry on the backend in this form until the house was saved; such a
// note is still read, so a purchase they left unfinished is finished at the next start.
#include <cstdint>
#include <string>

#include "engine/describe.hpp"
#include "game/common/enums.hpp"

namespace game {

struct PaidPurchase {
    // Player data key; not 'h' or 'p' first, which the start-up reads as houses and portfolio.
    static constexpr const char* kKey = "boughthouse";

    std::string houseID;
    int32_t price = 0;
    houseValueStatus hvs = houseValueStatus::normal;
    float partMultiplier = 0;
    int32_t space = 0;
    float paintValue = 0, flooringValue = 0, bathroomValue = 0, kitchenValue = 0, roofValue = 0, curbValue = 0;
    bool isOneStory = false;
    // The entry's labels as shown ("3bd", "2ba", "1,250 sqft", the address).
    std::string bedrooms, bathrooms, houseSpace, houseAddress;

    static void describe(eng::Describe<PaidPurchase>& d) {
        using P = PaidPurchase;
        d.field("houseID", &P::houseID);
        d.field("price", &P::price);
        d.field("hvs", &P::hvs);
        d.field("partMultiplier", &P::partMultiplier);
        d.field("space", &P::space);
        d.field("paintValue", &P::paintValue);
        d.field("flooringValue", &P::flooringValue);
        d.field("bathroomValue", &P::bathroomValue);
        d.field("kitchenValue", &P::kitchenValue);
        d.field("roofValue", &P::roofValue);
        d.field("curbValue", &P::curbValue);
        d.field("isOneStory", &P::isOneStory);
        d.field("bedrooms", &P::bedrooms);
        d.field("bathrooms", &P::bathrooms);
        d.field("houseSpace", &P::houseSpace);
        d.field("houseAddress", &P::houseAddress);
    }
};

}  // namespace game
