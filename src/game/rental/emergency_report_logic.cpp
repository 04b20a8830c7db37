/*
 * Fills and runs the popup that asks cash for an emergency repair. The setters return the popup
 * itself, so a caller can chain them, starting with Init, which would otherwise wipe the id, cost
 * and callback already set. Confirming sends the stored cost to GameController, and onPaid runs
 * the caller's callback and fades the popup out.
 */
#include "game/rental/emergency_report_logic.hpp"

#include "engine/format.hpp"
#include "engine/time.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"
#include "game/market/game_controller.hpp"
#include "game/ui/closing_script.hpp"
#include "game/ui/fixed_text.hpp"

namespace game {

// Picture, text and timer are not reset here; they keep their earlier values until their own
// setters run.
EmergencyReportLogic& EmergencyReportLogic::Init() {
    callback = nullptr;
    Id.clear();
    Money = 0;
    return *this;
}

EmergencyReportLogic& EmergencyReportLogic::SetId(std::string id) {
    Id = std::move(id);
    return *this;
}

EmergencyReportLogic& EmergencyReportLogic::SetImage(eng::Picture image) {
    if (auto* img = img_emergency.get()) img->sprite = std::move(image);
    return *this;
}

EmergencyReportLogic& EmergencyReportLogic::SetMoney(int32_t moneyLoss) {
    // This stored number is what OnClick_Confirm charges; the label is only its formatted copy.
    Money = moneyLoss;
    if (auto* t = text_moneyCost.get()) t->text(eng::formatN0(moneyLoss));
    // The cash icon sits beside the cost, so the row must fit the new width now.
    if (auto* r = updateRect.get()) eng::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
    return *this;
}

EmergencyReportLogic& EmergencyReportLogic::SetContent(std::string content) {
    if (auto* t = text_content.get()) t->text = std::move(content);
    return *this;
}

EmergencyReportLogic& EmergencyReportLogic::SetCallback(std::function<void()> cb) {
    callback = std::move(cb);
    return *this;
}

EmergencyReportLogic& EmergencyReportLogic::SetTimer(float t) {
    timer = t;
    return *this;
}

void EmergencyReportLogic::Awake() {
    if (auto* b = button_confirm.get()) b->onClick.AddListener([this] { OnClick_Confirm(); });
}

void EmergencyReportLogic::Update() {
    // Keeps a popup without a limit open, as 0 or less would otherwise count as expired.
    if (timer <= 0) return;
    // Real time, as the deadline it mirrors runs on the rental clock.
    timer -= eng::Time::unscaledDeltaTime();
    // With 0.01 seconds left and a frame of 0.02 the timer drops to -0.01 and the popup hides,
    // without running the callback.
    if (timer <= 0) object().SetActive(false);
}

void EmergencyReportLogic::OnClick_Confirm() {
    if (auto* gc = GameController::Instance()) gc->CustomPurchaseMoney(Money, [this] { onPaid(); });
}

void EmergencyReportLogic::onPaid() {
    // Called through a copy, so the callback may call Init or SetCallback on this popup without
    // destroying the function that is running.
    if (std::function<void()> cb = callback) cb();
    FadeOutPopup(*this, &object());
}

void EmergencyReportLogic::describe(eng::Describe<EmergencyReportLogic>& d) {
    using E = EmergencyReportLogic;
    d.field("img_emergency", &E::img_emergency);
    d.field("text_content", &E::text_content);
    d.field("text_moneyCost", &E::text_moneyCost);
    d.field("updateRect", &E::updateRect);
    d.field("button_confirm", &E::button_confirm);
    d.field("Id", &E::Id);
    d.field("Money", &E::Money);
    d.field("timer", &E::timer);
    d.method("OnClick_Confirm", &E::OnClick_Confirm);
}

ENG_COMPONENT(EmergencyReportLogic);

}  // namespace game
