/*
 * Starts the game scene and keeps the scene-wide state other classes reach through one instance
 * reference. Start requests the player data; the reply is sorted by key, stored houses are parsed
 * while the server time is fetched, and each house is then filled in, aged by the time away and
 * joined to the houses in progress. After a fixed delay from the reply the listing is generated
 * and a purchase that was paid but not finished is taken up again. Purchases, sold-house clean-up,
 * the fade to gray and the delay clock run on the same object afterwards.
 */
#include "game/market/game_controller.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>

#include "engine/anim/animator.hpp"
#include "engine/format.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/common/currency.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/house_attributes_logic.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/market/paid_purchase.hpp"
#include "game/market/purchase_outbox.hpp"
#include "game/profile/last_house_bought.hpp"
#include "game/profile/leaderboard_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/worker_highlight_handler.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game/sales/portfolio_logic.hpp"
#include "game/sales/transaction_logic.hpp"
#include "game/services/ads_m.hpp"
#include "game/store/promo_offer.hpp"
#include "platform/backend/utc_text.hpp"

namespace game {
namespace {

eng::Ref<GameController> instance;

// Seconds since 1970 UTC of a backend time text, or NaN when it does not read.
double utcSeconds(const std::string& text) {
    // The parser answers in milliseconds and the rest of the class counts in seconds, fractions
    // kept: 1500 ms becomes 1.5. NaN rather than 0 marks an unreadable text, because 0 would pass
    // for 1970 and give a huge time away.
    const auto ms = plat::parseUtcMs(text);
    return ms ? static_cast<double>(*ms) / 1000.0 : std::nan("");
}

// Read in place: a player's records are read once, not copied out of the reply first.
const std::string& textMember(const eng::Json& j, const char* name) {
    // The empty text is static because a reference to it is returned. In the other case the
    // reference points into the JSON itself, so the caller must keep that JSON alive while it uses
    // the result.
    static const std::string none;
    if (!j.is_object()) return none;
    const auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get_ref<const std::string&>() : none;
}

// Gives null both for a missing camera and for a camera without the effect, so callers need one
// test.
eng::GrayscaleEffect* grayscaleOf(const eng::Ref<eng::Object>& cam) {
    return cam ? cam->GetComponent<eng::GrayscaleEffect>() : nullptr;
}

}  // namespace

GameController* GameController::Instance() { return instance.get(); }

// The instance is set here and not in Start, so Instance() answers from the moment this component
// is awake. A later controller that wakes replaces the earlier one.
void GameController::Awake() { instance = eng::Ref<GameController>(this); }

void GameController::OnDestroy() {
    // The reference is dropped only if it still names this object; otherwise destroying an old
    // controller would cut off a newer one that has already taken its place.
    if (instance.get() == this) instance.reset();
}

// Whole names are compared before first letters, so a special key that happens to begin with h or
// p is not taken for a house or a portfolio. House records are stored under houseID + "i" + index,
// for example "h12i0", so a house ID has to begin with h for its record to be found again at
// start-up.
GameController::PlayerDataKind GameController::ClassifyPlayerDataKey(const std::string& key) {
    if (key == "lasthouse") return PlayerDataKind::LastHouse;
    if (key == "renthouse") return PlayerDataKind::RentHouses;
    if (key == PaidPurchase::kKey) return PlayerDataKind::PaidPurchase;
    if (!key.empty() && key[0] == 'h') return PlayerDataKind::HouseRecord;
    if (!key.empty() && key[0] == 'p') return PlayerDataKind::Portfolio;
    return PlayerDataKind::Other;
}

// The outbox is fetched before the player data is requested, because the reply handler asks it for
// house records that the backend does not hold yet. Everything that depends on the saved houses
// waits for that reply; the weather and delay timers are set going without it.
void GameController::Start() {
    colorMaxHouse = eng::Random::Range(1, 5);
    if (auto* highlights = renovationScreen ? renovationScreen->GetComponent<WorkerHighlightHandler>() : nullptr)
        highlights->localW = Workers::none;
    PurchaseOutbox::Get(world());  // sends what an earlier run could not
    UpdateCurrencies();
    GetPendingHouses();
    after(kRainCheckDelay, [this] { DelayedRainCheck(); }, "DelayedRainCheck");
    every(kDelayRollPeriod, kDelayRollPeriod, [this] { HeavyRainParticle(); }, "HeavyRainParticle");
    after(kDelayCountMaxDelay, [this] { CalculateDelayCountMax(); }, "CalculateDelayCountMax");
}

// Shows the balances the wallet holds locally and asks the backend for nothing. Without a wallet
// the texts keep what they showed.
void GameController::UpdateCurrencies() {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    if (!wallet) return;
    if (cashText) cashText->text = eng::formatN0(wallet->cash);
    if (gemsText) gemsText->text = eng::formatN0(wallet->gems);
}

// Leads to exactly one of two paths: GetUserDataSuccess sorts the reply, GetUserDataFailed opens
// the game without saved houses. A missing gateway takes the failure path at once, so the loading
// screen does not stay up.
void GameController::GetPendingHouses() {
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) {
        GetUserDataFailed("no backend gateway");
        return;
    }
    // The reply may come after the scene is gone. The callbacks hold a reference they can test
    // instead of a bare this.
    eng::Ref<GameController> self(this);
    gateway->GetUserData(
        std::nullopt,
        [self](const eng::Json& reply) {
            if (self) self->GetUserDataSuccess(reply);
        },
        [self](const plat::BackendError& e) {
            if (self) self->GetUserDataFailed(PlayfabManager::ErrorText(e));
        });
}

// Goes through the records in one pass and acts on the small ones immediately, while houses are
// only collected, since they need the server time before they can be restored. A reply without a
// "Data" object is treated as a player with no records, and the scene still begins.
void GameController::GetUserDataSuccess(const eng::Json& reply) {
    const eng::Json* data = nullptr;
    if (reply.is_object())
        if (auto it = reply.find("Data"); it != reply.end() && it->is_object()) data = &*it;
    std::vector<std::string> houseKeys;
    std::vector<StoredHouse> houses;
    if (data) {
        for (const auto& [key, record] : data->items()) {
            // A record with no text under "Value" reads as an empty text and still goes to its
            // reader, which has to cope with it. For a house this ends in a logged parse error and
            // the house object being given back.
            const std::string& value = textMember(record, "Value");
            switch (ClassifyPlayerDataKey(key)) {
                case PlayerDataKind::LastHouse: showLastHouse(value); break;
                case PlayerDataKind::RentHouses:
                    if (auto* rentals = PlayerRentHouseLogic::Instance()) rentals->LoadData(value);
                    break;
                case PlayerDataKind::HouseRecord:
                    // The key is noted even if no house object can be had for it: the later checks
                    // ask whether a record exists, not whether it could be shown.
                    houseKeys.push_back(key);
                    if (auto house = takeStoredHouse(key, value, textMember(record, "LastUpdated")))
                        houses.push_back(std::move(*house));
                    break;
                case PlayerDataKind::Portfolio: loadPortfolio(value); break;
                case PlayerDataKind::PaidPurchase: readPaidPurchase(value); break;
                case PlayerDataKind::Other: break;
            }
        }
    }
    // Records the outbox still holds are restored next to the backend's own, with the moment they
    // were kept standing in for the save time. Their keys count as saved houses too, so the paid
    // purchase behind such a house is not made a second time.
    for (PurchaseOutbox::Pending& p : PurchaseOutbox::Get(world()).Unsaved(data)) {
        houseKeys.push_back(p.key);
        if (auto house = takeStoredHouse(p.key, std::move(p.record), p.keptAt)) houses.push_back(std::move(*house));
    }
    if (!houses.empty()) {
        restoreHouses(std::move(houses));
    } else {
        // With no house to restore, restoreWithServerTime never runs, so the rental clock has to
        // be set from here.
        syncRentalClock();
        // If keys exist but no house object could be taken for them, the houses are still on
        // record, so their rentals are left alone.
        if (houseKeys.empty()) clearGhostRentals();
    }
    // Must follow both collections of keys and come before BeginGameScene, which resumes whatever
    // paid purchase is left at that point.
    dropPaidPurchaseIfMade(houseKeys);
    after(kBeginDelay, [this] { BeginGameScene(); }, "BeginGameScene");
}

// The portfolio screen is usually closed at this point, so its children are searched with inactive
// ones included before falling back to the singleton, which may not exist yet.
PortfolioLogic* GameController::portfolio() const {
    PortfolioLogic* found = portfolioScreen ? portfolioScreen->GetComponentInChildren<PortfolioLogic>(true) : nullptr;
    return found ? found : PortfolioLogic::Instance();
}

// Scene references are handed over after the stored text is read and before Refresh, which needs
// the row template, its parent and the totals. An unreadable text is logged and leaves the
// portfolio without either step.
void GameController::loadPortfolio(const std::string& value) {
    eng::Log::debug("portfolio");
    PortfolioLogic* portfolio = this->portfolio();
    if (!portfolio) return;
    std::string error;
    if (!portfolio->LoadStoredText(value, &error)) {
        eng::Log::error("Stored portfolio unreadable: " + error);
        return;
    }
    portfolio->recordObject = recordObject;
    portfolio->recordObjectParent = recordObjectParent;
    portfolio->totalBuyPriceText = totalBuyPriceText;
    portfolio->totalRepairsText = totalRepairsText;
    portfolio->totalSalePriceText = totalSalePriceText;
    portfolio->totalProfitText = totalProfitText;
    portfolio->Refresh();
}

// BeginGameScene is not scheduled on this path, so the steps the player cannot do without are done
// here: the loading screen goes, and the listing is filled and then shown.
void GameController::GetUserDataFailed(const std::string& errorText) {
    eng::Log::error("GetUserDataFailed error: " + errorText);
    eng::SetActiveSelf(loadingCanvas.get(), false);
    generateListing();
    showListingIfNoHouse();
}

// The number of houses comes from the tuning object; without one the count is 0 and the listing
// stays empty.
void GameController::generateListing() {
    const InGameValuesHolder* tuning = InGameValuesHolder::Instance();
    const int32_t count = tuning ? tuning->numberOfHousesToPredict : 0;
    for (int32_t i = 0; i < count; ++i) GenerateHouse(true, "", -1);
}

// Hands out an object for one more house. The first caller gets the scene's own template, whose
// isTemplate flag is cleared to mark it as taken; later callers get copies placed at the same
// position. Three stored houses therefore use the template and two copies. The flag goes back up
// in giveBackHouseBase and CleanSoldHouses, after which the template is handed out again. Null
// means there is no template to use or copy.
HouseBaseValueHolder* GameController::takeHouseBase(bool resetScale) {
    if (!houseBase) return nullptr;
    auto* templ = houseBase->GetComponent<HouseBaseValueHolder>();
    if (!templ) return nullptr;
    if (templ->isTemplate) {
        templ->isTemplate = false;
        return templ;
    }
    eng::Object* clone = world().Instantiate(*houseBase, houseBaseParent.get());
    if (!clone) return nullptr;
    clone->localPosition = houseBase->localPosition;
    // Only a copy has its scale reset; the template keeps the scale it has in the scene.
    if (resetScale) clone->localScale = eng::Vec3{1, 1, 1};
    return clone->GetComponent<HouseBaseValueHolder>();
}

// Shows the last sold house again after a restart. The object is filled from the short "lasthouse"
// record and is not added to the panel's houses in progress, so anyHouseInProgress does not count
// it and the listing can still open over it.
void GameController::showLastHouse(const std::string& value) {
    LastHouseBought last;
    eng::fromRecordText(value, last);
    HouseBaseValueHolder* record = takeHouseBase(false);
    if (!record) return;
    if (auto* index = HousesHolderManager::Instance())
        if (auto* image = record->object().GetComponent<eng::Image>()) image->sprite = index->GetHouse(last.houseID);
    if (auto* panel = CurrentActiveHouses::Instance()) {
        if (panel->houseSpentText) panel->houseSpentText->text = eng::formatN0(last.spentValue);
        if (panel->houseValueTextText) panel->houseValueTextText->text = "SOLD";
        if (panel->houseValueText) {
            panel->houseValueText->text = eng::formatN0(last.soldValue);
            panel->houseValueText->color = eng::Color::rgb255(91, 182, 55);
        }
    }
    // CleanSoldHouses finds this object by the flag; without it the SOLD house would keep the
    // template occupied.
    record->isSold = true;
    record->cam = cam;
    record->soldSign = soldSign;
    record->rentedSign = rentedSign;
    // An offset of 0 is where the fade in Update ends, so the house appears gray at once instead
    // of fading again.
    if (auto* gray = grayscaleOf(cam)) {
        gray->setEnabled(true);
        gray->rampOffset = 0;
    }
    eng::SetActiveSelf(soldSign.get(), true);
    eng::SetActiveSelf(defaultBG.get(), false);
}

// Reserves the object and keeps the raw text; nothing is read into the record yet. Objects for the
// whole batch are taken before any record is filled in, so copies are not made from a template
// already carrying a restored house. An unreadable save time is kept as NaN and handled at
// restore.
std::optional<GameController::StoredHouse> GameController::takeStoredHouse(const std::string& key, std::string value,
                                                                         const std::string& lastUpdated) {
    eng::Log::debug(lastUpdated);
    HouseBaseValueHolder* record = takeHouseBase(true);
    if (!record) return std::nullopt;
    return StoredHouse{eng::Ref<HouseBaseValueHolder>(record), key, std::move(value), utcSeconds(lastUpdated)};
}

// Fills in parsed and parseError of each house, either before returning or through the futures
// returned. The tasks write into the caller's vector by reference, so it must not be moved,
// resized or destroyed, nor its elements read, until the futures have been waited for. Each task
// has its own range of elements, so no lock is needed.
std::vector<std::future<void>> GameController::parseStoredHouses(std::vector<StoredHouse>& houses) {
    auto parse = [&houses](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) houses[i].parsed = eng::parseObject(houses[i].value, &houses[i].parseError);
    };
    std::vector<std::future<void>> parts;
    // Below this many a thread costs more than the parsing it takes over.
    constexpr size_t kHousesPerThread = 64;
    // The core count may be reported as 0 when unknown, hence the floor of 1.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // With 200 houses, 200 / 64 gives 3 threads if there are at least 3 cores, covering 0 to 66,
    // 66 to 133 and 133 to 200. Fewer than 128 houses give less than 2 and are parsed right here.
    // Multiplying before dividing makes the ranges meet without gaps, and the last one ends at the
    // full size.
    const size_t threads = std::min<size_t>({houses.size() / kHousesPerThread, cores, 8});
    if (threads < 2) {
        parse(0, houses.size());
        return parts;
    }
    for (size_t t = 0; t < threads; ++t)
        parts.push_back(std::async(std::launch::async, parse, houses.size() * t / threads,
                                   houses.size() * (t + 1) / threads));
    return parts;
}

// Takes over the collected houses and finishes them when the server time arrives. If that request
// fails no house is restored: each reserved object is given back and this path writes nothing to
// the stored records, so the next start can try again.
void GameController::restoreHouses(std::vector<StoredHouse> houses) {
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) return;
    eng::Ref<GameController> self(this);
    // The records are parsed while the server time is on its way.
    struct Pending {
        std::vector<StoredHouse> houses;
        std::vector<std::future<void>> parsing;  // after the houses: it is waited for before they go
        std::vector<StoredHouse>& parsed() {
            for (auto& part : parsing) part.wait();
            return houses;
        }
    };
    // Shared by both callbacks, since only one of them will run and the houses must live until
    // then. The houses are moved in before parsing starts, because the parsing tasks keep a
    // reference to this very vector.
    auto pending = std::make_shared<Pending>();
    pending->houses = std::move(houses);
    pending->parsing = parseStoredHouses(pending->houses);
    gateway->GetServerTime(
        [self, pending](const eng::Json& reply) {
            if (!self) return;
            const double serverTime = utcSeconds(textMember(reply, "Time"));
            bool joined = false;
            for (StoredHouse& house : pending->parsed()) {
                eng::Log::debug("GetServerTimeSuccess");
                // The restore call stands on the left of the "or" on purpose: the other way round,
                // the first house to join would stop the rest from being restored.
                joined = self->restoreWithServerTime(house, serverTime) || joined;
            }
            // Every house is in: the view moves to the last one once.
            if (joined) self->MoveToLastHouse();
            // Runs after the houses have joined; earlier, the rentals of houses still waiting
            // would look as if their house were gone.
            self->clearGhostRentals();
        },
        [self, pending](const plat::BackendError& e) {
            for (StoredHouse& house : pending->parsed()) {
                eng::Log::error("GetServerTimeFailed error: " + PlayfabManager::ErrorText(e));
                if (self) self->giveBackHouseBase(house.target.get());
            }
        });
}

// An unreadable server time leaves the rental clock as it was. The seconds are converted through a
// floating duration, because the system clock counts in whole ticks of its own.
void GameController::setRentalClock(double serverTime) {
    PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance();
    if (!rentals || std::isnan(serverTime)) return;
    rentals->Test();
    rentals->UpdateTime(PlayerRentHouseLogic::DateTime(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(serverTime))));
}

void GameController::syncRentalClock() {
    // Without it a first lease would run on the time since launch and read as long over at
    // the next start.
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway || !PlayerRentHouseLogic::Instance()) return;
    eng::Ref<GameController> self(this);
    gateway->GetServerTime(
        [self](const eng::Json& reply) {
            if (self) self->setRentalClock(utcSeconds(textMember(reply, "Time")));
        },
        [](const plat::BackendError& e) {
            eng::Log::error("GetServerTimeFailed error: " + PlayfabManager::ErrorText(e));
        });
}

// Does nothing until the rental data is loaded, so a player without a "renthouse" record is
// skipped.
void GameController::clearGhostRentals() {
    // The rental screens look every rental's house up; one whose house is gone cannot be shown.
    if (PlayerRentHouseLogic* rentals = PlayerRentHouseLogic::Instance(); rentals && rentals->IsDataLoaded())
        rentals->ClearGhostHouses();
}

// Accepts null, since a reserved object may have been destroyed while the server time was awaited.
void GameController::giveBackHouseBase(HouseBaseValueHolder* record) {
    // A house that could not be restored leaves no empty house behind: the template is kept
    // for the next one, a copy goes.
    if (!record) return;
    if (&record->object() == houseBase.get()) record->isTemplate = true;
    else world().Destroy(&record->object());
}

// Turns one reserved object into a restored house and tells whether it joined the houses in
// progress. The order matters: the stored text is read first, then scene references and picture
// are set, the offers and crews rebuilt, the time away taken off, and only then is the house
// joined, so the panel receives a complete record.
bool GameController::restoreWithServerTime(StoredHouse& house, double serverTime) {
    if (!std::isnan(serverTime)) d = serverTime;
    HouseBaseValueHolder* record = house.target.get();
    if (!record) return false;
    const std::string& key = house.key;
    // A record without a readable save time counts as saved just now.
    const double elapsed = std::isnan(serverTime) || std::isnan(house.savedAt) ? 0.0 : serverTime - house.savedAt;
    // Starts with the parser's message: if the text did not parse, the overwrite is skipped and
    // this is what gets logged. If it did parse, the overwrite supplies its own reason.
    std::string error = house.parseError;
    if (!house.parsed || !record->OverwriteFromStoredJson(*house.parsed, &error)) {
        eng::Log::error("House record " + key + " could not be read: " + error);
        giveBackHouseBase(record);
        return false;
    }
    // The stored form carries scene references as instance numbers, and those belong to an earlier
    // run. They are replaced with this scene's objects after the overwrite; set before it, they
    // would be lost again.
    record->defaultBG = defaultBG;
    eng::SetActiveSelf(defaultBG.get(), false);
    record->openHouseScreen = openHouseScreen;
    record->houseImage = eng::Ref<eng::Image>(record->object().GetComponent<eng::Image>());
    record->cam = cam;
    record->soldSign = soldSign;
    record->rentedSign = rentedSign;
    const std::string houseId = key.size() >= 2 ? key.substr(0, key.size() - 2) : "";
    // The picture is chosen by the restored isGoodCondition flag, so this has to come after the
    // overwrite as well.
    if (auto* index = HousesHolderManager::Instance(); index && record->houseImage)
        record->houseImage->sprite =
            record->isGoodCondition ? index->GetGoodHouseCondition(houseId) : index->GetHouse(houseId);
    // The offer lists and the crew map are stored through plain mirror lists; the shared
    // structures the panel works with are rebuilt from them here.
    record->DeserializeJsonBuyerRequests(record->houseIndex);
    const InGameValuesHolder* tuning = InGameValuesHolder::Instance();
    setRentalClock(serverTime);
    // Applied once per restore. With 600 seconds away, a paint timer of 1000 drops to 400 and a
    // roof timer of 250 stops at 0.
    record->ApplyTimeAway(elapsed, tuning ? tuning->houseExpirationTimerInSeconds : 0.0f);
    return record->JoinHousesInProgress(record->houseIndex);
}

// The list may contain empty references, so its size alone does not tell whether there is a house.
bool GameController::anyHouseInProgress() const {
    const CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    if (!panel) return false;
    for (const auto& h : panel->activeHouses)
        if (h) return true;
    return false;
}

void GameController::showListingIfNoHouse() {
    if (!anyHouseInProgress()) eng::SetActiveSelf(houseListingScreen.get(), true);
}

// Opens the game once the player data has been sorted. Prices are checked after the listing is
// generated, because the check reads the entries, and before the paid purchase is resumed, so the
// hidden entry made for that purchase does not exist yet when the lowest price is looked for.
void GameController::BeginGameScene() {
    eng::Log::debug("beginGameScene");
    if (PlayFabManager* promo = PlayFabManager::Instance()) promo->Show();
    eng::SetActiveSelf(loadingCanvas.get(), false);
    // Filled before it is shown, so the listing sorts itself as it opens.
    generateListing();
    showListingIfNoHouse();
    if (auto* board = LeaderboardManager::Of(LeaderboardScreen.get())) board->UnloadLeaderboard(false);
    CheckIfPlayerIsBroke();
    resumePaidPurchase();
    AdsM* ads = AdsM::Instance();
    if (ads) ads->RequestAdBanner();
    // The very first game start shows no full-screen advert.
    if (eng::Prefs::GetInt("AFT", 0) == 1) {
        if (ads) ads->RequestInterstitial();
    } else {
        eng::Prefs::SetInt("AFT", 1);
    }
}

// A note without a house ID is refused like an unreadable one, since the ID is what
// dropPaidPurchaseIfMade matches against the saved houses. The member is set only after the whole
// note has been read.
void GameController::readPaidPurchase(const std::string& value) {
    PaidPurchase paid;
    std::string error;
    if (!eng::fromRecordText(value, paid, &error) || paid.houseID.empty()) {
        eng::Log::error("The paid purchase could not be read: " + error);
        return;
    }
    paidPurchase = std::move(paid);
}

void GameController::dropPaidPurchaseIfMade(const std::vector<std::string>& houseKeys) {
    if (!paidPurchase) return;
    // The house was saved but the note of its purchase outlived it.
    const std::string prefix = paidPurchase->houseID + "i";
    const bool made = std::any_of(houseKeys.begin(), houseKeys.end(),
                                  [&](const std::string& k) { return k.compare(0, prefix.size(), prefix) == 0; });
    if (!made) return;
    // Clearing the member stops resumePaidPurchase in this run; removing the key stops it at later
    // starts.
    paidPurchase.reset();
    if (auto* gateway = PlayfabManager::Instance())
        gateway->UpdateUserData(std::nullopt, nullptr, nullptr, PlayfabManager::KeyList{PaidPurchase::kKey});
}

void GameController::resumePaidPurchase() {
    if (!paidPurchase) return;
    // The note is taken out and the member emptied in one step, so calling this again cannot
    // resume the same purchase twice.
    const PaidPurchase paid = *std::exchange(paidPurchase, std::nullopt);
    eng::Object* templ = houseTemplate.get();
    if (!templ) {
        eng::Log::error("The paid purchase has no listing-entry template");
        return;
    }
    // Kept out of sight: it stands for a house already paid, not one on sale.
    eng::Object* entry = world().Instantiate(*templ, houseParent.get());
    entry->SetActive(false);
    if (auto* logic = entry->GetComponent<HouseAttributesLogic>()) logic->ResumePaidPurchase(paid);
}

// Helps a player who owns no house in progress and cannot pay for the cheapest one listed, by
// repricing one entry and marking it as a short sale or a foreclosure. Nothing changes while a
// house is in progress, when the listing is empty or when cash covers the lowest price; cash equal
// to that price is enough.
void GameController::CheckIfPlayerIsBroke() {
    if (anyHouseInProgress()) return;
    allhousePrices.clear();
    std::vector<HouseAttributesLogic*> entries;
    if (houseListingScreen) entries = houseListingScreen->GetComponentsInChildren<HouseAttributesLogic>(false);
    for (auto* e : entries) allhousePrices.push_back(e->price);
    std::sort(allhousePrices.begin(), allhousePrices.end());
    if (allhousePrices.empty()) return;
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    const int32_t cash = wallet ? wallet->cash : 0;
    const int32_t lowest = allhousePrices.front();
    if (cash >= lowest) return;
    HouseAttributesLogic* entry = nullptr;
    // Only an entry of normal status at the lowest price qualifies, and the first one found is
    // taken. If the cheapest houses already are short sales or foreclosures, the listing stays as
    // it is.
    for (auto* e : entries)
        if (e->price == lowest && e->hvs == houseValueStatus::normal) {
            entry = e;
            break;
        }
    if (!entry) return;
    // With 48,000 in cash and a cheapest entry of 52,000, the entry is repriced to 47,000.
    entry->price = static_cast<int32_t>(std::trunc(static_cast<double>(cash) - 1000.0));
    if (entry->price <= 4999) entry->price = 15000;
    if (entry->housePrice) entry->housePrice->text = eng::formatN0(entry->price);
    // One draw decides both the status and the banner, so exactly one of the two banners is on and
    // it agrees with hvs.
    const bool shortSale = eng::Random::Range(0, 2) == 1;
    entry->hvs = shortSale ? houseValueStatus::shortSale : houseValueStatus::foreClosure;
    eng::SetActiveSelf(entry->shortsaleBanner.get(), shortSale);
    eng::SetActiveSelf(entry->foreclosureBanner.get(), !shortSale);
}

// Looks at each window's own active flag, not at whether its parents are shown. Empty slots in the
// list are skipped.
bool GameController::IsAnyWindowOpen() {
    for (const auto& w : windows)
        if (w && w->activeSelf()) return true;
    return false;
}

// Puts the scene back to rest after a move between houses: arrows set for the current index, the
// swipe canvas off and the normal house canvas on.
void GameController::SwitchCanvas() {
    auto arrowImage = [](const eng::Ref<eng::Object>& arrow) -> eng::Image* {
        return arrow ? arrow->GetComponent<eng::Image>() : nullptr;
    };
    eng::Image* next = arrowImage(NextButtonObject);
    eng::Image* previous = arrowImage(PreviousButtonObject);
    // Both arrows are switched on first, so that only the ends need handling below. With three
    // houses, index 0 hides the previous arrow, index 2 hides the next one and index 1 keeps both;
    // a single house hides both.
    if (next) next->setEnabled(true);
    if (previous) previous->setEnabled(true);
    const CurrentActiveHouses* panel = CurrentActiveHouses::Instance();
    const int count = panel ? static_cast<int>(panel->activeHouses.size()) : 0;
    if (index == 0 && previous) previous->setEnabled(false);
    if (count == 1) {
        if (next) next->setEnabled(false);
        if (previous) previous->setEnabled(false);
    }
    if (index + 1 == count && next) next->setEnabled(false);
    if (swipeCanvas) swipeCanvas->setEnabled(false);
    if (houseBaseCanvas) houseBaseCanvas->setEnabled(true);
    if (Swiper) Swiper->SetTrigger("Idle");
    eng::SetActiveSelf(signs.get(), true);
}

// The gaps between prompts grow by one each time, from 3 sales between the first two to 10 between
// the last two, and after 54 no count matches. The match is exact, so a count that is passed over
// is not made up for later.
bool GameController::IsRatingPromptCount(int count) {
    static const int counts[] = {2, 5, 9, 14, 20, 27, 35, 44, 54};
    return std::find(std::begin(counts), std::end(counts), count) != std::end(counts);
}

void GameController::CheckAppStoreRating() {
    // Any value other than 0 stored under "rate" turns the prompt off for good as far as this
    // check goes.
    if (eng::Prefs::GetInt("rate", 0) != 0) return;
    // A sale asks before the portfolio opens: a row counts when it is shown itself.
    int count = 0;
    if (portfolioScreen)
        for (const auto* row : portfolioScreen->GetComponentsInChildren<TransactionLogic>(true))
            count += row->object().activeSelf();
    if (IsRatingPromptCount(count)) eng::SetActiveSelf(rateUsPopup.get(), true);
}

// Sets the two animator flags against each other, clearing one before raising the other so that
// they are never both on. The forward flag is passed in because the two animators spell it
// differently: "Drop" for cash and "drop" for gems.
void GameController::dropAnimation(eng::Animator* anim, const char* dropName, bool _isReverse) {
    if (!anim) return;
    if (_isReverse) {
        anim->SetBool(dropName, false);
        anim->SetBool("dropreverse", true);
    } else {
        anim->SetBool("dropreverse", false);
        anim->SetBool(dropName, true);
    }
}

void GameController::CashDropAnimation(bool _isReverse) {
    dropAnimation(cashAnim.get(), "Drop", _isReverse);
    // The flags stay up until they are cleared, so a timed call lowers them once the animation has
    // had its time.
    after(kDropAnimSeconds, [this] { StopCashDropAnim(); }, "StopCashDropAnim");
}

void GameController::GemsDropAnimation(bool _isReverse) {
    dropAnimation(gemAnim.get(), "drop", _isReverse);
    after(kDropAnimSeconds, [this] { StopGemsDropAnim(); }, "StopGemsDropAnim");
}

void GameController::StopCashDropAnim() {
    if (!cashAnim) return;
    cashAnim->SetBool("Drop", false);
    cashAnim->SetBool("dropreverse", false);
}

void GameController::StopGemsDropAnim() {
    if (!gemAnim) return;
    gemAnim->SetBool("drop", false);
    gemAnim->SetBool("dropreverse", false);
}

// The shared path of both purchase kinds. A balance below the cost opens the matching popup and
// ends there: neither callback nor onError is called, so a caller must not wait for either. A
// balance equal to the cost passes and leaves 0. Without a wallet the balance counts as 0.
void GameController::customPurchase(CurrencyType currency, int32_t cost, std::function<void()> callback,
                                    PurchaseRefused onError) {
    PlayerDataWarehouse* wallet = PlayerDataWarehouse::Instance();
    const bool gems = currency == CurrencyType::gems;
    const int32_t balance = wallet ? (gems ? wallet->gems : wallet->cash) : 0;
    if (balance < cost) {
        eng::SetActiveSelf((gems ? noGemsPopups : noMoneyPopup).get(), true);
        return;
    }
    // The answer is not waited for: no success handler is given, the purchase goes on below, and a
    // refusal by the backend reaches the caller separately through onError. A caller therefore has
    // to be able to undo what its callback did.
    if (auto* gateway = PlayfabManager::Instance()) gateway->SubtractUserCurrency(cost, CurrencyCode(currency), nullptr, std::move(onError));
    eng::SetActiveSelf(miniLoading.get(), false);
    // The wallet is given the new balance, not the difference: 50 gems less a cost of 20 passes
    // 30. It is updated before the callback, so code run there already sees the reduced amount.
    if (wallet) wallet->ChangeVirtualCurrency(currency, balance - cost);
    if (callback) callback();
}

void GameController::CustomPurchaseGem(int32_t gemCost, std::function<void()> callback, PurchaseRefused onError) {
    customPurchase(CurrencyType::gems, gemCost, std::move(callback), std::move(onError));
}

void GameController::CustomPurchaseMoney(int32_t moneyCost, std::function<void()> callback,
                                         PurchaseRefused onError) {
    customPurchase(CurrencyType::cash, moneyCost, std::move(callback), std::move(onError));
}

// Gathers house objects from three places, drops the sold ones from the panel, then destroys the
// copies and empties the template for reuse. Houses that are not sold are left untouched.
void GameController::CleanSoldHouses() {
    // A sold house has usually left the houses in progress already (the only house stays on
    // screen as SOLD, and so does "lasthouse" after a restart): every house object counts.
    std::vector<HouseBaseValueHolder*> records;
    if (houseBaseParent) records = houseBaseParent->GetComponentsInChildren<HouseBaseValueHolder>(true);
    // The same record can be reached through the parent, the template reference and the panel.
    // Duplicates are filtered out so that no object is destroyed twice. Lists hold few houses, so
    // a linear search will do.
    auto add = [&records](eng::Object* o) {
        auto* record = o ? o->GetComponent<HouseBaseValueHolder>() : nullptr;
        if (record && std::find(records.begin(), records.end(), record) == records.end()) records.push_back(record);
    };
    add(houseBase.get());
    if (CurrentActiveHouses* panel = CurrentActiveHouses::Instance()) {
        for (const auto& h : panel->activeHouses) add(h.get());
        // Sold houses leave the panel before their objects are destroyed below, so the panel is
        // not left pointing at them. Empty references and objects without a record are kept.
        std::erase_if(panel->activeHouses, [](const eng::Ref<eng::Object>& h) {
            const HouseBaseValueHolder* record = h ? h->GetComponent<HouseBaseValueHolder>() : nullptr;
            return record && record->isSold;
        });
    }
    for (HouseBaseValueHolder* record : records) {
        if (!record->isSold) continue;
        if (&record->object() != houseBase.get()) {
            world().Destroy(&record->object());
            continue;
        }
        // The template stays for the houses to come, empty again.
        record->isSold = false;
        // Raising the flag lets takeHouseBase hand the template out again; otherwise the next
        // house would be a copy while the template stood unused.
        record->isTemplate = true;
        if (auto* image = record->object().GetComponent<eng::Image>()) {
            image->sprite = eng::Picture();
            image->setEnabled(false);
        }
    }
}

// Fades the camera to gray while startGrayScale is set, then handles swiping and the delay
// countdown. swipeLock holds back only the swipe; the countdown goes on.
void GameController::Update() {
    if (startGrayScale) {
        if (auto* gray = grayscaleOf(cam); gray && gray->rampOffset > 0) {
            // Scaled by frame time, so the fade lasts equally long at any frame rate: from an
            // offset of 1 at a speed of 2 it takes about half a second.
            gray->rampOffset -= eng::Time::deltaTime() * graySpeed;
            if (gray->rampOffset < 0) startGrayScale = false;
        }
    }
    if (!swipeLock) Swipe();
    countDownDelay();
}

// Measures time in the background with the real-time clock. Paused at second 120 and resumed at
// 165, resumeDelayClock receives 45, so delays can account for time in which Update did not run.
void GameController::OnApplicationPause(bool paused) {
    const float now = static_cast<float>(eng::Time::realtimeSinceStartup());
    if (paused) timeWhenPause = now;
    else resumeDelayClock(now - timeWhenPause);
}

// Pairs members with the names the engine knows them by. The compiler does not compare text and
// member, so renaming one means checking the other, odd spellings included. A new member stays
// unknown to the engine until it is added here. paidPurchase is not listed: it is read afresh from
// the player data at each start and emptied once it is resumed.
void GameController::describe(eng::Describe<GameController>& d) {
    d.field("d", &GameController::d).notStored();
    d.field("allhousePrices", &GameController::allhousePrices);
    d.field("startGrayScale", &GameController::startGrayScale);
    d.field("graySpeed", &GameController::graySpeed);
    d.field("swipeLock", &GameController::swipeLock);
    d.field("canContinueTut", &GameController::canContinueTut);
    d.field("isiPhoneX", &GameController::isiPhoneX);
    d.field("windows", &GameController::windows);
    d.field("timeWhenPause", &GameController::timeWhenPause);
    d.field("houseConditionArray", &GameController::houseConditionArray);
    d.field("colorMaxHouse", &GameController::colorMaxHouse);
    d.field("index", &GameController::index);
    d.field("rainTimer", &GameController::rainTimer);
    d.field("dt", &GameController::dt);
    d.field("cashText", &GameController::cashText);
    d.field("gemsText", &GameController::gemsText);
    d.field("loadingCanvas", &GameController::loadingCanvas);
    d.field("houseListingScreen", &GameController::houseListingScreen);
    d.field("defaultBG", &GameController::defaultBG);
    d.field("houseBase", &GameController::houseBase);
    d.field("houseBaseParent", &GameController::houseBaseParent);
    d.field("currentActiveHouse", &GameController::currentActiveHouse);
    d.field("openHouseScreen", &GameController::openHouseScreen);
    d.field("portfolioScreen", &GameController::portfolioScreen);
    d.field("recordObject", &GameController::recordObject);
    d.field("recordObjectParent", &GameController::recordObjectParent);
    d.field("totalBuyPriceText", &GameController::totalBuyPriceText);
    d.field("totalRepairsText", &GameController::totalRepairsText);
    d.field("totalSalePriceText", &GameController::totalSalePriceText);
    d.field("totalProfitText", &GameController::totalProfitText);
    d.field("cam", &GameController::cam);
    d.field("soldSign", &GameController::soldSign);
    d.field("rentedSign", &GameController::rentedSign);
    d.field("cashAnim", &GameController::cashAnim);
    d.field("gemAnim", &GameController::gemAnim);
    d.field("rateUsPopup", &GameController::rateUsPopup);
    d.field("noGemsPopups", &GameController::noGemsPopups);
    d.field("noMoneyPopup", &GameController::noMoneyPopup);
    d.field("miniLoading", &GameController::miniLoading);
    d.field("errorPopup", &GameController::errorPopup);
    d.field("LeaderboardScreen", &GameController::LeaderboardScreen);
    d.field("renovationScreen", &GameController::renovationScreen);
    d.field("NextButtonObject", &GameController::NextButtonObject);
    d.field("PreviousButtonObject", &GameController::PreviousButtonObject);
    d.field("swipeCanvas", &GameController::swipeCanvas);
    d.field("houseBaseCanvas", &GameController::houseBaseCanvas);
    d.field("Swiper", &GameController::Swiper);
    d.field("signs", &GameController::signs);
    d.method("UpdateCurrencies", &GameController::UpdateCurrencies);
    d.method("GetPendingHouses", &GameController::GetPendingHouses);
    d.method("BeginGameScene", &GameController::BeginGameScene);
    d.method("CheckIfPlayerIsBroke", &GameController::CheckIfPlayerIsBroke);
    d.method("IsAnyWindowOpen", &GameController::IsAnyWindowOpen);
    d.method("SwitchCanvas", &GameController::SwitchCanvas);
    d.method("CheckAppStoreRating", &GameController::CheckAppStoreRating);
    d.method("CashDropAnimation", &GameController::CashDropAnimation);
    d.method("GemsDropAnimation", &GameController::GemsDropAnimation);
    d.method("StopCashDropAnim", &GameController::StopCashDropAnim);
    d.method("StopGemsDropAnim", &GameController::StopGemsDropAnim);
    d.method("CleanSoldHouses", &GameController::CleanSoldHouses);
    // weather and renovation delays
    d.field("isRaining", &GameController::isRaining);
    d.field("isFlooringDelay", &GameController::isFlooringDelay);
    d.field("isBathroomDelay", &GameController::isBathroomDelay);
    d.field("isKitchenDelay", &GameController::isKitchenDelay);
    d.field("isStartRainingTimer", &GameController::isStartRainingTimer);
    d.field("isFallingLeaves", &GameController::isFallingLeaves);
    d.field("leavesParticles", &GameController::leavesParticles);
    d.field("rainTimerPause", &GameController::rainTimerPause);
    d.field("delayCountMax", &GameController::delayCountMax);
    d.field("stopRainPriceGems", &GameController::stopRainPriceGems);
    d.field("houseIndexForRain", &GameController::houseIndexForRain);
    d.field("rainPopup", &GameController::rainPopup);
    d.field("rainPopupText", &GameController::rainPopupText);
    d.field("stopRainPopup", &GameController::stopRainPopup);
    d.field("stopRainPopupText", &GameController::stopRainPopupText);
    d.field("RainStopPriceText", &GameController::RainStopPriceText);
    d.field("rainButtonObject", &GameController::rainButtonObject);
    d.field("rainButtonTimerText", &GameController::rainButtonTimerText);
    d.field("RainParticle", &GameController::RainParticle);
    d.field("weatherDelaySpriteBig", &GameController::weatherDelaySpriteBig);
    d.field("electricDelaySpriteBig", &GameController::electricDelaySpriteBig);
    d.field("materialDelaySpriteBig", &GameController::materialDelaySpriteBig);
    d.field("waterDamagerDelaySpriteBig", &GameController::waterDamagerDelaySpriteBig);
    d.field("weatherDelaySpriteBigStop", &GameController::weatherDelaySpriteBigStop);
    d.field("electricDelaySpriteBigStop", &GameController::electricDelaySpriteBigStop);
    d.field("materialDelaySpriteBigStop", &GameController::materialDelaySpriteBigStop);
    d.field("waterDamagerDelaySpriteBigStop", &GameController::waterDamagerDelaySpriteBigStop);
    d.field("weatherDelayButtonIcon", &GameController::weatherDelayButtonIcon);
    d.field("electricDelayButtonIcon", &GameController::electricDelayButtonIcon);
    d.field("materialDelayButtonIcon", &GameController::materialDelayButtonIcon);
    d.field("waterDamageDelayButtonIcon", &GameController::waterDamageDelayButtonIcon);
    d.field("instRainBox", &GameController::instRainBox);
    d.field("instRainArrow", &GameController::instRainArrow);
    d.method("CalculateDelayCountMax", &GameController::CalculateDelayCountMax);
    d.method("HeavyRainParticle", &GameController::HeavyRainParticle);
    d.method("DelayedRainCheck", &GameController::DelayedRainCheck);
    d.method("WithoutChanceRainActivation", &GameController::WithoutChanceRainActivation);
    d.method("CheckRainSystemForHouseIndex", &GameController::CheckRainSystemForHouseIndex);
    d.method("DeactivateRain", &GameController::DeactivateRain);
    d.method("DisplayRainPopup", &GameController::DisplayRainPopup);
    d.method("RainButtonPressed", &GameController::RainButtonPressed);
    d.method("StopRainPurchase", &GameController::StopRainPurchase);
    d.method("disbaleTut", &GameController::disbaleTut);
    d.method("FallingLeaves", &GameController::FallingLeaves);
    d.method("DeactivateFallingLeaves", &GameController::DeactivateFallingLeaves);
    // listing generation and moving between houses in progress
    d.field("houselevel", &GameController::houselevel);
    d.field("houseColor", &GameController::houseColor);
    d.field("houseCondition", &GameController::houseCondition);
    d.field("lastHouseLevel", &GameController::lastHouseLevel);
    d.field("lastHouseColor", &GameController::lastHouseColor);
    d.field("houseImage", &GameController::houseImage);
    d.field("houseID", &GameController::houseID);
    d.field("price", &GameController::price);
    d.field("bedroomsCount", &GameController::bedroomsCount);
    d.field("bathroomsCount", &GameController::bathroomsCount);
    d.field("space", &GameController::space);
    d.field("paint", &GameController::paint);
    d.field("flooring", &GameController::flooring);
    d.field("bathroom", &GameController::bathroom);
    d.field("kitchen", &GameController::kitchen);
    d.field("roof", &GameController::roof);
    d.field("curb", &GameController::curb);
    d.field("address", &GameController::address);
    d.field("isOneStory", &GameController::isOneStory);
    d.field("addressPool", &GameController::addressPool);
    d.field("houseTemplate", &GameController::houseTemplate);
    d.field("houseParent", &GameController::houseParent);
    d.field("temp", &GameController::temp);
    d.field("isNeedToRaisePrices", &GameController::isNeedToRaisePrices);
    d.field("lastHousePrice", &GameController::lastHousePrice);
    d.field("immediateSwipe", &GameController::immediateSwipe);
    d.field("firstPressPos", &GameController::firstPressPos);
    d.field("secondPressPos", &GameController::secondPressPos);
    d.field("currentSwipe", &GameController::currentSwipe);
    d.field("swipeHouse1", &GameController::swipeHouse1);
    d.field("swipeHouse2", &GameController::swipeHouse2);
    d.field("swipeHouse3", &GameController::swipeHouse3);
    d.field("temp1", &GameController::temp1);
    d.method("GenerateHouse", &GameController::GenerateHouse);
    d.method("PostHouseGeneration", &GameController::PostHouseGeneration);
    d.method("NextButton", &GameController::NextButton);
    d.method("PreviousButton", &GameController::PreviousButton);
    d.method("MoveToHouse", &GameController::MoveToHouse);
    d.method("RefreshArrows", &GameController::RefreshArrows);
    d.method("Swipe", &GameController::Swipe);
    d.method("RemoveHouse", &GameController::RemoveHouse);
    d.method("PostRemoval", &GameController::PostRemoval);
    d.method("RemoveNow", &GameController::RemoveNow);
}

ENG_COMPONENT(GameController);

}  // namespace game
