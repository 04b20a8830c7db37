#pragma once
// Extra deadline time for gems: offered when the deadline ends while work still runs, and
// whenever the player asks for it.
#include <cstdint>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

#include "platform/backend/backend_client.hpp"

namespace eng {
struct Text;
}

namespace game {

class AddTimePopup : public eng::Component {
public:
    int32_t GemsCost = 0;  // worked out again each time the popup shows
    int32_t secondsToAdd = 0;
    // Opened by the deadline end (true) rather than by the player (false).
    bool isOpenHouseOpen = false;

    eng::Ref<eng::Text> priceText;
    eng::Ref<eng::Object> noGemsPopup, successPopup, loading, errorPopup, openHouseScreen;

    void OnEnable() override;

    void Purchase();
    void AddTimeSuccess(const eng::Json& result);
    void AddTimeFailed(const plat::BackendError& error);
    void CloseToOpenHouse();

    static void describe(eng::Describe<AddTimePopup>& d);
};

}  // namespace game
