#pragma once
// A store of offers kept apart from the houses: one entry per house, the same index in all
// four lists. Nothing in the game fills it; the offers live on the house records.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/picture.hpp"
#include "game/flip/house_base_value_holder.hpp"

namespace game {

class OffersManager : public eng::Component {
public:
    // The one of the running scene, set when it wakes; null while none exists.
    static OffersManager* Instance();

    std::vector<eng::Picture> BuyerImages;
    std::vector<int32_t> Prices;
    std::vector<SharedRequestMap> BuyerRequests;
    std::vector<std::vector<std::string>> BuyerRequestsTexts;

    void Awake() override;
    void OnDestroy() override;

    void AddNewHouse(eng::Picture _buyerImage, int32_t _price, SharedRequestMap _buyerRequests,
                     std::vector<std::string> _buyerRequestsTexts);
    // An index no entry has changes nothing.
    void RemoveHouse(int32_t _index);

    static void describe(eng::Describe<OffersManager>& d);
};

}  // namespace game
