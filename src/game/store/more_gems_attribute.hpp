#pragma once
// One gem pack button of the gems screen: buys its pack through the purchase manager and
// credits the gems the backend answers for the purchase's receipt.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace game {

class IAPManager;

class MoreGemsAttribute : public eng::Component {
public:
    std::string packID;
    int32_t GemsToAdd = 0;
    int32_t USDPrice = 0;
    eng::Ref<eng::Object> miniLoading, errorPopup, successPopup;
    eng::Ref<eng::Object> AddGemsScreenScreen;
    eng::Ref<eng::Object> IAPManager;

    void Purchase();
    void IAPSuccess();
    void IAPFailed();

    static void describe(eng::Describe<MoreGemsAttribute>& d);

private:
    game::IAPManager* manager() const;
};

}  // namespace game
