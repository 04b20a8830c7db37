/*
 * Keeps one banner in step with the best offer for a house. SwitchValues stores the offer, slides
 * the banner out and, if no tenant is in, schedules DelayedEnter, which draws the stored values
 * and slides it back. The texts change only in that second step, so the old offer stays readable
 * while it leaves. AcceptOffer passes the click to the card SwitchValues remembered.
 */
#include "game/sales/offer_hud.hpp"

#include "engine/anim/animator.hpp"
#include "engine/format.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/market/game_controller.hpp"
#include "game/rental/player_rent_house_logic.hpp"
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

namespace {

void slide(eng::Object& banner, bool in) {
    auto* anim = banner.GetComponent<eng::Animator>();
    if (!anim) return;
    const GameController* gc = GameController::Instance();
    const bool tall = gc && gc->isiPhoneX;
    anim->SetBool(tall ? "EnterX" : "Enter", in);
    anim->SetBool(tall ? "ExitX" : "Exit", !in);
}

bool listedForRent(const std::string& houseId) {
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    return rentals && rentals->IsThisHouseForRent(houseId);
}

}  // namespace

void OfferHUD::SwitchValues(std::string _houseId, std::string _buyerImageName, int32_t _offerPrice,
                            OfferAttributesLogic* _reference) {
    houseId = std::move(_houseId);
    CloseButton();
    // Cleared first, so a name without a match leaves an empty picture and not the previous
    // buyer's. If two pictures share a name, the later one wins.
    buyerSpriteHolder = {};
    for (const auto& picture : buyersImages)
        if (picture.name == _buyerImageName) buyerSpriteHolder = picture;
    referncedObject = eng::Ref<OfferAttributesLogic>(_reference);
    offerPrice = static_cast<float>(_offerPrice);
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    // rentals needs no check of its own here: listedForRent has already returned false when it is
    // null.
    const bool rented = listedForRent(houseId) && rentals->HasAnyOneRentedThisHouse(houseId);
    // A second offer within the delay replaces the pending entry, and a rented house drops it, so
    // the banner stays out.
    cancel("DelayedEnter");
    if (!rented) after(kEnterDelay, [this] { DelayedEnter(); }, "DelayedEnter");
}

void OfferHUD::DelayedEnter() {
    if (buyerImage) buyerImage->sprite = buyerSpriteHolder;
    if (offerPriceText) offerPriceText->text = listedForRent(houseId) ? RentPriceText(offerPrice) : PriceText(offerPrice);
    slide(object(), true);
}

std::string OfferHUD::PriceText(float price) {
    // 1,250,000 gives 1.25 and takes the millions form; 850,000 gives 0.85 and is written in full.
    const float millions = price / 1000000.0f;
    return millions >= 1 ? eng::formatMillionsM(millions) : eng::formatN0(static_cast<int32_t>(price));
}

std::string OfferHUD::RentPriceText(float price) {
    // The rent is 0.55% of the price, so the millions form starts near a price of 181.8 million:
    // 200,000,000 gives 1.1. Smaller rents take their figure from the rental logic.
    const float rentMillions = price / 1000000.0f * 0.0055f;
    return rentMillions >= 1 ? eng::formatMillionsM(rentMillions)
                             : eng::formatN0(PlayerRentHouseLogic::GetRentMoneyFromBasedValue(static_cast<int32_t>(price)));
}

void OfferHUD::CloseButton() { slide(object(), false); }

void OfferHUD::AcceptOffer() {
    if (auto* card = referncedObject.get()) card->AcceptOfferButton();
}

void OfferHUD::describe(eng::Describe<OfferHUD>& d) {
    d.field("houseId", &OfferHUD::houseId);
    d.field("offerPrice", &OfferHUD::offerPrice);
    d.field("referncedObject", &OfferHUD::referncedObject);
    d.field("buyerSpriteHolder", &OfferHUD::buyerSpriteHolder);
    d.field("buyersImages", &OfferHUD::buyersImages);
    d.field("buyerImage", &OfferHUD::buyerImage);
    d.field("offerPriceText", &OfferHUD::offerPriceText);
    d.method("DelayedEnter", &OfferHUD::DelayedEnter);
    d.method("CloseButton", &OfferHUD::CloseButton);
    d.method("AcceptOffer", &OfferHUD::AcceptOffer);
}

ENG_COMPONENT(OfferHUD);

}  // namespace game
