#pragma once
#include <cstdint>
#include <optional>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ui/text.hpp"
#include "game/common/enums.hpp"

namespace game {

// Beside a balance of the top bar: how much it just changed by ("+1,200", "-54,080"),
// shown for a moment and faded out, so spending and earning are seen on every screen.
struct BalanceChange : eng::Component {
    CurrencyType currency = CurrencyType::cash;
    eng::Ref<eng::Object> badge;  // shown while the change is; its canvas group fades it
    eng::Ref<eng::Text> changeText;
    eng::Color riseColor{0.36f, 0.86f, 0.42f, 1};
    eng::Color fallColor{1.f, 0.45f, 0.4f, 1};
    float showSeconds = 1.6f;
    float fadeSeconds = 0.4f;  // the last part of the time shown

    void Start() override;
    void Update() override;

    static void describe(eng::Describe<BalanceChange>& d);

private:
    std::optional<int32_t> balance() const;
    void setAlpha(float a);
    std::optional<int32_t> last_;
    double shownAt_ = -1;
};

}  // namespace game
