#include "game/renovation/custom_gem_reduction_logic.hpp"

#include <fmt/format.h>

#include "engine/log.hpp"
#include "engine/time.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"
#include "game/market/game_controller.hpp"
#include "game/ui/closing_script.hpp"

namespace game {

CustomGemReductionLogic& CustomGemReductionLogic::SetTitle(std::string title) {
    if (auto* t = text_title.get()) t->text = std::move(title);
    return *this;
}

CustomGemReductionLogic& CustomGemReductionLogic::SetContent(std::string content) {
    if (auto* t = text_content.get()) t->text = std::move(content);
    return *this;
}

CustomGemReductionLogic& CustomGemReductionLogic::SetGemCost(int32_t gemCost) {
    GemCost = gemCost;
    if (auto* t = text_evictCost.get()) t->text = std::to_string(gemCost);
    // The gem icon sits beside the price, so the row must fit the new width now.
    if (auto* r = updateRect.get()) eng::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
    return *this;
}

CustomGemReductionLogic& CustomGemReductionLogic::SetAcceptCallback(std::function<void()> _callback) {
    callback = std::move(_callback);
    return *this;
}

CustomGemReductionLogic& CustomGemReductionLogic::SetTimer(float _timer) {
    eng::Log::error("Set timer " + fmt::format("{}", _timer));
    timer = _timer;
    return *this;
}

void CustomGemReductionLogic::Awake() {
    if (auto* b = button_confirm.get()) b->onClick.AddListener([this] { OnClick_Confirm(); });
}

void CustomGemReductionLogic::Update() {
    if (timer <= 0) return;
    // Real time: a speed-up offer lasts as long for a player whatever the game's time scale.
    timer -= eng::Time::unscaledDeltaTime();
    // Hidden at once: a closing clip and its timer run on game time, which may stand still.
    if (timer <= 0) object().SetActive(false);
}

void CustomGemReductionLogic::OnClick_Confirm() {
    if (auto* gc = GameController::Instance()) gc->CustomPurchaseGem(GemCost, [this] { OnAcceptPurchase(); });
}

void CustomGemReductionLogic::OnAcceptPurchase() {
    if (callback) callback();
    close();
}

void CustomGemReductionLogic::close() { FadeOutPopup(*this, &object()); }

void CustomGemReductionLogic::describe(eng::Describe<CustomGemReductionLogic>& d) {
    using C = CustomGemReductionLogic;
    d.field("GemCost", &C::GemCost);
    d.field("timer", &C::timer);
    d.field("text_title", &C::text_title);
    d.field("text_content", &C::text_content);
    d.field("text_evictCost", &C::text_evictCost);
    d.field("updateRect", &C::updateRect);
    d.field("button_confirm", &C::button_confirm);
    d.method("OnClick_Confirm", &C::OnClick_Confirm);
    d.method("OnAcceptPurchase", &C::OnAcceptPurchase);
}

ENG_COMPONENT(CustomGemReductionLogic);

}  // namespace game
