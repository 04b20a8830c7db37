/*
 * Fills the popup's texts through chainable setters and reports its closing to a single receiver.
 * Init belongs first in the chain, because it drops the receiver of an earlier showing and would
 * also drop one set just before it. Awake ties the close button to OnClick_Close, which uses up
 * the receiver and then fades the popup out.
 */
#include "game/rental/tenant_broke_lease_logic.hpp"

#include <fmt/format.h>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/closing_script.hpp"

namespace game {

TenantBrokeLeaseLogic& TenantBrokeLeaseLogic::Init() {
    closeCallback = nullptr;
    return *this;
}

TenantBrokeLeaseLogic& TenantBrokeLeaseLogic::SetContent(std::string content) {
    if (auto* t = text_content.get()) t->text = std::move(content);
    return *this;
}

TenantBrokeLeaseLogic& TenantBrokeLeaseLogic::SetMoneyCost(int32_t moneyCost) {
    if (auto* t = text_moneyCost.get()) t->text = fmt::format("-{0}", moneyCost);
    return *this;
}

TenantBrokeLeaseLogic& TenantBrokeLeaseLogic::SetCloseCallback(std::function<void()> cb) {
    closeCallback = std::move(cb);
    return *this;
}

void TenantBrokeLeaseLogic::Awake() {
    if (auto* b = button_close.get()) b->onClick.AddListener([this] { OnClick_Close(); });
}

void TenantBrokeLeaseLogic::OnClick_Close() {
    // Taken first, so a second tap while the popup fades out settles nothing twice.
    std::function<void()> cb = std::move(closeCallback);
    closeCallback = nullptr;
    if (cb) cb();
    // Runs with or without a receiver, so the notice can be closed in either case.
    FadeOutPopup(*this, &object());
}

void TenantBrokeLeaseLogic::describe(eng::Describe<TenantBrokeLeaseLogic>& d) {
    using T = TenantBrokeLeaseLogic;
    d.field("text_content", &T::text_content);
    d.field("text_moneyCost", &T::text_moneyCost);
    d.field("button_close", &T::button_close);
    d.method("OnClick_Close", &T::OnClick_Close);
}

ENG_COMPONENT(TenantBrokeLeaseLogic);

}  // namespace game
