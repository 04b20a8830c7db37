#pragma once
// The store that sells the game's products for real money. It knows the products the game
// registers, asks the player to confirm each purchase, and completes a confirmed one with a
// receipt signed by the store's key, which the backend checks before crediting anything.
// Every answer arrives on the main thread in a later frame, never inside the call.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class MainThreadQueue;
}

namespace plat {

class PurchaseStore {
public:
    enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable };
    enum class PurchaseFailureReason {
        PurchasingUnavailable,
        ExistingPurchasePending,
        ProductUnavailable,
        UserCancelled,
        PaymentDeclined,
        Unknown
    };
    static const char* Name(InitializationFailureReason reason);
    static const char* Name(PurchaseFailureReason reason);

    struct Product {
        std::string id;
        bool availableToPurchase = true;
    };
    // What the game asks for: the product, the account it is for and what it pays out.
    struct Order {
        std::string productId;
        std::string account;
        std::map<std::string, std::int32_t> credits;
    };
    // A completed purchase: the receipt (JSON text) and its signature, both for the backend.
    struct Purchase {
        std::string productId;
        std::string transactionId;
        std::string receipt;
        std::string signature;
        // What the signed receipt says, for the game to keep until the backend credits it.
        std::string account;
        std::map<std::string, std::int32_t> credits;
    };
    struct Listener {
        std::function<void()> initialized;
        std::function<void(InitializationFailureReason)> initializeFailed;
        std::function<void(const Purchase&)> purchased;
        std::function<void(const std::string& productId, PurchaseFailureReason)> purchaseFailed;
    };
    // Shown to the player for each purchase; the player's answer goes to Answer().
    using ConfirmationPrompt = std::function<void(const Order&)>;

    // `key` signs the receipts; a store without one cannot sell.
    PurchaseStore(eng::MainThreadQueue& queue, std::string key);

    // The store's key from `file`, made there (owner-only) on first use.
    static std::string KeyFromFile(const std::filesystem::path& file);

    void Initialize(std::vector<std::string> consumableIds, Listener listener);
    bool IsInitialized() const { return initialized_; }
    // Null when the product is not registered.
    const Product* WithID(const std::string& productId) const;

    // Asks the player; the purchase completes or fails once answered. One at a time.
    void InitiatePurchase(Order order);
    void SetConfirmationPrompt(ConfirmationPrompt prompt) { prompt_ = std::move(prompt); }
    bool AwaitingAnswer() const { return waiting_.has_value(); }
    std::optional<Order> AwaitingOrder() const { return waiting_; }
    // The player confirmed (true) or cancelled (false) the purchase waiting for an answer.
    void Answer(bool confirmed);
    // The purchase has been taken by the game; consumables may then be bought again.
    void ConfirmPendingPurchase(const std::string& transactionId);

    // The next confirmed purchase fails with this reason, as a declined card would.
    void FailNextPurchase(PurchaseFailureReason reason) { nextFailure_ = reason; }
    // Every purchase completed and not yet taken by the game.
    const std::vector<Purchase>& Unconfirmed() const { return unconfirmed_; }

private:
    void fail(const std::string& productId, PurchaseFailureReason reason);

    eng::MainThreadQueue& queue_;
    std::string key_;
    Listener listener_;
    std::vector<Product> products_;
    bool initialized_ = false;
    ConfirmationPrompt prompt_;
    std::optional<Order> waiting_;
    std::optional<PurchaseFailureReason> nextFailure_;
    std::vector<Purchase> unconfirmed_;
};

}  // namespace plat
