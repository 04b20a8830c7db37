/*
 * Watches one wallet balance and shows a badge with the difference whenever it changes. Start()
 * records the balance, and Update() compares it each frame, restarts the badge's time on a change
 * and fades the badge out near the end.
 */
#include "game/ui/balance_change.hpp"

#include <algorithm>

#include "engine/format.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/world.hpp"
#include "game/profile/player_data_warehouse.hpp"

namespace game {

std::optional<int32_t> BalanceChange::balance() const {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    if (!wallet) return std::nullopt;
    return currency == CurrencyType::gems ? wallet->gems : wallet->cash;
}

void BalanceChange::Start() {
    last_ = balance();
    eng::SetActiveSelf(badge.get(), false);
}

void BalanceChange::setAlpha(float a) {
    if (auto* g = badge ? badge->GetComponent<eng::CanvasGroup>() : nullptr) g->alpha = a;
}

void BalanceChange::Update() {
    const double now = world().clock().time;
    if (auto b = balance(); b && b != last_) {
        // Before the wallet is first known there is nothing to compare with.
        if (last_) {
            // Widened before subtracting, since the difference of two int32_t values may not fit
            // in one.
            const int64_t delta = int64_t(*b) - *last_;
            if (changeText) {
                changeText->text = (delta > 0 ? "+" : "-") + eng::formatN0(delta > 0 ? delta : -delta);
                changeText->color = delta > 0 ? riseColor : fallColor;
            }
            eng::SetActiveSelf(badge.get(), true);
            // A change while the badge is still up replaces its text and gives it the full time
            // again.
            shownAt_ = now;
        }
        last_ = b;
    }
    // A negative shownAt_ means that no badge is up.
    if (shownAt_ < 0) return;
    const double left = showSeconds - (now - shownAt_);
    if (left <= 0) {
        eng::SetActiveSelf(badge.get(), false);
        shownAt_ = -1;
        return;
    }
    // With the default times, alpha stays at 1 for 1.2 seconds; at 1.4 seconds 0.2 are left, which
    // gives 0.5.
    setAlpha(static_cast<float>(std::clamp(left / fadeSeconds, 0.0, 1.0)));
}

void BalanceChange::describe(eng::Describe<BalanceChange>& d) {
    d.field("currency", &BalanceChange::currency);
    d.field("badge", &BalanceChange::badge);
    d.field("changeText", &BalanceChange::changeText);
    d.field("riseColor", &BalanceChange::riseColor);
    d.field("fallColor", &BalanceChange::fallColor);
    d.field("showSeconds", &BalanceChange::showSeconds);
    d.field("fadeSeconds", &BalanceChange::fadeSeconds);
}

ENG_COMPONENT(BalanceChange);

}  // namespace game
