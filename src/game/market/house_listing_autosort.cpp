#include "game/market/house_listing_autosort.hpp"

#include <algorithm>
#include <vector>

#include "engine/ui/text.hpp"
#include "game/market/house_attributes_logic.hpp"

namespace game {

void HouseListingAutosort::OnEnable() {
    // In order from its first frame; the later pass takes in entries priced since.
    SortListing();
    startRoutine(sortAfterDelay());
}

eng::Routine HouseListingAutosort::sortAfterDelay() {
    co_await eng::wait(autosortDelay);
    SortListing();
}

void HouseListingAutosort::SortListing() {
    eng::Object* root = houseListingRoot.get();
    if (!root) return;
    std::vector<HouseAttributesLogic*> entries;
    for (eng::Object* child : root->children())
        if (child->activeSelf())
            if (auto* entry = child->GetComponent<HouseAttributesLogic>()) entries.push_back(entry);
    // Stable, so the later pass leaves equal prices where the first one put them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HouseAttributesLogic* a, const HouseAttributesLogic* b) { return a->price < b->price; });
    for (auto* entry : entries) entry->object().SetAsLastSibling();
}

void HouseListingAutosort::describe(eng::Describe<HouseListingAutosort>& d) {
    d.field("autosortDelay", &HouseListingAutosort::autosortDelay);
    d.field("houseListingRoot", &HouseListingAutosort::houseListingRoot);
    d.method("SortListing", &HouseListingAutosort::SortListing);
}

ENG_COMPONENT(HouseListingAutosort);

}  // namespace game
