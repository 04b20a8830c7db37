#pragma once
// The store's own question before it charges the player: what is being bought, and a
// confirm and a cancel button. The purchase completes or fails once it is answered.
#include "engine/component.hpp"
#include "engine/object.hpp"
#include "platform/purchases/purchase_store.hpp"

namespace eng {
struct Text;
}

namespace game {

class PurchaseConfirmation : public eng::Component {
public:
    eng::Ref<eng::Text> itemText;
    eng::Ref<eng::Object> popup;  // shown while asking; this object when unset

    void Ask(const plat::PurchaseStore::Order& order);
    void Confirm();
    void Cancel();

    // "100 gems", "100 gems and 50,000 cash".
    static std::string Describe(const plat::PurchaseStore::Order& order);

    static void describe(eng::Describe<PurchaseConfirmation>& d);

private:
    void answer(bool confirmed);
    eng::Object* shownObject() { return popup ? popup.get() : &object(); }
};

}  // namespace game
