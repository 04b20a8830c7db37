/*
 * Links the platform's purchase store with the screens that sell packs. BuyConsumable and
 * BuyPromoProduct note what is being bought, and BuyProductID turns it into an order. The result
 * comes back through ProcessPurchase or OnPurchaseFailed, which pass it to the pack in
 * ReferencedObject or to the promotional offer. Store callbacks find the manager through Instance,
 * so an answer is handled only while a manager is awake.
 */
#include "game/store/iap_manager.hpp"

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/store/more_cash_logic.hpp"
#include "game/store/more_gems_attribute.hpp"
#include "game/store/promo_offer.hpp"
#include "game/store/purchase_confirmation.hpp"
#include "game/store/purchase_credits.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {
namespace {

eng::Ref<IAPManager> instance;

}  // namespace

const std::vector<std::string>& IAPManager::Products() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<std::string> ids{
        "com.hollenbrook.tavrin.pack1", "com.hollenbrook.tavrin.pack2", "com.hollenbrook.tavrin.pack3",
        "com.hollenbrook.tavrin.pack4", "com.hollenbrook.tavrin.pack5", "com.hollenbrook.tavrin.pack6",
        kPromoProduct};
    return ids;
}

IAPManager* IAPManager::Instance() { return instance.get(); }

void IAPManager::Awake() { instance = eng::Ref<IAPManager>(this); }

void IAPManager::OnDestroy() {
    // The manager of a newer scene may already hold the slot, and the older one must not empty it.
    if (instance.get() == this) instance.reset();
}

// Null when the world has no purchase store, so callers test it before use.
plat::PurchaseStore* IAPManager::store() const { return world().service<plat::PurchaseStore>(); }

bool IAPManager::IsInitialized() {
    const plat::PurchaseStore* s = store();
    return s && s->IsInitialized();
}

bool IAPManager::IsPurchasing() const {
    const plat::PurchaseStore* s = store();
    return s && s->AwaitingAnswer();
}

void IAPManager::Start() {
    buyingPromo = false;
    // Credits an earlier run could not make go out from here on.
    PurchaseCredits::Get(world());
    plat::PurchaseStore* s = store();
    if (!s) {
        // A missing store is reported the same way as one that fails to initialize.
        OnInitializeFailed(plat::PurchaseStore::InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    // Set before the early return below, so it is also done when the store was initialized in an
    // earlier scene. The lambda captures nothing: manager and popup are looked up when the
    // question comes, so no pointer into a destroyed scene is kept.
    s->SetConfirmationPrompt([](const plat::PurchaseStore::Order& order) {
        IAPManager* m = Instance();
        auto* popup = m && m->confirmationPopup ? m->confirmationPopup->GetComponent<PurchaseConfirmation>() : nullptr;
        if (popup) popup->Ask(order);
    });
    if (s->IsInitialized()) return;
    // The store outlives scenes; its answers go to whichever manager is live then.
    plat::PurchaseStore::Listener listener;
    listener.initialized = [] {
        if (IAPManager* m = Instance()) m->OnInitialized();
    };
    listener.initializeFailed = [](plat::PurchaseStore::InitializationFailureReason reason) {
        if (IAPManager* m = Instance()) m->OnInitializeFailed(reason);
    };
    listener.purchased = [](const plat::PurchaseStore::Purchase& purchase) {
        if (IAPManager* m = Instance()) m->ProcessPurchase(purchase);
    };
    listener.purchaseFailed = [](const std::string& productId, plat::PurchaseStore::PurchaseFailureReason reason) {
        if (IAPManager* m = Instance()) m->OnPurchaseFailed(productId, reason);
    };
    s->Initialize(Products(), std::move(listener));
}

void IAPManager::OnInitialized() {
    eng::Log::debug("OnInitialized: PASS");
    // PlayFabManager, with a capital F, is the promotional offer; the PlayfabManager used by the
    // cash screen is a different class.
    if (PlayFabManager* promo = PlayFabManager::Instance()) promo->Init();
}

void IAPManager::OnInitializeFailed(plat::PurchaseStore::InitializationFailureReason reason) {
    eng::Log::debug(std::string("OnInitializeFailed InitializationFailureReason:") + plat::PurchaseStore::Name(reason));
}

void IAPManager::BuyConsumable(const std::string& packID, eng::Object* packObject) {
    // Set before BuyProductID, which reads the pack's gems from this object.
    ReferencedObject = eng::Ref<eng::Object>(packObject);
    buyingPromo = false;
    BuyProductID(packID);
}

void IAPManager::BuyPromoProduct() {
    // ReferencedObject keeps its former value here. The later steps recognise the offer by its
    // product id, so they do not look at that object for it.
    buyingPromo = true;
    BuyProductID(kPromoProduct);
}

// A refusal here only logs and returns; no failure callback reaches the pack.
// MoreGemsAttribute::Purchase notices it by asking IsPurchasing afterwards.
void IAPManager::BuyProductID(const std::string& productId) {
    plat::PurchaseStore* s = store();
    // Also false when there is no store, so `s` needs no test of its own below.
    if (!IsInitialized()) {
        eng::Log::debug("BuyProductID FAIL. Not initialized.");
        return;
    }
    const plat::PurchaseStore::Product* product = s->WithID(productId);
    if (!product || !product->availableToPurchase) {
        eng::Log::debug(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        return;
    }
    eng::Log::debug("Purchasing product asychronously: '" + productId + "'");
    plat::PurchaseStore::Order order;
    order.productId = productId;
    if (const auto* client = world().service<plat::BackendClient>()) order.account = client->playerId();
    // What the purchase pays out goes into its receipt, so the backend credits exactly that.
    if (productId == kPromoProduct) {
        // GM carries the gems and CH the cash. A reward of 0 adds no GM entry, but a cash amount
        // of 0 still adds a CH entry; only a negative one leaves it out. With rewardAmount 500 and
        // cashAmount 0 the order holds GM 500 and CH 0.
        if (const PlayFabManager* promo = PlayFabManager::Instance()) {
            if (promo->rewardAmount > 0) order.credits["GM"] = promo->rewardAmount;
            if (promo->cashAmount >= 0) order.credits["CH"] = promo->cashAmount;
        }
    } else if (ReferencedObject) {
        if (const auto* pack = ReferencedObject->GetComponent<MoreGemsAttribute>())
            order.credits["GM"] = std::max<int32_t>(pack->GemsToAdd, 0);
    }
    s->InitiatePurchase(std::move(order));
}

void IAPManager::ProcessPurchase(const plat::PurchaseStore::Purchase& purchase) {
    // Taken at once: the credits below are kept on the device until the backend has them.
    if (plat::PurchaseStore* s = store()) s->ConfirmPendingPurchase(purchase.transactionId);
    PurchaseCredits& credits = PurchaseCredits::Get(world());
    // One pending credit is kept per currency, all with the same receipt: a purchase with GM and
    // CH makes two. The amount is not passed on, since the receipt stands for it.
    for (const auto& [code, amount] : purchase.credits)
        credits.Keep(PurchaseCredits::Pending{purchase.account, purchase.receipt, purchase.signature, code});
    // Has to be set before the handlers below run: the IAPSuccess methods take the receipt from
    // CurrentPurchase.
    current_ = purchase;
    if (purchase.productId == kPromoProduct) {
        // With no offer in the scene to take the result, the kept credits are sent without a
        // screen to show it.
        if (PlayFabManager* promo = PlayFabManager::Instance()) promo->PromoPurchased();
        else credits.Send();
        return;
    }
    // The pack can be missing, for example when the answer reaches a new scene's manager whose
    // ReferencedObject was never set. The credits are then sent directly.
    if (auto* pack = ReferencedObject ? ReferencedObject->GetComponent<MoreGemsAttribute>() : nullptr)
        pack->IAPSuccess();
    else
        credits.Send();
}

void IAPManager::OnPurchaseFailed(const std::string& productId, plat::PurchaseStore::PurchaseFailureReason reason) {
    // The promotional offer sets no pack object: its screen stays up to try again or close.
    if (productId == kPromoProduct) {
        buyingPromo = false;
    } else if (auto* pack = ReferencedObject ? ReferencedObject->GetComponent<MoreGemsAttribute>() : nullptr) {
        // Lets the pack take down its loading sign and show the error.
        pack->IAPFailed();
    }
    eng::Log::debug("OnPurchaseFailed: FAIL. Product: '" + productId +
                    "', PurchaseFailureReason: " + plat::PurchaseStore::Name(reason));
}

void IAPManager::describe(eng::Describe<IAPManager>& d) {
    d.field("ReferencedObject", &IAPManager::ReferencedObject);
    d.field("buyingPromo", &IAPManager::buyingPromo);
    d.field("confirmationPopup", &IAPManager::confirmationPopup);
    d.method("BuyProductID", &IAPManager::BuyProductID);
    d.method("BuyPromoProduct", &IAPManager::BuyPromoProduct);
    d.method("IsInitialized", &IAPManager::IsInitialized);
}

ENG_COMPONENT(IAPManager);

}  // namespace game
