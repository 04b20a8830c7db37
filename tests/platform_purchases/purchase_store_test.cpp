/*
 * Drives a purchase store frame by frame and checks what its listener is told. Initialize,
 * InitiatePurchase and Answer return before there is a result, and the matching callback arrives
 * during a later world frame, so the tests run a frame between acting and checking. The fixture
 * copies what the callbacks report into its own fields, where an empty optional means the callback
 * has not come. A completed purchase stays unconfirmed until its transaction id is confirmed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "backend/receipts.hpp"
#include "engine/world.hpp"
#include "platform/purchases/purchase_store.hpp"

namespace {

namespace fs = std::filesystem;
using Store = plat::PurchaseStore;
using Reason = Store::PurchaseFailureReason;

// The listener's callbacks capture this, so an instance must stay where it was built.
struct StoreWorld {
    // The comma expression in the initializer empties the scratch folder and makes its assets and
    // data folders before the world is built on them. That relies on dir being declared before
    // world.
    explicit StoreWorld(const std::string& name, std::string key = "the-key")
        : dir(fs::temp_directory_path() / ("fs-purchases-" + std::to_string(::getpid()) + "-" + name)),
          world((fs::remove_all(dir), fs::create_directories(dir / "assets"), fs::create_directories(dir / "data"),
                 eng::World::Options{dir / "assets", dir / "data", false, 1798675200})),
          store(world, std::move(key)) {
        world.makeCurrent();
        Store::Listener l;
        l.initialized = [this] { initialized = true; };
        l.initializeFailed = [this](Store::InitializationFailureReason r) { initFailure = r; };
        l.purchased = [this](const Store::Purchase& p) { purchase = p; };
        l.purchaseFailed = [this](const std::string& id, Reason r) { failure = {id, r}; };
        store.Initialize({"pack1", "promo"}, l);
    }
    // The error code overload keeps a failed removal from throwing out of the destructor.
    ~StoreWorld() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void frame() { world.frame(1.0 / 30); }

    fs::path dir;
    eng::World world;
    Store store;
    bool initialized = false;
    std::optional<Store::InitializationFailureReason> initFailure;
    std::optional<Store::Purchase> purchase;
    std::optional<std::pair<std::string, Reason>> failure;
};

TEST(PurchaseStore, AConfirmedPurchaseCompletesInALaterFrameWithASignedReceipt) {
    StoreWorld s("confirmed");
    EXPECT_FALSE(s.initialized) << "never inside the call";
    s.frame();
    ASSERT_TRUE(s.initialized);
    s.store.InitiatePurchase({"pack1", "player-1", {{"GM", 80}}});
    EXPECT_TRUE(s.store.AwaitingAnswer());
    s.store.Answer(true);
    // The answer too takes effect in the next frame, not inside the call.
    EXPECT_FALSE(s.purchase);
    s.frame();
    ASSERT_TRUE(s.purchase);
    EXPECT_TRUE(backend::receiptSignatureMatches("the-key", s.purchase->receipt, s.purchase->signature));
    const auto receipt = backend::Receipt::fromText(s.purchase->receipt);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->playerId, "player-1");
    EXPECT_EQ(receipt->productId, "pack1");
    EXPECT_EQ(receipt->credits, (std::map<std::string, std::int32_t>{{"GM", 80}}));
    // One id names both the receipt and the transaction, and it is what ConfirmPendingPurchase
    // takes below.
    EXPECT_EQ(receipt->receiptId, s.purchase->transactionId);
    // The game keeps what the receipt says without reading the receipt itself.
    EXPECT_EQ(s.purchase->account, receipt->playerId);
    EXPECT_EQ(s.purchase->credits, receipt->credits);
    ASSERT_EQ(s.store.Unconfirmed().size(), 1u);
    s.store.ConfirmPendingPurchase(s.purchase->transactionId);
    EXPECT_TRUE(s.store.Unconfirmed().empty());
}

TEST(PurchaseStore, PurchasesThatCannotCompleteFailWithTheirReason) {
    // Each act runs on a fresh store that has had its first frame; what names the scratch folder
    // as well as the failure message.
    struct Case {
        const char* what;
        std::function<void(StoreWorld&)> act;
        Reason reason;
    };
    const Case cases[] = {
        {"cancelled", [](StoreWorld& s) { s.store.InitiatePurchase({"pack1", "p", {}}), s.store.Answer(false); },
         Reason::UserCancelled},
        {"declined",
         [](StoreWorld& s) {
             // Armed before the purchase starts, so the purchase fails with this reason although
             // the answer is yes.
             s.store.FailNextPurchase(Reason::PaymentDeclined);
             s.store.InitiatePurchase({"pack1", "p", {}});
             s.store.Answer(true);
         },
         Reason::PaymentDeclined},
        {"unknown product", [](StoreWorld& s) { s.store.InitiatePurchase({"pack9", "p", {}}); }, Reason::ProductUnavailable},
        {"second while one waits",
         [](StoreWorld& s) {
             // Stays unanswered, so it makes the second purchase fail and never completes itself,
             // which leaves purchase empty.
             s.store.InitiatePurchase({"pack1", "p", {}});
             s.store.InitiatePurchase({"promo", "p", {}});
         },
         Reason::ExistingPurchasePending},
    };
    for (const auto& c : cases) {
        StoreWorld s(c.what);
        s.frame();
        c.act(s);
        s.frame();
        ASSERT_TRUE(s.failure) << c.what;
        EXPECT_EQ(s.failure->second, c.reason) << c.what;
        EXPECT_FALSE(s.purchase) << c.what;
    }
}

TEST(PurchaseStore, AStoreWithoutAKeySellsNothing) {
    StoreWorld s("no-key", "");
    s.frame();
    EXPECT_EQ(s.initFailure, Store::InitializationFailureReason::PurchasingUnavailable);
    // A purchase tried after failed initialization is still reported through the failure callback,
    // a frame later.
    s.store.InitiatePurchase({"pack1", "p", {}});
    s.frame();
    ASSERT_TRUE(s.failure);
    EXPECT_EQ(s.failure->second, Reason::PurchasingUnavailable);
}

TEST(PurchaseStore, TheKeyIsMadeOnceOwnerOnlyAndKept) {
    StoreWorld s("key");
    const fs::path file = s.dir / "data" / "store.key";
    const std::string key = Store::KeyFromFile(file);
    EXPECT_GE(key.size(), 32u);
    // The mask leaves out the owner's bits and requires that group and others have none.
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // A second call must return the stored key; with a new one, signatures made earlier would no
    // longer match.
    EXPECT_EQ(Store::KeyFromFile(file), key);
}

}  // namespace
