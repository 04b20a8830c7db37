/*
 * Takes a purchase from request to signed receipt. Initialize builds the product list,
 * InitiatePurchase parks one order in waiting_, and Answer turns that order into a failure or into
 * a signed purchase, which stays in unconfirmed_ until ConfirmPendingPurchase drops it. Outcomes
 * go to the listener through closures posted to the main-thread queue. Those closures hold a bare
 * this, so the store has to outlive whatever it has queued.
 */
#include "platform/purchases/purchase_store.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "backend/receipts.hpp"
#include "backend/secrets.hpp"
#include "backend/utc_time.hpp"
#include "engine/atomic_file.hpp"
#include "engine/main_thread.hpp"

namespace plat {

const char* PurchaseStore::Name(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    }
    // Reached only by a value outside the enumerators.
    return "Unknown";
}

const char* PurchaseStore::Name(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

PurchaseStore::PurchaseStore(eng::MainThreadQueue& queue, std::string key) : queue_(queue), key_(std::move(key)) {}

std::string PurchaseStore::KeyFromFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // A missing file gives empty text here, which counts as having no key. Trailing newlines and
    // spaces are then stripped, so a key stored as "abc\n" reads back as "abc".
    std::string key = text.str();
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ')) key.pop_back();
    if (!key.empty()) return key;
    key = backend::randomToken();
    eng::writeAtomically(file, key + "\n");
    return key;
}

// initialized_ changes at once, while the listener hears of it later. A missing key is reported
// ahead of an empty product list.
void PurchaseStore::Initialize(std::vector<std::string> consumableIds, Listener listener) {
    listener_ = std::move(listener);
    products_.clear();
    // Repeated ids are registered once, because WithID searches those already added.
    for (auto& id : consumableIds)
        if (!WithID(id)) products_.push_back(Product{std::move(id), true});
    std::optional<InitializationFailureReason> failure;
    if (key_.empty()) failure = InitializationFailureReason::PurchasingUnavailable;
    else if (products_.empty()) failure = InitializationFailureReason::NoProductsAvailable;
    initialized_ = !failure;
    queue_.post([this, failure] {
        if (failure) {
            if (listener_.initializeFailed) listener_.initializeFailed(*failure);
        } else if (listener_.initialized) {
            listener_.initialized();
        }
    });
}

// The pointer leads into products_, so the next Initialize invalidates it.
const PurchaseStore::Product* PurchaseStore::WithID(const std::string& productId) const {
    auto it = std::find_if(products_.begin(), products_.end(), [&](const Product& p) { return p.id == productId; });
    return it == products_.end() ? nullptr : &*it;
}

void PurchaseStore::fail(const std::string& productId, PurchaseFailureReason reason) {
    queue_.post([this, productId, reason] {
        if (listener_.purchaseFailed) listener_.purchaseFailed(productId, reason);
    });
}

void PurchaseStore::InitiatePurchase(Order order) {
    if (!initialized_) return fail(order.productId, PurchaseFailureReason::PurchasingUnavailable);
    const Product* product = WithID(order.productId);
    if (!product || !product->availableToPurchase) return fail(order.productId, PurchaseFailureReason::ProductUnavailable);
    if (waiting_) return fail(order.productId, PurchaseFailureReason::ExistingPurchasePending);
    // Copied here before the closure below moves the order away.
    waiting_ = order;
    // Without a prompt the order still waits, and Answer can settle it.
    if (prompt_) queue_.post([this, order = std::move(order)] {
        // The prompt may be gone or the order answered by the time this runs.
        if (prompt_ && waiting_) prompt_(order);
    });
}

void PurchaseStore::Answer(bool confirmed) {
    if (!waiting_) return;
    const Order order = std::move(*waiting_);
    // Emptied before any outcome is queued, so a listener may start the next purchase from its
    // callback.
    waiting_.reset();
    if (!confirmed) return fail(order.productId, PurchaseFailureReason::UserCancelled);
    // Looked at after the cancel check, so a cancelled purchase leaves the planned failure in
    // place for the next confirmed one.
    if (nextFailure_) {
        const auto reason = *nextFailure_;
        nextFailure_.reset();
        return fail(order.productId, reason);
    }
    backend::Receipt receipt;
    receipt.receiptId = backend::randomHexId(32);
    receipt.productId = order.productId;
    receipt.playerId = order.account;
    receipt.credits = order.credits;
    receipt.purchaseTime = backend::formatUtcMs(backend::systemNowMs());
    Purchase purchase{order.productId, receipt.receiptId, receipt.toText(), "", receipt.playerId, receipt.credits};
    // The signature covers this exact text; building the receipt text again in another form would
    // no longer match it.
    purchase.signature = backend::receiptSignature(key_, purchase.receipt);
    // Stored before the closure is posted, so a listener can confirm the purchase from inside its
    // callback.
    unconfirmed_.push_back(purchase);
    queue_.post([this, purchase = std::move(purchase)] {
        if (listener_.purchased) listener_.purchased(purchase);
    });
}

void PurchaseStore::ConfirmPendingPurchase(const std::string& transactionId) {
    std::erase_if(unconfirmed_, [&](const Purchase& p) { return p.transactionId == transactionId; });
}

}  // namespace plat
