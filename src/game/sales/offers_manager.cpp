/*
 * Holds offers as four parallel lists in which one index stands for one entry, so AddNewHouse
 * appends to all four and RemoveHouse erases the same position from each. Removal moves later
 * entries down by one, which puts an index kept from before out of date.
 */
#include "game/sales/offers_manager.hpp"

#include "engine/ref.hpp"

namespace game {
namespace {
eng::Ref<OffersManager> instance;
}  // namespace

OffersManager* OffersManager::Instance() { return instance.get(); }

void OffersManager::Awake() { instance = eng::Ref<OffersManager>(this); }

void OffersManager::OnDestroy() {
    // Another manager may have taken the slot in its own Awake by now, and it must keep it.
    if (instance.get() == this) instance.reset();
}

void OffersManager::AddNewHouse(eng::Picture _buyerImage, int32_t _price, SharedRequestMap _buyerRequests,
                                std::vector<std::string> _buyerRequestsTexts) {
    BuyerImages.push_back(std::move(_buyerImage));
    Prices.push_back(_price);
    BuyerRequests.push_back(std::move(_buyerRequests));
    BuyerRequestsTexts.push_back(std::move(_buyerRequestsTexts));
}

void OffersManager::RemoveHouse(int32_t _index) {
    const auto i = static_cast<size_t>(_index);
    // All four lists are checked before the first erase, so lists of unequal length are left alone
    // rather than cut part-way.
    if (_index < 0 || i >= Prices.size() || i >= BuyerImages.size() || i >= BuyerRequests.size() ||
        i >= BuyerRequestsTexts.size())
        return;
    BuyerImages.erase(BuyerImages.begin() + _index);
    Prices.erase(Prices.begin() + _index);
    BuyerRequests.erase(BuyerRequests.begin() + _index);
    BuyerRequestsTexts.erase(BuyerRequestsTexts.begin() + _index);
}

void OffersManager::describe(eng::Describe<OffersManager>& d) {
    d.field("BuyerImages", &OffersManager::BuyerImages);
    d.field("Prices", &OffersManager::Prices);
    d.field("BuyerRequests", &OffersManager::BuyerRequests);
    d.field("BuyerRequestsTexts", &OffersManager::BuyerRequestsTexts);
    d.method("RemoveHouse", &OffersManager::RemoveHouse);
}

ENG_COMPONENT(OffersManager);

}  // namespace game
