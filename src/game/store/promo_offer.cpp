/*
 * Decides whether a promotional pack can be offered in this run, fills its canvas from one catalog
 * item and passes a tap on its picture to the store. Init() starts a chain through
 * CheckIfCanShow(), GetCatalogItems() and CheckCatalog(), which then starts the picture download
 * and parses the item's custom data. The steps share their verdict through canShow: a catalog that
 * passes raises it from 0 to 1, and refuse() sets it to -1. Show() opens the canvas only on 1 and
 * only on its first call, so the catalog must have been checked before then.
 */
#include "game/store/promo_offer.hpp"

#include <charconv>

#include "engine/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/profile/picture_file.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/store/iap_manager.hpp"
#include "game/store/more_cash_logic.hpp"
#include "game/store/more_gems_attribute.hpp"
#include "game/store/purchase_credits.hpp"
#include "platform/backend/backend_client.hpp"
#include "platform/web/picture_store.hpp"

namespace game {
namespace {

// Shared by Instance(), Awake() and OnDestroy(); a component that wakes later replaces an earlier
// one here.
eng::Ref<PlayFabManager> instance;

// Empty pieces are kept, so the result has at least one element: "a;b;" gives "a", "b" and "", and
// an empty text gives a single "". parseCustomData() relies on this when it reads customData[0]
// without a size check.
std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(at, start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// A whole decimal integer (blanks around it allowed), else 0.
int32_t parseAmount(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return 0;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over.
    if (*first == '+') ++first;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used up and the value must fit: "12x" gives 0, and so does
    // "3000000000", which is beyond int32_t.
    return ec == std::errc() && end == last ? value : 0;
}

// A missing field and one that is not a string both come back empty, so callers have a single case
// to test.
std::string textOf(const eng::Json& item, const char* name) {
    const auto it = item.find(name);
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

PlayFabManager* PlayFabManager::Instance() {
    // A failed search is not remembered, so a later call can still find the component.
    if (!instance) {
        if (eng::World* world = eng::World::currentOrNull())
            if (auto* found = world->FindObjectOfType<PlayFabManager>(true)) instance = eng::Ref<PlayFabManager>(found);
    }
    return instance.get();
}

void PlayFabManager::Awake() {
    instance = eng::Ref<PlayFabManager>(this);
    eng::SetActiveSelf(canvasObj.get(), false);
}

void PlayFabManager::OnDestroy() {
    // A component already replaced by a newer Awake() must not clear its successor's reference.
    if (instance.get() == this) instance.reset();
}

void PlayFabManager::Init() {
    auto* client = world().service<plat::BackendClient>();
    // A title id the client already has wins over the one set on this component.
    if (client && client->titleId().empty()) client->setTitleId(titleId);
    isLoggedIn = client && client->isSignedIn();
    CheckIfCanShow();
}

void PlayFabManager::CheckIfCanShow() {
    // canShow stays at 0 here instead of going to -1, so Init() can run again after a sign-in, as
    // long as Show() has not come first.
    if (!isLoggedIn) {
        eng::Log::error("Not logged in!");
        return;
    }
    eng::Log::debug("Logged in OK");
    GetCatalogItems();
}

void PlayFabManager::GetCatalogItems() {
    // PlayfabManager, with a small f, is a different class from this one: the gateway that carries
    // the backend call.
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) {
        refuse();
        return;
    }
    // The answer may arrive after this component is gone, so the callbacks hold a reference and
    // test it instead of capturing this.
    eng::Ref<PlayFabManager> self(this);
    gateway->GetCatalogItems(
        catalogVersion,
        [self](const eng::Json& reply) {
            if (!self) return;
            const auto it = reply.find("Catalog");
            // A reply without a catalog array becomes an empty one, which CheckCatalog() refuses.
            self->fullCatalog = it != reply.end() && it->is_array() ? *it : eng::Json::array();
            self->CheckCatalog();
        },
        [self](const plat::BackendError& e) {
            eng::Log::error(PlayfabManager::ErrorText(e));
            if (self) self->refuse();
        });
}

std::string PlayFabManager::PriceText(int64_t hundredths) {
    const bool negative = hundredths < 0;
    // Negating in unsigned arithmetic keeps the lowest int64_t value from overflowing.
    const uint64_t a = negative ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    std::string out = std::string("$") + (negative ? "-" : "") + std::to_string(a / 100);
    const uint64_t cents = a % 100;
    if (cents == 0) return out;
    // A trailing zero is cut but a leading one is kept: 450 gives "$4.5", 405 gives "$4.05" and -5
    // gives "$-0.05".
    if (cents % 10 == 0) return out + "." + std::to_string(cents / 10);
    return out + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
}

void PlayFabManager::CheckCatalog() {
    if (fullCatalog.empty()) {
        refuse();
        eng::Log::error("No items found in the catalog!");
        return;
    }
    eng::Log::debug("Catalog has items :: GOOD!");
    // Reset first, so an index from an earlier check cannot survive a catalog without a tradable
    // item.
    mainCatalogItemIndex = -1;
    for (std::size_t i = 0; i < fullCatalog.size(); ++i) {
        const eng::Json& item = fullCatalog[i];
        if (item.is_object() && item.value("IsTradable", false) == true) {
            mainCatalogItemIndex = static_cast<int32_t>(i);
            eng::Log::debug("Found a tradable item!");
            break;
        }
    }
    if (mainCatalogItemIndex < 0) {
        eng::Log::debug(
            "No tradable item found in the catalog! Are you sure you checked the IsTradable checkmark on the dashboard?");
        refuse();
        return;
    }
    const eng::Json& item = fullCatalog[static_cast<std::size_t>(mainCatalogItemIndex)];
    const std::string name = textOf(item, "DisplayName"), description = textOf(item, "Description");
    // An empty name or description leaves the text that the label already has.
    if (firstText && !name.empty()) firstText->text = name;
    if (secondText && !description.empty()) secondText->text = description;

    dik.clear();
    int64_t firstPrice = 0;
    bool priced = false;
    if (const auto prices = item.find("VirtualCurrencyPrices"); prices != item.end() && prices->is_object())
        for (const auto& [code, amount] : prices->items()) {
            if (!amount.is_number_integer()) continue;
            dik[code] = amount.get<int64_t>();
            // Only the first integer price reaches the label, while dik keeps each one under its
            // currency code. The flag is needed because a price of 0 could not be told from no
            // price.
            if (!priced) firstPrice = amount.get<int64_t>(), priced = true;
        }
    if (priceText && priced) priceText->text = PriceText(firstPrice);

    const std::string image = textOf(item, "ItemImageUrl");
    // Without an address in the item, the url already set on this component is downloaded.
    if (!image.empty()) url = image;
    else eng::Log::debug("URL is not okay");

    // Only an undecided offer becomes ready, so an earlier refusal stands, including the one
    // Show() makes when it runs first. The picture and the custom data are checked after this and
    // can still turn the 1 into -1.
    if (canShow == 0) {
        canShow = 1;
        eng::Log::debug("DONE :: READY TO SHOW CANVAS!");
    }
    const std::string data = textOf(item, "CustomData");
    eng::Log::debug(data);
    GetImageFromURLMethod();
    parseCustomData(data);
}

// Accepts data such as "gemsRewardAmount=100;cashRewardAmount=5000", which sets rewardAmount to
// 100 and cashAmount to 5000. The two keys must come in this order and match exactly, blanks
// included; pieces after the second are ignored. CheckCatalog() does not use the result, so a
// failure takes effect through refuse().
bool PlayFabManager::parseCustomData(const std::string& data) {
    customData = split(data, ';');
    if (customData[0].empty()) {
        eng::Log::debug("FIRST TWO PARAMETERS NOT OK");
        refuse();
    }
    // Must come before customData[1] is read, since data without a semicolon yields one piece.
    if (customData.size() < 2) {
        refuse();
        return false;
    }
    if (customData[1].empty()) {
        eng::Log::debug("SECOND TWO PARAMETERS NOT ENTERED");
        refuse();
    }
    // Each piece is cut at its first equals sign, so a further one would stay in the value.
    const std::size_t firstAt = customData[0].find('='), secondAt = customData[1].find('=');
    if (firstAt == std::string::npos || secondAt == std::string::npos) {
        refuse();
        return false;
    }
    firstString = {customData[0].substr(0, firstAt), customData[0].substr(firstAt + 1)};
    secondString = {customData[1].substr(0, secondAt), customData[1].substr(secondAt + 1)};
    eng::Log::debug("FIRST STRING:" + firstString[0] + " " + firstString[1]);
    eng::Log::debug("SECOND STRING:" + secondString[0] + " " + secondString[1]);
    rewardAmount = parseAmount(firstString[1]);
    cashAmount = parseAmount(secondString[1]);
    if (firstString[0] == "gemsRewardAmount" && secondString[0] == "cashRewardAmount") {
        eng::Log::debug("KEY VALUES ARE OK");
        return true;
    }
    eng::Log::debug("KEY VALUES ARE NOT OK");
    refuse();
    return false;
}

void PlayFabManager::GetImageFromURLMethod() {
    eng::Log::debug("Downloading image from URL");
    eng::Ref<PlayFabManager> self(this);
    // The address is copied because url may change before the download ends, and the picture must
    // be stored under the address it came from.
    const std::string from = url;
    FetchPicture(world(), from, [self, from](bool ok, PngPicture picture) {
        if (!self) return;
        if (!ok) {
            // Without its picture the offer has nothing to tap.
            eng::Log::error("The offer picture could not be downloaded from " + from);
            self->refuse();
            return;
        }
        if (!self->mainImage) {
            eng::Log::error("No image reference!");
            self->refuse();
            return;
        }
        self->mainImage->sprite = plat::PictureStore::of(self->world())
                                      .add("promo:" + from, plat::StoredPicture{std::move(picture.bytes), picture.width,
                                                                                 picture.height});
    });
}

void PlayFabManager::Show() {
    // offered_ is set even when nothing is shown, so a Show() that fails uses up the single offer
    // of this run.
    const bool first = !offered_;
    offered_ = true;
    if (canShow == 0) canShow = -1;  // the check came too late for this run
    if (!first || canShow != 1) return;
    eng::SetActiveSelf(canvasObj.get(), true);
    eng::Log::debug(":: DISPLAYING CANVAS ::");
    if (mainImage)
        if (auto* button = mainImage->object().GetComponent<eng::Button>()) {
            eng::Ref<PlayFabManager> self(this);
            // Earlier listeners are removed so that one tap starts one purchase.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([self] {
                if (self) self->BuyPromo();
            });
        }
}

void PlayFabManager::BuyPromo() {
    if (IAPManager* iap = IAPManager::Instance()) iap->BuyPromoProduct();
}

void PlayFabManager::CloseButtonClick() { eng::SetActiveSelf(canvasObj.get(), false); }

void PlayFabManager::PromoPurchased() {
    bool sent = false;
    if (rewardAmount > 0)
        if (auto* gems = referencedPromoObject ? referencedPromoObject->GetComponent<MoreGemsAttribute>() : nullptr)
            gems->IAPSuccess(), sent = true;
    if (cashAmount >= 0)
        if (auto* cash = referencedPromoCashObject ? referencedPromoCashObject->GetComponent<MoreCashLogic>() : nullptr)
            cash->IAPSuccess(), sent = true;
    // Whatever no screen took is credited in the background.
    if (!sent) PurchaseCredits::Get(world()).Send();
    // The canvas closes whichever way the credits were sent.
    eng::SetActiveSelf(canvasObj.get(), false);
}

// fullCatalog, dik and offered_ are not registered; they are filled while the game runs.
void PlayFabManager::describe(eng::Describe<PlayFabManager>& d) {
    d.field("canShow", &PlayFabManager::canShow);
    d.field("canvasObj", &PlayFabManager::canvasObj);
    d.field("firstText", &PlayFabManager::firstText);
    d.field("secondText", &PlayFabManager::secondText);
    d.field("priceText", &PlayFabManager::priceText);
    d.field("mainImage", &PlayFabManager::mainImage);
    d.field("url", &PlayFabManager::url);
    d.field("titleId", &PlayFabManager::titleId);
    d.field("catalogVersion", &PlayFabManager::catalogVersion);
    d.field("mainCatalogItemIndex", &PlayFabManager::mainCatalogItemIndex);
    d.field("isLoggedIn", &PlayFabManager::isLoggedIn);
    d.field("customData", &PlayFabManager::customData);
    d.field("firstString", &PlayFabManager::firstString);
    d.field("secondString", &PlayFabManager::secondString);
    d.field("rewardAmount", &PlayFabManager::rewardAmount);
    d.field("cashAmount", &PlayFabManager::cashAmount);
    d.field("referencedPromoObject", &PlayFabManager::referencedPromoObject);
    d.field("referencedPromoCashObject", &PlayFabManager::referencedPromoCashObject);
    d.method("Init", &PlayFabManager::Init);
    d.method("CheckIfCanShow", &PlayFabManager::CheckIfCanShow);
    d.method("GetCatalogItems", &PlayFabManager::GetCatalogItems);
    d.method("CheckCatalog", &PlayFabManager::CheckCatalog);
    d.method("Show", &PlayFabManager::Show);
    d.method("BuyPromo", &PlayFabManager::BuyPromo);
    d.method("CloseButtonClick", &PlayFabManager::CloseButtonClick);
    d.method("GetImageFromURLMethod", &PlayFabManager::GetImageFromURLMethod);
}

ENG_COMPONENT(PlayFabManager);

}  // namespace game
