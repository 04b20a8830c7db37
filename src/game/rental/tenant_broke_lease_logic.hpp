#pragma once
// The notice that a tenant left a house whose emergency was not repaired. Closing it is the
// player's acknowledgement, which settles the abandoned lease.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace eng {
struct Text;
struct Button;
}  // namespace eng

namespace game {

class TenantBrokeLeaseLogic : public eng::Component {
public:
    eng::Ref<eng::Text> text_content, text_moneyCost;
    eng::Ref<eng::Button> button_close;
    std::function<void()> closeCallback;

    TenantBrokeLeaseLogic& Init();
    TenantBrokeLeaseLogic& SetContent(std::string content);
    TenantBrokeLeaseLogic& SetMoneyCost(int32_t moneyCost);
    TenantBrokeLeaseLogic& SetCloseCallback(std::function<void()> cb);

    void OnClick_Close();

    void Awake() override;

    static void describe(eng::Describe<TenantBrokeLeaseLogic>& d);
};

}  // namespace game
