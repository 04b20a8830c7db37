#pragma once
// The currencies of completed store purchases that the backend has not credited yet. Each is
// kept in the settings store from the moment the purchase completes until the backend takes
// its receipt, and one whose credit failed for a passing reason is sent again while the game
// runs and at the next start: a paid purchase is never lost. The receipt makes a repeat
// harmless, since the backend credits each of its currencies only once.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/describe.hpp"
#include "game/common/kept_list.hpp"
#include "game/common/single_instance.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {

class PurchaseCredits : public eng::Component, public SingleInstance<PurchaseCredits> {
public:
    static constexpr const char* kPrefsKey = "pendingcredits";
    static constexpr double kRetrySeconds = 30;

    struct Pending {
        std::string player;   // the account the purchase was made for
        std::string receipt;  // as the store signed it
        std::string signature;
        std::string currency;  // "GM" or "CH"
        bool operator==(const Pending&) const = default;

        static void describe(eng::Describe<Pending>& d) {
            d.field("player", &Pending::player);
            d.field("receipt", &Pending::receipt);
            d.field("signature", &Pending::signature);
            d.field("currency", &Pending::currency);
        }
    };
    using OnCredited = std::function<void(const eng::Json& reply)>;
    using OnFailed = std::function<void(const plat::BackendError&)>;

    // The credits of this world, made when first needed.
    static PurchaseCredits& Get(eng::World& world);

    // Keeps the credit of one currency of a receipt until the backend has taken it.
    void Keep(const Pending& credit);
    // Sends that kept credit now; the callbacks hear this attempt only.
    void Credit(const std::string& receipt, const std::string& currency, OnCredited onCredited, OnFailed onFailed);
    // Sends every kept credit of the signed-in player that is not on its way.
    void Send();

    const std::vector<Pending>& pending() const { return pending_; }

    void Awake() override;
    void Start() override;

    static void describe(eng::Describe<PurchaseCredits>& d);

private:
    using Stored = KeptList<Pending, "credits">;
    void send(const Pending& p, OnCredited onCredited, OnFailed onFailed);
    void drop(const std::string& receipt, const std::string& currency);
    void load();
    void store() const;

    std::vector<Pending> pending_;
    std::set<std::pair<std::string, std::string>> onItsWay_;
};

}  // namespace game
