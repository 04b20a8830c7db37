/*
 * Fetches house bundles and hands their pictures to the houses holder while feeding the loading
 * progress. A list of ids is walked one address request at a time, and each address starts its own
 * download routine, so several downloads can overlap. Single houses can be fetched beside the
 * list. A permanent refusal skips an entry, while another failure stops the list until
 * RetryStoppedList. The index, the set of keys asked for and the count of entries per key must
 * stay in step for this to work.
 */
#include "game/services/bundles_manager.hpp"

#include <cmath>
#include <optional>
#include <utility>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/prediction_values.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/services/internet_check.hpp"
#include "game/ui/loading_manager.hpp"
#include "platform/download_cache/download_cache.hpp"
#include "platform/web/picture_store.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {
namespace {

// "12_3" becomes "12"; an id without an underscore is kept whole, because find then returns npos
// and substr takes everything.
std::string cutAtUnderscore(const std::string& id) { return id.substr(0, id.find('_')); }

// The backend answered that the key names no bundle: asking again gets the same answer.
bool isPermanent(const plat::BackendError& error) {
    return error.code == plat::BackendError::NotFound || error.code == plat::BackendError::InvalidParameters;
}

}  // namespace

void BundlesManager::Awake() {
    if (!ClaimInstance(this)) return;
    playfabPathPrefix = playfabPathPrefixANDROID;
}

void BundlesManager::Start() {
    // The ratio is the progress one list entry is worth: a threshold of 20 gives 5. A threshold of
    // 0 gives 0 rather than a division by zero.
    progressRatio = numberOfAssetsToLoadTheGameThreshold > 0 ? 100.0f / numberOfAssetsToLoadTheGameThreshold : 0;
}

void BundlesManager::OnDestroy() {
    // Its threads post into the world: they stop while the world still stands.
    if (ownedCache_) ownedCache_->shutdown();
}

// Prefers the world's shared cache and otherwise creates one on first use, which later calls
// return again.
plat::DownloadCache* BundlesManager::cache() {
    if (auto* shared = world().service<plat::DownloadCache>()) return shared;
    if (!ownedCache_) {
        const auto& data = world().options().dataDir;
        ownedCache_ = std::make_unique<plat::DownloadCache>(
            data.empty() ? std::filesystem::path() : data / plat::DownloadCache::kFolderName, world());
    }
    return ownedCache_.get();
}

// Ids that differ only after the underscore give the same key, and so share one bundle.
std::string BundlesManager::ContentKey(const std::string& _houseID) const {
    return playfabPathPrefix + cutAtUnderscore(_houseID);
}

void BundlesManager::UpdateAssetPathListWithPriority() {
    if (const PredictionValues* prediction = PredictionValues::Instance())
        PriorityPlayfabAssetPaths.insert(PriorityPlayfabAssetPaths.end(), prediction->predictedValuesBuffer.begin(),
                                         prediction->predictedValuesBuffer.end());
    const auto length = static_cast<int32_t>(PriorityPlayfabAssetPaths.size());
    // The threshold is only ever raised: from 20 to a list of 25 the ratio drops from 5 to 4. A
    // shorter list keeps the ratio, so 15 entries at 5 bring 75 by themselves.
    if (length > numberOfAssetsToLoadTheGameThreshold) {
        numberOfAssetsToLoadTheGameThreshold = length;
        progressRatio = 100.0f / static_cast<float>(length);
    }
    playfabAssetPaths = PriorityPlayfabAssetPaths;
    listEntries_.clear();
    listAsked_.clear();
    // Entries are counted per bundle before the first request, because bundleDone reads these
    // counts to credit repeats.
    for (const std::string& id : playfabAssetPaths) ++listEntries_[ContentKey(id)];
    InitAssetBundleCheckAndDownload();
    if (LoadingManager* loading = LoadingManager::Instance()) loading->LoginCanvasImmediateDeactivateDelayed();
}

// Moves on to the next entry whose bundle was not asked for yet and requests it. The index is
// advanced before use, so between calls it names the entry last requested, which the failure and
// retry paths rely on. Past the end it requests nothing.
void BundlesManager::InitAssetBundleCheckAndDownload() {
    for (;;) {
        ++assetPathsindex;
        if (assetPathsindex >= static_cast<int32_t>(playfabAssetPaths.size())) return;
        std::string key = ContentKey(playfabAssetPaths[static_cast<size_t>(assetPathsindex)]);
        // A repeat is counted with the first entry of its bundle.
        if (listAsked_.insert(key).second) {
            requestURL(key, true);
            return;
        }
    }
}

// Fetches one house outside the list; neither the index nor the set of keys asked for is touched.
void BundlesManager::InitAssetBundleCheckAndDownload(const std::string& _houseID) {
    eng::Log::debug("InitAssetBundleCheckAndDownload houseid: " + _houseID);
    const std::string id = cutAtUnderscore(_houseID);
    if (id != _houseID) eng::Log::debug(id);
    requestURL(ContentKey(id), false);
}

void BundlesManager::requestURL(const std::string& contentKey, bool ofList) {
    PlayfabManager* gateway = PlayfabManager::Instance();
    if (!gateway) {
        GetURLFailed(plat::BackendError{0, "no backend gateway"}, ofList);
        return;
    }
    // Set before the call, so that a reply arriving during the call clears the flag and is not
    // overwritten.
    if (ofList) listRequestOut_ = true;
    eng::Ref<BundlesManager> self(this);
    gateway->GetAssetBundleURL(
        contentKey,
        [self, contentKey, ofList](const eng::Json& result) {
            if (self) self->GetURLSuccess(result, contentKey, ofList);
        },
        [self, ofList](const plat::BackendError& error) {
            if (self) self->GetURLFailed(error, ofList);
        });
}

void BundlesManager::GetURLSuccess(const eng::Json& result, const std::string& _contentKey, bool _ofList) {
    const auto url = result.is_object() ? result.find("URL") : result.end();
    // A reply without a text "URL" yields an empty address, which still goes through the download
    // routine under its content key.
    BundleURL = url != result.end() && url->is_string() ? url->get<std::string>() : "";
    startRoutine(DownloadAndCache(BundleURL, _contentKey, _ofList));
    if (!_ofList) return;
    // The next address is asked for while this bundle loads, so the bundles decode side by side.
    listRequestOut_ = false;
    // The flag is cleared first, because this call sets it again if another entry is requested.
    InitAssetBundleCheckAndDownload();
}

// For a single fetch a failure ends with the log and, when the service is unavailable, the popup.
// For the list it either skips the entry or stops the walk.
void BundlesManager::GetURLFailed(const plat::BackendError& error, bool _ofList) {
    if (_ofList) listRequestOut_ = false;
    if (error.code == plat::BackendError::ServiceUnavailable) {
        // The popup set with the first scene is gone in the game scene; the probe's serves there.
        if (noInternetPopup) noInternetPopup->SetActive(true);
        else if (InternetCheck* probe = InternetCheck::Instance()) probe->EnableNoInternetConnectionPopup();
    }
    eng::Log::error("Get URL Failed error: " + PlayfabManager::ErrorText(error));
    if (!_ofList) return;
    if (isPermanent(error)) {
        // Skipped as a failed download is, or the retry would ask for it for ever.
        if (assetPathsindex < static_cast<int32_t>(playfabAssetPaths.size()))
            bundleDone(ContentKey(playfabAssetPaths[static_cast<size_t>(assetPathsindex)]), true);
        // bundleDone moves the list on only for single fetches, so the walk has to be continued
        // here.
        InitAssetBundleCheckAndDownload();
        return;
    }
    // The list ends here; the loading screen would wait for ever without a way to go on.
    listStopped_ = true;
    if (LoadingManager* loading = LoadingManager::Instance()) loading->ShowLoadFailed();
}

void BundlesManager::RetryStoppedList() {
    if (!listStopped_) return;
    listStopped_ = false;
    // The bundle that stopped the list is asked for again.
    if (assetPathsindex >= 0 && assetPathsindex < static_cast<int32_t>(playfabAssetPaths.size()))
        listAsked_.erase(ContentKey(playfabAssetPaths[static_cast<size_t>(assetPathsindex)]));
    // The walk advances before it requests, so stopped at entry 7 the index goes back to 6 and 7
    // is requested again. Its key had to leave the set first, or the entry would be passed over as
    // a repeat.
    --assetPathsindex;
    InitAssetBundleCheckAndDownload();
}

// Credits a finished or skipped bundle to the progress. A single fetch counts as one entry; a list
// bundle counts for all entries sharing its key, so three entries at a ratio of 5 add 15 at once.
void BundlesManager::bundleDone(const std::string& contentKey, bool ofList) {
    int32_t entries = 1;
    if (ofList) {
        auto it = listEntries_.find(contentKey);
        // The count is swapped for 0, so a bundle reported twice is credited once.
        entries = it != listEntries_.end() ? std::exchange(it->second, 0) : 0;
    }
    for (int32_t i = 0; i < entries; ++i) progressAdditions += progressRatio;
    // Sums of a third or a sixth fall a hair short of 100 in single precision.
    if (progressAdditions < 100 && progressAdditions > 99.99f) progressAdditions = 100;
    if (LoadingManager* loading = LoadingManager::Instance()) loading->beginLoading = true;
    // A single fetch moves a list on that is waiting for nothing else.
    if (!ofList && !listRequestOut_ && !listStopped_) InitAssetBundleCheckAndDownload();
}

// The texts are taken by value because the routine lives on over many frames, while BundleURL is
// overwritten by the next reply.
eng::Routine BundlesManager::DownloadAndCache(std::string url, std::string contentKey, bool ofList) {
    plat::DownloadCache* downloads = cache();
    while (!downloads->ready()) co_await nextFrame();

    // The callback and the routine share ownership of this slot, so a late result still has
    // somewhere valid to land if the routine is gone.
    auto arrived = std::make_shared<std::optional<plat::BundleLoad>>();
    downloads->loadOrDownload(url, contentKey, version, [arrived](plat::BundleLoad load) { *arrived = std::move(load); });
    // A frame at a time rather than through a waiting predicate: the compiler mishandles
    // temporaries inside co_await expressions.
    while (!arrived->has_value()) co_await nextFrame();
    plat::BundleLoad load = std::move(**arrived);
    if (!load.discarded.empty()) eng::Log::error("Download cache: discarded " + contentKey + ": " + load.discarded);

    // Runs before the result is checked, so a failed download advances the progress too and can't
    // hold up the loading screen.
    bundleDone(contentKey, ofList);

    if (!load.bundle) {
        eng::Log::error("WWW download had an error:" + load.error + " at URL : " + url);
        co_return;
    }
    AssetName = load.bundle->key;
    // The picture is moved out of the load into the store; the key is left in place, as it is
    // still needed for the house.
    const eng::Picture picture = plat::PictureStore::of(world()).add(load.bundle->key, std::move(load.bundle->picture));
    if (HousesHolderManager* houses = HousesHolderManager::Instance())
        houses->AddHouse(picture, load.bundle->key, isOnDemand);
    eng::Log::debug("unloadAsset");
}

void BundlesManager::describe(eng::Describe<BundlesManager>& d) {
    d.field("PriorityPlayfabAssetPaths", &BundlesManager::PriorityPlayfabAssetPaths);
    d.field("playfabAssetPaths", &BundlesManager::playfabAssetPaths);
    d.field("assetPathsindex", &BundlesManager::assetPathsindex);
    d.field("playfabPathPrefix", &BundlesManager::playfabPathPrefix);
    d.field("playfabPathPrefixANDROID", &BundlesManager::playfabPathPrefixANDROID);
    d.field("playfabPathPrefixIOS", &BundlesManager::playfabPathPrefixIOS);
    d.field("BundleURL", &BundlesManager::BundleURL);
    d.field("version", &BundlesManager::version);
    d.field("numberOfAssetsToLoadTheGameThreshold", &BundlesManager::numberOfAssetsToLoadTheGameThreshold);
    d.field("progressRatio", &BundlesManager::progressRatio);
    d.field("progressAdditions", &BundlesManager::progressAdditions);
    d.field("AssetName", &BundlesManager::AssetName);
    d.field("isOnDemand", &BundlesManager::isOnDemand);
    d.field("onDemandHouseIDs", &BundlesManager::onDemandHouseIDs);
    d.field("noInternetPopup", &BundlesManager::noInternetPopup);
    d.method("UpdateAssetPathListWithPriority", &BundlesManager::UpdateAssetPathListWithPriority);
    // The name is overloaded, so each cast picks which of the two versions is registered.
    d.method("InitAssetBundleCheckAndDownload",
             static_cast<void (BundlesManager::*)()>(&BundlesManager::InitAssetBundleCheckAndDownload));
    d.method("InitAssetBundleCheckAndDownload",
             static_cast<void (BundlesManager::*)(const std::string&)>(&BundlesManager::InitAssetBundleCheckAndDownload));
    d.method("RetryStoppedList", &BundlesManager::RetryStoppedList);
}

ENG_COMPONENT(BundlesManager);

}  // namespace game
