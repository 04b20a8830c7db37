/*
 * Carries a listing entry from display to purchase. FillHouseAttributes and ResumePaidPurchase
 * both end in show, which sets the labels and the values later steps read back. BuyHouseButton
 * checks the cash, HouseBoughtSuccess opens the purpose screen, and the choice made there runs
 * FinilizePurchase, which checks the cash again, fills a house record and gives it to the outbox.
 * The resumed flag marks an entry already paid for: it skips both checks and costs nothing. Labels
 * and style objects double as storage, so what they show is what gets passed on.
 */
#include "game/market/house_attributes_logic.hpp"

#include <algorithm>

#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/common/currency.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/game_controller.hpp"
#include "game/market/house_details_attributes_logic.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/purchase_outbox.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/house_objective_logic.hpp"
#include "game/services/bundles_manager.hpp"
#include "game/ui/closing_script.hpp"
#include "game/ui/sounds_controller.hpp"

namespace game {
namespace {

// A label that is not set is skipped, so an entry may lack some of them.
void setText(const eng::Ref<eng::Text>& label, std::string value) {
    if (label) label->text = std::move(value);
}

// Reads a value back from the label that shows it; a missing label gives an empty string.
std::string textOf(const eng::Ref<eng::Text>& label) { return label ? label->text : std::string(); }

// Looks at the object's own switch only, not its parents', so the answer holds even while the
// screen around it is hidden.
bool shown(const eng::Ref<eng::Object>& o) { return o && o->activeSelf(); }

// A screen closes the way it was made to: popups play their way out, others just hide.
void closeScreen(const eng::Ref<eng::Object>& screen) {
    // A screen already hidden is left alone. Buying can close the listing twice, in
    // HouseBoughtSuccess and again in FinilizePurchase, and the second call must not play the
    // closing again.
    if (!screen || !screen->activeSelf()) return;
    if (auto* closer = screen->GetComponent<ClosingScript>()) closer->ClosePopup();
    else screen->SetActive(false);
}

}  // namespace

void HouseAttributesLogic::Start() { details(); }

// Finds the details component on first need and keeps it. The result is null when neither the
// component nor its screen is set, so callers must check.
HouseDetailsAttributesLogic* HouseAttributesLogic::details() {
    if (!houseDetailsAttributesScript && houseDetailsScreen)
        houseDetailsAttributesScript =
            eng::Ref<HouseDetailsAttributesLogic>(houseDetailsScreen->GetComponentInChildren<HouseDetailsAttributesLogic>(true));
    return houseDetailsAttributesScript.get();
}

void HouseAttributesLogic::FillHouseAttributes(eng::Picture _houseImage, int32_t _housePrice, std::string _houseID,
                                               bool _isOneStory, std::string _bedroomsCount,
                                               std::string _bathroomsCount, std::string _houseSpace,
                                               std::string _houseAddress, houseValueStatus _valueStatus,
                                               float _paintValue, float _flooringValue, float _bathroomValue,
                                               float _kitchenValue, float _roofValue, float _curbValue,
                                               float _partMultiplier, int32_t _space) {
    PaidPurchase house;
    house.houseID = std::move(_houseID);
    house.price = _housePrice;
    house.hvs = _valueStatus;
    house.partMultiplier = _partMultiplier;
    house.space = _space;
    house.paintValue = _paintValue;
    house.flooringValue = _flooringValue;
    house.bathroomValue = _bathroomValue;
    house.kitchenValue = _kitchenValue;
    house.roofValue = _roofValue;
    house.curbValue = _curbValue;
    house.isOneStory = _isOneStory;
    // Units are added here and nowhere else: 3 becomes 3bd, 2 becomes 2ba and 1500 becomes 1500
    // sqft. From here on the strings travel finished, so a resumed purchase goes straight to show
    // without gaining a second suffix.
    house.bedrooms = _bedroomsCount + "bd";
    house.bathrooms = _bathroomsCount + "ba";
    house.houseSpace = _houseSpace + " sqft";
    house.houseAddress = std::move(_houseAddress);
    show(std::move(_houseImage), house);
}

// The one place where an entry takes on a house, whether new or resumed. A value added to the
// purchase note has to be copied here too, or later steps will read the old one.
void HouseAttributesLogic::show(eng::Picture picture, const PaidPurchase& house) {
    if (houseImage) houseImage->sprite = std::move(picture);
    price = house.price;
    houseID = house.houseID;
    space = house.space;
    setText(housePrice, eng::formatN0(price));

    eng::SetActiveSelf(houseStyleOneStory.get(), house.isOneStory);
    // Derived from the object just set above, so the order of these two lines matters.
    eng::SetActiveSelf(houseStyleTwoStories.get(), !shown(houseStyleOneStory));

    setText(bedroomsCount, house.bedrooms);
    setText(BathroomsCount, house.bathrooms);
    setText(houseSpace, house.houseSpace);
    setText(houseAddress, house.houseAddress);

    hvs = house.hvs;
    // At most one banner shows, and a normal house shows neither.
    eng::SetActiveSelf(foreclosureBanner.get(), hvs == houseValueStatus::foreClosure);
    eng::SetActiveSelf(shortsaleBanner.get(), hvs == houseValueStatus::shortSale);

    // These values have no label on the entry; they are held for the details screen and for
    // FillValues when the house is bought.
    partMultiplier = house.partMultiplier;
    paintValue = house.paintValue;
    flooringValue = house.flooringValue;
    bathroomValue = house.bathroomValue;
    kitchenValue = house.kitchenValue;
    roofValue = house.roofValue;
    curbValue = house.curbValue;
}

void HouseAttributesLogic::HouseDetailsButton() {
    HouseDetailsAttributesLogic* d = details();
    if (!d) return;
    // Clears what the screen held for the house viewed before, so it must come ahead of the
    // copying below.
    d->ResetValues();
    if (d->D_houseImage) d->D_houseImage->sprite = houseImage ? houseImage->sprite : eng::Picture();
    // The details take the texts as the entry shows them, price format and units included, so the
    // two screens agree.
    setText(d->D_housePrice, textOf(housePrice));
    eng::SetActiveSelf(d->D_houseStyleOneStory.get(), shown(houseStyleOneStory));
    eng::SetActiveSelf(d->D_houseStyleTwoStories.get(), shown(houseStyleTwoStories));
    setText(d->D_bedroomsCount, textOf(bedroomsCount));
    setText(d->D_BathroomsCount, textOf(BathroomsCount));
    setText(d->D_houseSpace, textOf(houseSpace));
    setText(d->D_houseAddress, textOf(houseAddress));
    eng::SetActiveSelf(d->D_foreclosureBanner.get(), shown(foreclosureBanner));
    eng::SetActiveSelf(d->D_shortsaleBanner.get(), shown(shortsaleBanner));
    d->D_price = price;
    d->D_houseID = houseID;
    // Gives the screen a reference back to the entry it was opened from.
    d->currentHouseObjectHolder = eng::Ref<HouseAttributesLogic>(this);
    d->D_paintValue = paintValue;
    d->D_flooringValue = flooringValue;
    d->D_bathroomValue = bathroomValue;
    d->D_kitchenValue = kitchenValue;
    d->D_roofValue = roofValue;
    d->D_curbValue = curbValue;
    // The screen fills its gauges as it appears.
    eng::SetActiveSelf(houseDetailsScreen.get(), true);
}

// Does more than test: on a shortfall it also hides the loading sign, closes both screens and
// opens the no-money popup, so callers just return.
bool HouseAttributesLogic::cashCovers() {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    // Cash equal to the price is enough. Without a warehouse the cash counts as 0, so any price
    // above 0 is refused.
    if ((wallet ? wallet->cash : 0) >= price) return true;
    eng::SetActiveSelf(miniLoading.get(), false);
    closeScreen(houseListingScreen);
    closeScreen(houseDetailsScreen);
    eng::SetActiveSelf(noMoneyPopup.get(), true);
    return false;
}

void HouseAttributesLogic::BuyHouseButton() {
    // A resumed entry was paid for earlier, so today's cash does not matter.
    if (!resumed && !cashCovers()) return;
    if (auto* gc = GameController::Instance()) gc->canContinueTut = true;
    // Nothing is spent yet: the choice of purpose pays and makes the house in one step.
    HouseBoughtSuccess();
}

void HouseAttributesLogic::HouseBoughtSuccess() {
    eng::SetActiveSelf(miniLoading.get(), false);
    eng::Log::debug("HouseBoughtSuccess");
    eng::SetActiveSelf(houseObjectiveScreen.get(), true);
    HouseObjectiveLogic* purpose =
        houseObjectiveScreen ? houseObjectiveScreen->GetComponentInChildren<HouseObjectiveLogic>(true) : nullptr;
    // The purpose screen gets the house as finished texts read from the labels, not as numbers.
    if (purpose)
        purpose->SetHouseInformation(houseImage ? houseImage->sprite : eng::Picture(), houseID, textOf(housePrice),
                                     shown(houseStyleOneStory), textOf(bedroomsCount), textOf(BathroomsCount),
                                     textOf(houseSpace), textOf(houseAddress));
    closeScreen(houseListingScreen);
    // Without a purpose component no choice can be made, so the purchase ends here with nothing
    // spent.
    if (!purpose) return;
    // The choice comes long after this method has returned, so the callback holds a reference and
    // tests it before use instead of relying on a bare this.
    eng::Ref<HouseAttributesLogic> self(this);
    auto choose = [self](HouseObjectiveResult result) {
        if (self) self->FinilizePurchase(result);
    };
    // Paid for already: the screen closes only through a choice, which makes the house.
    if (resumed) purpose->RequireChoice(choose);
    else purpose->SetObjectiveCallback(choose);
}

// Returns the object that will become the bought house. The first purchase uses the template
// itself and clears its mark; each later one finds the mark gone and gets a copy. Null means there
// is no base object or the copy failed.
eng::Object* HouseAttributesLogic::houseBaseObject() {
    if (!houseBaseTemplate) houseBaseTemplate = eng::Ref<eng::Object>(world().FindWithTag("houseBase"));
    eng::Object* base = houseBaseTemplate.get();
    if (!base) return nullptr;
    auto* record = base->GetComponent<HouseBaseValueHolder>();
    if (record && record->isTemplate) {
        record->isTemplate = false;
        return base;
    }
    eng::Object* copy = world().Instantiate(*base, houseParent ? houseParent.get() : base->parent());
    if (!copy) return nullptr;
    // The copy may hang under houseParent instead of the base's own parent, so its position and
    // scale are set from the base explicitly.
    copy->setPosition(base->position());
    copy->localScale = base->localScale;
    return copy;
}

void HouseAttributesLogic::FinilizePurchase(HouseObjectiveResult objective) {
    closeScreen(houseListingScreen);
    closeScreen(houseDetailsScreen);
    // The cash may have gone elsewhere while the purpose was being chosen.
    if (!resumed && !cashCovers()) return;

    eng::Object* house = houseBaseObject();
    HouseBaseValueHolder* record = house ? house->GetComponent<HouseBaseValueHolder>() : nullptr;
    // The house is obtained before any cash moves, so a failure here leaves the balance as it was.
    if (!record) {
        eng::Log::error("FinilizePurchase: no house-base object tagged houseBase");
        return;
    }
    // Must come before Keep, which is handed this record and needs it filled.
    record->FillValues(houseImage ? houseImage->sprite : eng::Picture(), price, textOf(houseAddress), houseID,
                       paintValue, flooringValue, bathroomValue, kitchenValue, roofValue, curbValue, partMultiplier,
                       space, hvs, objective.objective);
    // The price and the house's first save go out together and are kept until both are taken.
    // A purchase an older version paid for costs nothing more; its save drops that version's note.
    const int32_t cost = resumed ? 0 : price;
    if (PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance(); wallet && cost > 0)
        wallet->ChangeVirtualCurrency(CurrencyType::cash, wallet->cash - cost);
    // The callback copies these two references rather than capturing this, because the entry is
    // destroyed shortly after the purchase and an error may arrive later.
    eng::Ref<eng::Object> popup = errorPopup, loading = miniLoading;
    PurchaseOutbox::Get(world()).Keep(*record, cost, resumed, [popup, loading](const plat::BackendError&) {
        eng::SetActiveSelf(loading.get(), false);
        eng::SetActiveSelf(popup.get(), true);
    });

    // The repaired look, fetched now so that it is at hand when the house is done up.
    if (auto* bundles = BundlesManager::Instance()) {
        std::string goodID = houseID;
        // Every r in the ID becomes g, the same change RemoveHouse makes for a house in good
        // condition.
        std::replace(goodID.begin(), goodID.end(), 'r', 'g');
        bundles->InitAssetBundleCheckAndDownload(goodID);
    }
    if (auto* sounds = SoundsController::Instance()) sounds->PurchaseNewHouse();

    GameController* gc = GameController::Instance();
    // Passes on the bought entry's place among its siblings. A resumed entry never held a place in
    // this listing, so nothing is generated for it.
    if (gc && !resumed) gc->GenerateHouse(false, houseID, object().GetSiblingIndex());
    // Foreclosure and short-sale prices leave lastHousePrice as it was.
    if (gc && hvs == houseValueStatus::normal) gc->lastHousePrice = price;
    // The delay keeps the entry and its labels alive for the rental call below, which still reads
    // them.
    world().Destroy(&object(), kDestroyAfterPurchaseSeconds);
    if (objective.objective == HouseObjectiveEnum::Rent)
        if (auto* rentals = PlayerRentHouseLogic::Instance())
            rentals->AddRentHouse(houseID, objective.leaseTerm, price, textOf(bedroomsCount), textOf(BathroomsCount),
                                  textOf(houseSpace), textOf(houseAddress), shown(houseStyleOneStory));
}

void HouseAttributesLogic::ResumePaidPurchase(const PaidPurchase& p) {
    eng::Picture picture;
    // Without a manager the picture stays empty and the fallback below applies.
    if (auto* pictures = HousesHolderManager::Instance()) picture = pictures->GetHouse(p.houseID);
    // The key is the ID up to its first underscore: 2r17_5 would give 2r17. An ID with no
    // underscore is used whole, since find then returns npos and substr takes everything.
    if (!picture) {
        // Not among this run's downloads: named by its key, it is drawn once its bundle is in.
        picture = eng::Picture(p.houseID.substr(0, p.houseID.find('_')));
        // The download is asked for by the full ID, not by the shortened key.
        if (auto* bundles = BundlesManager::Instance()) bundles->InitAssetBundleCheckAndDownload(p.houseID);
    }
    show(std::move(picture), p);
    // Must be set before HouseBoughtSuccess, which reads it to demand a choice; FinilizePurchase
    // later reads it to charge nothing.
    resumed = true;
    eng::Log::info("Resuming the purchase of " + houseID);
    // Enters the purchase after the point where BuyHouseButton checks the cash.
    HouseBoughtSuccess();
}

// Registers fields and methods under the same names they have in the class, odd spellings
// included, so renaming a member means deciding about its string as well. The resumed flag is not
// registered; only ResumePaidPurchase sets it.
void HouseAttributesLogic::describe(eng::Describe<HouseAttributesLogic>& d) {
    using H = HouseAttributesLogic;
    d.field("price", &H::price);
    d.field("houseID", &H::houseID);
    d.field("partMultiplier", &H::partMultiplier);
    d.field("space", &H::space);
    d.field("paintValue", &H::paintValue);
    d.field("flooringValue", &H::flooringValue);
    d.field("bathroomValue", &H::bathroomValue);
    d.field("kitchenValue", &H::kitchenValue);
    d.field("roofValue", &H::roofValue);
    d.field("curbValue", &H::curbValue);
    d.field("hvs", &H::hvs);
    d.field("houseImage", &H::houseImage);
    d.field("housePrice", &H::housePrice);
    d.field("bedroomsCount", &H::bedroomsCount);
    d.field("BathroomsCount", &H::BathroomsCount);
    d.field("houseSpace", &H::houseSpace);
    d.field("houseAddress", &H::houseAddress);
    d.field("houseStyleOneStory", &H::houseStyleOneStory);
    d.field("houseStyleTwoStories", &H::houseStyleTwoStories);
    d.field("foreclosureBanner", &H::foreclosureBanner);
    d.field("shortsaleBanner", &H::shortsaleBanner);
    d.field("miniLoading", &H::miniLoading);
    d.field("noMoneyPopup", &H::noMoneyPopup);
    d.field("errorPopup", &H::errorPopup);
    d.field("houseListingScreen", &H::houseListingScreen);
    d.field("houseDetailsScreen", &H::houseDetailsScreen);
    d.field("houseObjectiveScreen", &H::houseObjectiveScreen);
    d.field("houseDetailsAttributesScript", &H::houseDetailsAttributesScript);
    d.field("houseBaseTemplate", &H::houseBaseTemplate);
    d.field("houseParent", &H::houseParent);
    d.method("FillHouseAttributes", &H::FillHouseAttributes);
    d.method("BuyHouseButton", &H::BuyHouseButton);
    d.method("HouseDetailsButton", &H::HouseDetailsButton);
    d.method("HouseBoughtSuccess", &H::HouseBoughtSuccess);
    d.method("FinilizePurchase", &H::FinilizePurchase);
}

ENG_COMPONENT(HouseAttributesLogic);

}  // namespace game
