/*
 * Keeps a stored list of purchase credits and redeems them with the backend until each is settled.
 * Keep() adds an entry and saves it; Credit() sends one for a caller who wants the outcome, while
 * Send() sends those of the signed-in player in the background, at the start and every
 * kRetrySeconds. Both go through send(), which marks the entry in onItsWay_ and, once answered,
 * either drops it or leaves it for the next round.
 */
#include "game/store/purchase_credits.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/common/currency.hpp"
#include "game/common/signed_in_player.hpp"
#include "game/market/purchase_outbox.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"

namespace game {

PurchaseCredits& PurchaseCredits::Get(eng::World& world) {
    if (PurchaseCredits* live = Instance()) return *live;
    return *world.createObject("PurchaseCredits")->AddComponent<PurchaseCredits>();
}

void PurchaseCredits::Awake() {
    // A component that is not the claimed instance stops here, so it does not load a second copy
    // of the list.
    if (!ClaimInstance(this)) return;
    load();
}

void PurchaseCredits::Start() {
    Send();
    every(kRetrySeconds, kRetrySeconds, [this] { Send(); }, "SendPurchaseCredits");
}

void PurchaseCredits::load() { pending_ = Stored::load(kPrefsKey, "purchases still to credit"); }

void PurchaseCredits::store() const { Stored::store(kPrefsKey, pending_); }

void PurchaseCredits::Keep(const Pending& credit) {
    // Receipt and currency together identify a credit, so one receipt that pays both gems and cash
    // makes two entries, and keeping the same one twice changes nothing.
    const bool known = std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) {
        return p.receipt == credit.receipt && p.currency == credit.currency;
    });
    if (known) return;
    pending_.push_back(credit);
    store();
}

void PurchaseCredits::Credit(const std::string& receipt, const std::string& currency, OnCredited onCredited,
                             OnFailed onFailed) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Pending& p) { return p.receipt == receipt && p.currency == currency; });
    if (it == pending_.end()) {
        if (onFailed) onFailed(plat::BackendError{plat::BackendError::NotFound, "no such purchase to credit"});
        return;
    }
    send(*it, std::move(onCredited), std::move(onFailed));
}

void PurchaseCredits::Send() {
    const std::string player = signedInPlayerId();
    // Nothing is lost by giving up here, as the timer tries again.
    if (player.empty() || !PlayfabManager::Instance()) return;
    // Loops over a copy, because an answer handled during the loop would erase from pending_.
    const std::vector<Pending> now = pending_;
    for (const Pending& p : now) {
        // Credits of another account stay in the list until that account is signed in.
        if (p.player != player || onItsWay_.count({p.receipt, p.currency})) continue;
        // Credited in the background: the balance the backend answers is the one to show.
        send(p,
             [currency = p.currency](const eng::Json& reply) {
                 if (auto* wallet = PlayerDataWarehouse::Instance())
                     wallet->ChangeVirtualCurrency(currency == kGemsCode ? CurrencyType::gems : CurrencyType::cash,
                                                   reply.value("Balance", 0));
             },
             nullptr);
    }
}

void PurchaseCredits::send(const Pending& p, OnCredited onCredited, OnFailed onFailed) {
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) {
        if (onFailed) onFailed(plat::BackendError{0, "no backend gateway"});
        return;
    }
    // The callbacks need their own copy of the key, since the entry p refers to may be gone when
    // the answer comes.
    const auto key = std::make_pair(p.receipt, p.currency);
    onItsWay_.insert(key);
    eng::Ref<PurchaseCredits> self(this);
    gateway->RedeemPurchaseReceipt(
        p.receipt, p.signature, p.currency,
        [self, key, onCredited = std::move(onCredited)](const eng::Json& reply) {
            if (self) {
                self->onItsWay_.erase(key);
                self->drop(key.first, key.second);
            }
            // The caller is told even if this component no longer exists.
            if (onCredited) onCredited(reply);
        },
        [self, key, onFailed = std::move(onFailed)](const plat::BackendError& e) {
            eng::Log::error("RedeemPurchaseReceipt Failed error: " + PlayfabManager::ErrorText(e));
            if (self) {
                // Unmarked on every failure; otherwise Send() would skip an entry that is kept
                // after a passing error.
                self->onItsWay_.erase(key);
                // Credited by an earlier attempt whose answer was lost, or refused for good:
                // either way sending it again changes nothing.
                if (!PurchaseOutbox::Passing(e)) self->drop(key.first, key.second);
            }
            if (onFailed) onFailed(e);
        });
}

void PurchaseCredits::drop(const std::string& receipt, const std::string& currency) {
    std::erase_if(pending_, [&](const Pending& p) { return p.receipt == receipt && p.currency == currency; });
    store();
}

void PurchaseCredits::describe(eng::Describe<PurchaseCredits>& d) { d.method("Send", &PurchaseCredits::Send); }

ENG_COMPONENT(PurchaseCredits);

}  // namespace game
