#include "game/market/purchase_outbox.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/common/currency.hpp"
#include "game/common/signed_in_player.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/paid_purchase.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "platform/backend/utc_text.hpp"

namespace game {

PurchaseOutbox& PurchaseOutbox::Get(eng::World& world) {
    if (PurchaseOutbox* live = Instance()) return *live;
    return *world.createObject("PurchaseOutbox")->AddComponent<PurchaseOutbox>();
}

bool PurchaseOutbox::Passing(const plat::BackendError& e) {
    // No answer at all, a storage or service failure (a full disk among them), or a session
    // that ran out: none says the call itself is wrong.
    return e.code <= 0 || e.code == plat::BackendError::ServiceUnavailable ||
           e.code == static_cast<int>(backend::ErrorCode::NotAuthenticated);
}

void PurchaseOutbox::Awake() {
    if (!ClaimInstance(this)) return;
    load();
}

void PurchaseOutbox::Start() {
    // What an earlier run left unspent is not in the balance the load read.
    if (auto* wallet = PlayerDataWarehouse::Instance())
        for (const Pending& p : pending_)
            if (p.price > 0 && p.player == signedInPlayerId())
                wallet->ChangeVirtualCurrency(CurrencyType::cash, wallet->cash - p.price);
    Send();
    every(kRetrySeconds, kRetrySeconds, [this] { Send(); }, "SendPurchases");
}

void PurchaseOutbox::load() { pending_ = Stored::load(kPrefsKey, "unsent purchases"); }

void PurchaseOutbox::store() const { Stored::store(kPrefsKey, pending_); }

PurchaseOutbox::Pending* PurchaseOutbox::find(const std::string& key) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.key == key; });
    return it == pending_.end() ? nullptr : &*it;
}

const HouseBaseValueHolder* PurchaseOutbox::liveRecord(const std::string& key) const {
    for (const HouseBaseValueHolder* r : world().FindObjectsOfType<HouseBaseValueHolder>(true))
        if (!r->isTemplate && r->StorageKey() == key) return r;
    return nullptr;
}

void PurchaseOutbox::Keep(const HouseBaseValueHolder& record, int32_t price, bool dropNote,
                          std::function<void(const plat::BackendError&)> onFirstRefusal) {
    Pending p;
    p.player = signedInPlayerId();
    p.key = record.StorageKey();
    p.record = record.ToStoredText();
    p.keptAt = plat::formatUtcMs(plat::systemNowMs());
    p.price = std::max<int32_t>(price, 0);
    p.dropNote = dropNote;
    if (Pending* old = find(p.key)) *old = p;  // the same key again: the newer purchase holds
    else pending_.push_back(p);
    seenAlive_.insert(p.key);
    if (onFirstRefusal) onRefusal_[p.key] = std::move(onFirstRefusal);
    store();
    Send();
}

std::vector<PurchaseOutbox::Pending> PurchaseOutbox::Unsaved(const eng::Json* data) {
    const std::string player = signedInPlayerId();
    std::vector<Pending> out;
    for (const Pending& p : pending_) {
        // Made or restored in this run already.
        if (p.recordSaved || p.player != player || seenAlive_.count(p.key) || handedOut_.count(p.key)) continue;
        if (data && data->is_object() && data->contains(p.key)) continue;
        handedOut_.insert(p.key);
        out.push_back(p);
    }
    return out;
}

void PurchaseOutbox::Send() {
    const std::string player = signedInPlayerId();
    if (player.empty() || !PlayfabManager::Instance()) return;
    // Copies: a callback may answer inside a call and change the list.
    const std::vector<Pending> now = pending_;
    for (const Pending& p : now) {
        if (p.player != player) continue;
        if (p.price > 0 && !cashOnItsWay_.count(p.key)) sendCash(p);
        if (Pending* live = find(p.key); live && !live->recordSaved && !recordOnItsWay_.count(p.key)) sendRecord(*live);
    }
}

void PurchaseOutbox::sendCash(const Pending& p) {
    cashOnItsWay_.insert(p.key);
    eng::Ref<PurchaseOutbox> self(this);
    const std::string key = p.key;
    PlayfabManager::Instance()->SubtractUserCurrency(
        p.price, kCashCode,
        [self, key](const eng::Json&) {
            eng::Log::debug("SubtractCurrencySuccess");
            if (!self) return;
            self->cashOnItsWay_.erase(key);
            self->onRefusal_.erase(key);
            if (Pending* q = self->find(key)) q->price = 0;
            self->settled(key);
        },
        [self, key](const plat::BackendError& e) {
            eng::Log::error("SubtractCurrencyFailed error: " + PlayfabManager::ErrorText(e));
            if (!self) return;
            self->cashOnItsWay_.erase(key);
            if (auto it = self->onRefusal_.find(key); it != self->onRefusal_.end()) {
                auto tell = std::move(it->second);
                self->onRefusal_.erase(it);
                if (tell) tell(e);
            }
            if (Passing(e)) return;  // sent again on the next round
            // Refused for good: the local balance stays lowered, the next load reads the real one.
            if (Pending* q = self->find(key)) q->price = 0;
            self->settled(key);
        });
}

void PurchaseOutbox::sendRecord(Pending& p) {
    if (const HouseBaseValueHolder* live = liveRecord(p.key)) {
        seenAlive_.insert(p.key);
        if (live->isSold) {
            // Sold before its first save arrived: the sale removes the key, so it stays unsaved.
            p.recordSaved = true;
            settled(p.key);
            return;
        }
        // The house as it is now, so a late first save never undoes a later one.
        if (std::string now = live->ToStoredText(); now != p.record) {
            p.record = std::move(now);
            p.keptAt = plat::formatUtcMs(plat::systemNowMs());
            store();
        }
    } else if (seenAlive_.count(p.key)) {
        p.recordSaved = true;  // sold and gone in this run
        settled(p.key);
        return;
    }
    recordOnItsWay_.insert(p.key);
    eng::Ref<PurchaseOutbox> self(this);
    const std::string key = p.key;
    std::optional<PlayfabManager::KeyList> remove;
    if (p.dropNote) remove = PlayfabManager::KeyList{PaidPurchase::kKey};
    PlayfabManager::Instance()->UpdateUserData(
        PlayfabManager::DataMap{{p.key, p.record}},
        [self, key](const eng::Json&) {
            eng::Log::debug("UploadToPlayfabSuccess - success");
            if (!self) return;
            self->recordOnItsWay_.erase(key);
            if (Pending* q = self->find(key)) q->recordSaved = true;
            self->settled(key);
        },
        [self, key](const plat::BackendError& e) {
            eng::Log::error("UploadToPlayfabFailed - error " + PlayfabManager::ErrorText(e));
            if (!self) return;
            self->recordOnItsWay_.erase(key);
            if (Passing(e)) return;
            if (Pending* q = self->find(key)) q->recordSaved = true;  // never going to be taken
            self->settled(key);
        },
        std::move(remove));
}

void PurchaseOutbox::settled(const std::string& key) {
    std::erase_if(pending_, [&](const Pending& p) { return p.key == key && p.price == 0 && p.recordSaved; });
    store();
}

void PurchaseOutbox::describe(eng::Describe<PurchaseOutbox>& d) {
    d.method("Send", &PurchaseOutbox::Send);
}

ENG_COMPONENT(PurchaseOutbox);

}  // namespace game
