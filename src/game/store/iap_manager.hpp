#pragma once
// The purchase service as the game uses it: registers the seven products, starts purchases
// and routes each result to the pack button or the promotional offer that asked for it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "platform/purchases/purchase_store.hpp"

namespace game {

class IAPManager : public eng::Component {
public:
    static constexpr const char* kPromoProduct = "com.hollenbrook.tavrin.promooffer";
    // The six gem packs, then the promotional pack.
    static const std::vector<std::string>& Products();

    // The manager of the running scene, set when it wakes.
    static IAPManager* Instance();

    eng::Ref<eng::Object> ReferencedObject;  // the pack whose purchase is running
    bool buyingPromo = false;
    eng::Ref<eng::Object> confirmationPopup;  // the store's question to the player

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void BuyConsumable(const std::string& packID, eng::Object* packObject);
    void BuyProductID(const std::string& productId);
    void BuyPromoProduct();
    bool IsInitialized();
    // A purchase is waiting for the player's answer in the store.
    bool IsPurchasing() const;

    // The purchase whose credits are running, for the pack and offer that credit it.
    const std::optional<plat::PurchaseStore::Purchase>& CurrentPurchase() const { return current_; }

    static void describe(eng::Describe<IAPManager>& d);

private:
    plat::PurchaseStore* store() const;
    void OnInitialized();
    void OnInitializeFailed(plat::PurchaseStore::InitializationFailureReason reason);
    void ProcessPurchase(const plat::PurchaseStore::Purchase& purchase);
    void OnPurchaseFailed(const std::string& productId, plat::PurchaseStore::PurchaseFailureReason reason);

    std::optional<plat::PurchaseStore::Purchase> current_;
};

}  // namespace game
