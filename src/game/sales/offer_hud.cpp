#include "game/sales/offer_hud.hpp"

#include "engine/anim/animator.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/market/game_controller.hpp"
#include "game/sales/offer_attributes_logic.hpp"

namespace game {
namespace {
eng::Ref<OfferHUD> instance;
}  // namespace

OfferHUD* OfferHUD::Instance() { return instance.get(); }

void OfferHUD::Awake() { instance = eng::Ref<OfferHUD>(this); }

void OfferHUD::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void OfferHUD::CloseButton() {
    auto* anim = object().GetComponent<eng::Animator>();
    if (!anim) return;
    const GameController* gc = GameController::Instance();
    const bool tall = gc && gc->isiPhoneX;
    anim->SetBool(tall ? "ExitX" : "Exit", true);
    anim->SetBool(tall ? "EnterX" : "Enter", false);
}

void OfferHUD::describe(eng::Describe<OfferHUD>& d) {
    d.field("houseId", &OfferHUD::houseId);
    d.field("offerPrice", &OfferHUD::offerPrice);
    d.field("referncedObject", &OfferHUD::referncedObject);
    d.field("buyerSpriteHolder", &OfferHUD::buyerSpriteHolder);
    d.field("buyersImages", &OfferHUD::buyersImages);
    d.field("buyerImage", &OfferHUD::buyerImage);
    d.field("offerPriceText", &OfferHUD::offerPriceText);
    d.method("CloseButton", &OfferHUD::CloseButton);
}

ENG_COMPONENT(OfferHUD);

}  // namespace game
