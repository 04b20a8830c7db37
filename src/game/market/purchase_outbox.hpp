#pragma once
// The purchases the backend has not taken in full yet. A purchase is two calls, the
// subtraction of its price and the first save of the house's record; both are kept in the
// settings store from the choice of purpose until the backend acknowledges each, and a call
// that failed for a passing reason is sent again, in this run or the next. So a quit, a kill
// or an unavailable service never leaves the cash spent without the house, or the reverse.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/describe.hpp"
#include "game/common/kept_list.hpp"
#include "game/common/single_instance.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {

class HouseBaseValueHolder;

class PurchaseOutbox : public eng::Component, public SingleInstance<PurchaseOutbox> {
public:
    static constexpr const char* kPrefsKey = "pendingpurchases";
    static constexpr double kRetrySeconds = 5;

    struct Pending {
        std::string player;  // the account that bought it; sent only while it is signed in
        std::string key;     // the record's player data key
        std::string record;  // the record as last kept
        std::string keptAt;  // when it was kept, in the backend's time form
        int32_t price = 0;   // cash still to subtract; 0 once taken, or paid by an older version
        bool dropNote = false;  // the save also removes an older version's note of the purchase
        bool recordSaved = false;
        bool operator==(const Pending&) const = default;

        static void describe(eng::Describe<Pending>& d) {
            d.field("player", &Pending::player);
            d.field("key", &Pending::key);
            d.field("record", &Pending::record);
            d.field("keptAt", &Pending::keptAt);
            d.field("price", &Pending::price);
            d.field("dropNote", &Pending::dropNote);
            d.field("recordSaved", &Pending::recordSaved);
        }
    };

    // The outbox of this world, made when first needed.
    static PurchaseOutbox& Get(eng::World& world);

    // A passing failure: the same call may well succeed later.
    static bool Passing(const plat::BackendError& e);

    // Spends `price` and saves `record` as one purchase, now and until both are acknowledged.
    // `onFirstRefusal` hears the first failed subtraction, for the player still on screen.
    void Keep(const HouseBaseValueHolder& record, int32_t price, bool dropNote,
              std::function<void(const plat::BackendError&)> onFirstRefusal = nullptr);
    // The kept records of the signed-in player that the stored player data (`data`, by key)
    // lacks: a house whose save is still owed is restored with the others.
    std::vector<Pending> Unsaved(const eng::Json* data);
    // Sends every part of every purchase not acknowledged and not on its way.
    void Send();

    const std::vector<Pending>& pending() const { return pending_; }

    void Awake() override;
    void Start() override;

    static void describe(eng::Describe<PurchaseOutbox>& d);

private:
    using Stored = KeptList<Pending, "purchases">;
    void sendCash(const Pending& p);
    void sendRecord(Pending& p);
    Pending* find(const std::string& key);
    // The record of this house in this world, or null.
    const HouseBaseValueHolder* liveRecord(const std::string& key) const;
    void settled(const std::string& key);
    void load();
    void store() const;

    std::vector<Pending> pending_;
    std::set<std::string> cashOnItsWay_, recordOnItsWay_;
    std::set<std::string> seenAlive_;  // records met in this world: gone now means sold
    std::set<std::string> handedOut_;  // records given to the restore
    std::map<std::string, std::function<void(const plat::BackendError&)>> onRefusal_;
};

}  // namespace game
