#pragma once
// Keeps the listing of houses for sale cheapest first: its entries are put in order of price
// when the listing is shown, and again a moment later.
#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace game {

class HouseListingAutosort : public eng::Component {
public:
    float autosortDelay = 1;
    eng::Ref<eng::Object> houseListingRoot;

    void OnEnable() override;
    // Sorts the shown entries now.
    void SortListing();

    static void describe(eng::Describe<HouseListingAutosort>& d);

private:
    eng::Routine sortAfterDelay();
};

}  // namespace game
