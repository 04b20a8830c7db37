/*
 * Makes up buyers' offers for the current house and shows them on a fixed set of cards.
 * GenerateOffers runs once per buyer: it draws a picture, a price and some requests, then gives
 * them both to the active house panel and to the next card. SendOfferValues carries the cards back
 * to the panel, and UpdateOffersValues fills the cards from stored lists and then has the banner
 * pick the best one. A new round needs ResetBuyerImages and ResetOfferIndex first, since both the
 * picture pool and the card index move on with each offer.
 */
#include "game/sales/open_house_logic.hpp"

#include <cmath>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/sales/offer_attributes_logic.hpp"
#include "game/sales/offer_hud.hpp"

namespace game {

namespace {
eng::Ref<OpenHouseLogic> instance;

struct RequestText {
    BuyerRequest request;
    const char* upgrade;
    const char* fix;
};
// GetStatus finds a row by spec number minus one, so spec 1 is paint and spec 6 is curb. The order
// must match the values array there, or a text would be judged by another spec's condition.
constexpr RequestText kRequests[6] = {
    {BuyerRequest::fixPaint, "- Paint Upgrade", "- Paint Fix"},
    {BuyerRequest::fixFlooring, "- Floor Upgrade", "- Floor Fix"},
    {BuyerRequest::fixBathroom, "- Bathroom Upgrade", "- Bathroom Fix"},
    {BuyerRequest::fixKitchen, "- Kitchen Upgrade", "- Kitchen Fix"},
    {BuyerRequest::fixRoof, "- Roof Upgrade", "- Roof Fix"},
    {BuyerRequest::fixCurb, "- Curb Appeal Upgrade", "- Curb Appeal Fix"},
};
}  // namespace

OpenHouseLogic* OpenHouseLogic::Instance() { return instance.get(); }

// The instance is set here and not on waking, so Instance() gives null until Init has been called.
void OpenHouseLogic::Init() { instance = this; }

// GenerateOffers takes each picture it uses out of the clone, which keeps buyers in one round
// distinct. Once the clone is empty, further offers get an empty picture and name until this
// refills it.
void OpenHouseLogic::ResetBuyerImages() { BuyersImagesClone = BuyersImages; }

// One below the first card, because GenerateOffers increments before it uses the index.
void OpenHouseLogic::ResetOfferIndex() { offerObjectIndex = -1; }

void OpenHouseLogic::GenerateOffers(std::string houseId, int32_t _houseValue, int32_t _houseIndex,
                                    HouseObjectiveEnum houseObjective) {
    std::vector<std::string> slots(4);
    ++offerObjectIndex;
    // Each buyer needs a map of their own. GetStatus writes into this member, so keeping the old
    // map would add the new requests to the previous buyer's.
    BuyerFixesUpgradesDic = SharedRequestMap();
    currentHouseIndex = _houseIndex;
    std::vector<int32_t> candidates = {1, 2, 3, 4, 5, 6};

    eng::Picture picture;
    if (!BuyersImagesClone.empty()) {
        int pick = eng::Random::Range(0, static_cast<int>(BuyersImagesClone.size()));
        picture = BuyersImagesClone[pick];
        BuyersImagesClone.erase(BuyersImagesClone.begin() + pick);
    }
    // The offer lies 1% to 5% under the house value: 200,000 with r at 0.03 gives 194,000. The
    // cast drops any fraction.
    float r = eng::Random::Range(0.01f, 0.05f);
    // The upper bound is exclusive, as the index draws here rely on, so a buyer has two to four
    // requests. Four is also the number of slots; unused ones stay empty strings.
    int n = eng::Random::Range(2, 5);
    for (int i = 0; i < n; ++i) {
        int pick = eng::Random::Range(0, static_cast<int>(candidates.size()));
        slots[i] = GetStatus(candidates[pick]);
        // Taking the drawn spec out of the candidates keeps a buyer from asking for the same thing
        // twice.
        candidates.erase(candidates.begin() + pick);
    }
    float v = static_cast<float>(_houseValue);
    int32_t price = static_cast<int32_t>(v - r * v);

    // The panel gets the offer even when there are more offers than cards; only the display below
    // depends on a free card.
    if (auto* panel = CurrentActiveHouses::Instance())
        panel->AddOffersValues(picture, price, BuyerFixesUpgradesDic, slots, picture.name);
    if (offerObjectIndex < static_cast<int32_t>(OffersObjects.size()))
        if (auto* card = OffersObjects[offerObjectIndex].get())
            card->FillOfferValues(houseId, picture, price, BuyerFixesUpgradesDic, _houseIndex, picture.name, slots[0],
                                  slots[1], slots[2], slots[3]);
}

// Does more than return a text: it also marks the request as open in the current buyer's map. A
// number outside 1 to 6 gives an empty text and leaves the map alone.
std::string OpenHouseLogic::GetStatus(int32_t _specs) {
    if (_specs < 1 || _specs > 6) return "";
    const RequestText& t = kRequests[_specs - 1];
    BuyerFixesUpgradesDic->erase(t.request);
    (*BuyerFixesUpgradesDic)[t.request] = true;
    float value = 0;
    if (auto* panel = CurrentActiveHouses::Instance()) {
        const float values[6] = {panel->paint, panel->flooring, panel->bathroom,
                                 panel->kitchen, panel->roof, panel->curb};
        value = values[_specs - 1];
    }
    auto* tuning = InGameValuesHolder::Instance();
    float damageMax = tuning ? tuning->houseSpecsDamageMax : 0;
    // Only a value strictly above the damage limit reads as an upgrade; one equal to it is still a
    // fix. With neither panel nor tuning present, 0 is compared with 0 and the text is a fix.
    return value > damageMax ? t.upgrade : t.fix;
}

void OpenHouseLogic::UpdateOffersValues(std::string houseId, PictureList _BuyerImages, PriceList _OfferPrices,
                                        RequestMapList _BuyerRequests, RequestTextList _BuyerRequestsTexts,
                                        int32_t _houseIndex, NameList _buyerImageNames) {
    currentHouseIndex = _houseIndex;
    for (size_t i = 0; i < OffersObjects.size(); ++i) {
        // Price and requests are essential, so filling ends where either list does, and the cards
        // after that keep what they had. Missing pictures, names or texts are replaced by empty
        // ones instead.
        if (i >= _OfferPrices->size() || i >= _BuyerRequests->size()) break;
        auto* card = OffersObjects[i].get();
        if (!card) continue;
        eng::Picture picture = i < _BuyerImages->size() ? (*_BuyerImages)[i] : eng::Picture();
        std::string name = i < _buyerImageNames->size() ? (*_buyerImageNames)[i] : std::string();
        std::vector<std::string> texts = i < _BuyerRequestsTexts->size() ? (*_BuyerRequestsTexts)[i]
                                                                         : std::vector<std::string>();
        // Stored texts may be fewer than four, and the call below reads all four positions.
        texts.resize(4);
        card->FillOfferValues(houseId, picture, (*_OfferPrices)[i], (*_BuyerRequests)[i], currentHouseIndex, name,
                              texts[0], texts[1], texts[2], texts[3]);
        eng::Log::debug(std::to_string((*_OfferPrices)[i]));
    }
    // Repeated updates within the delay end in one banner change, made from the cards as they
    // stand when it fires.
    cancel("UpdateOfferHUD");
    after(kBannerDelay, [this] { UpdateOfferHUD(); }, "UpdateOfferHUD");
    eng::Log::debug("OpenHousePlayfabUpdate");
    if (auto* panel = CurrentActiveHouses::Instance())
        if (auto* record = panel->currentHouseBaseValueHolderScript.get()) record->UploadToPlayfab(true);
}

void OpenHouseLogic::SendOfferValues() {
    PictureList images;
    NameList names;
    PriceList prices;
    RequestMapList requests;
    RequestTextList texts;
    for (auto& ref : OffersObjects) {
        auto* card = ref.get();
        // A missing card is skipped in all five lists at once, so an index still means the same
        // offer in each. It also means an index here can differ from the card's own position.
        if (!card) continue;
        images->push_back(card->buyerPicture);
        names->push_back(card->buyerImageName);
        prices->push_back(card->offerPrice());
        requests->push_back(card->BuyerFixesUpgradesDic);
        texts->push_back(std::vector<std::string>(card->requestTexts.begin(), card->requestTexts.end()));
    }
    if (auto* panel = CurrentActiveHouses::Instance()) panel->UpdateOffersValues(images, prices, requests, texts, names);
}

void OpenHouseLogic::UpdateOfferHUD() {
    OfferAttributesLogic* best = nullptr;
    for (auto& ref : OffersObjects)
        if (auto* card = ref.get(); card && (!best || card->offerPrice() > best->offerPrice())) best = card;
    OfferHUD* banner = OfferHUD::Instance();
    const CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!best || !banner || !panel) return;
    banner->SwitchValues(panel->houseID, best->buyerImageName, best->offerPrice(), best);
}

void OpenHouseLogic::ClearOffers(bool forceClose) {
    // Cleared before anything is hidden: while it is false, OnEnable switches the screen off
    // again, until ShowOffers sets it.
    isOfferShowed = false;
    for (auto& ref : OffersObjects)
        if (auto* card = ref.get()) eng::SetActiveSelf(&card->object(), false);
    OfferHUD* banner = OfferHUD::Instance();
    if (forceClose) {
        if (banner) eng::SetActiveSelf(&banner->object(), false);
        eng::SetActiveSelf(&object(), false);
    } else if (banner) {
        // Without forceClose the banner slides out and stays active, and this screen is not
        // switched off here.
        banner->CloseButton();
    }
}

void OpenHouseLogic::ShowOffers() {
    isOfferShowed = true;
    for (auto& ref : OffersObjects)
        if (auto* card = ref.get()) eng::SetActiveSelf(&card->object(), true);
    if (auto* banner = OfferHUD::Instance()) eng::SetActiveSelf(&banner->object(), true);
}

void OpenHouseLogic::FixUpgradeRequestReset() {
    static constexpr const char* kNames[6] = {"fixPaint", "fixFlooring", "fixBathroom",
                                              "fixKitchen", "fixRoof", "fixCurb"};
    for (const auto& [request, open] : *BuyerFixesUpgradesDic) {
        auto i = static_cast<size_t>(request);
        eng::Log::debug(std::string("HELLLLE ") + (i < 6 ? kNames[i] : "?") + " " + (open ? "True" : "False"));
    }
    // Empties the map in place rather than replacing it, so a holder of the same map sees its
    // requests go too.
    BuyerFixesUpgradesDic->clear();
}

void OpenHouseLogic::OnEnable() {
    if (!isOfferShowed) {
        object().SetActive(false);
        return;
    }
    if (auto* gc = GameController::Instance()) gc->rainTimerPause = true;
    for (auto* r : world().FindObjectsOfType<HouseBaseValueHolder>(true)) {
        r->pauseTimer = true;
        r->bathroomPause = r->kitchenPause = r->flooringPause = r->WorkshopExteriorPause = true;
    }
}

void OpenHouseLogic::OnDisable() {
    GameController* gc = GameController::Instance();
    if (gc) gc->rainTimerPause = false;
    // A delay still running keeps holding its own work.
    for (auto* r : world().FindObjectsOfType<HouseBaseValueHolder>(true)) {
        r->pauseTimer = false;
        // Rain holds back only the exterior work, while each room has its own delay flag. Without
        // a controller all four are released.
        r->WorkshopExteriorPause = gc && gc->isRaining;
        r->bathroomPause = gc && gc->isBathroomDelay;
        r->kitchenPause = gc && gc->isKitchenDelay;
        r->flooringPause = gc && gc->isFlooringDelay;
    }
}

void OpenHouseLogic::describe(eng::Describe<OpenHouseLogic>& d) {
    d.field("BuyersImages", &OpenHouseLogic::BuyersImages);
    d.field("OffersObjects", &OpenHouseLogic::OffersObjects);
    d.field("offerObjectIndex", &OpenHouseLogic::offerObjectIndex);
    d.field("closeButton", &OpenHouseLogic::closeButton);
    d.field("currentHouseIndex", &OpenHouseLogic::currentHouseIndex);
    d.field("isOfferShowed", &OpenHouseLogic::isOfferShowed);
    d.field("OfferTemplate", &OpenHouseLogic::OfferTemplate);
    d.field("OfferParent", &OpenHouseLogic::OfferParent);
    d.method("Init", &OpenHouseLogic::Init);
    d.method("ResetBuyerImages", &OpenHouseLogic::ResetBuyerImages);
    d.method("ResetOfferIndex", &OpenHouseLogic::ResetOfferIndex);
    d.method("SendOfferValues", &OpenHouseLogic::SendOfferValues);
    d.method("UpdateOfferHUD", &OpenHouseLogic::UpdateOfferHUD);
    d.method("ClearOffers", &OpenHouseLogic::ClearOffers);
    d.method("ShowOffers", &OpenHouseLogic::ShowOffers);
    d.method("FixUpgradeRequestReset", &OpenHouseLogic::FixUpgradeRequestReset);
}

ENG_COMPONENT(OpenHouseLogic);

}  // namespace game
