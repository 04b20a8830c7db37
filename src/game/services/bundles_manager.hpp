#pragma once
// Downloads the house picture bundles the player needs and hands each picture to the
// picture index. During loading it asks for the addresses of a prioritised list one after
// another, each bundle of it once however many entries name it, and reports the progress
// the loading bar waits for; the bundles themselves load and decode on the cache's worker
// threads side by side. During play it fetches single bundles on demand. Bundles go through
// the versioned download cache, so a later start reads them from disk.
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "game/common/single_instance.hpp"
#include "platform/backend/backend_client.hpp"

namespace plat {
class DownloadCache;
}

namespace game {

class BundlesManager : public eng::Component, public SingleInstance<BundlesManager> {
public:
    std::vector<std::string> PriorityPlayfabAssetPaths;
    std::vector<std::string> playfabAssetPaths;
    int32_t assetPathsindex = -1;
    std::string playfabPathPrefix;
    std::string playfabPathPrefixANDROID;
    std::string playfabPathPrefixIOS;
    std::string BundleURL;
    int32_t version = 1;
    int32_t numberOfAssetsToLoadTheGameThreshold = 6;
    float progressRatio = 0;
    float progressAdditions = 0;
    std::string AssetName;
    bool isOnDemand = false;
    std::vector<std::string> onDemandHouseIDs;
    eng::Ref<eng::Object> noInternetPopup;

    // Loading: the predicted houses join the list, which is frozen and fetched in order.
    void UpdateAssetPathListWithPriority();
    // The next bundle of the list.
    void InitAssetBundleCheckAndDownload();
    // One bundle now, beside the list.
    void InitAssetBundleCheckAndDownload(const std::string& _houseID);
    void GetURLSuccess(const eng::Json& result, const std::string& _contentKey, bool _ofList);
    void GetURLFailed(const plat::BackendError& error, bool _ofList);

    // playfabPathPrefix + the id cut before its first '_'.
    std::string ContentKey(const std::string& _houseID) const;

    // The list stopped at a bundle whose address could not be had for now (the loading
    // screen offers to try again); RetryStoppedList fetches on from that bundle. A key the
    // backend does not know is skipped instead.
    bool IsListStopped() const { return listStopped_; }
    void RetryStoppedList();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void describe(eng::Describe<BundlesManager>& d);

private:
    void requestURL(const std::string& contentKey, bool ofList);
    eng::Routine DownloadAndCache(std::string url, std::string contentKey, bool ofList);
    // A bundle has been dealt with, arrived or not: the bar may go on to its share (for a
    // bundle of the list, the share of every entry naming it).
    void bundleDone(const std::string& contentKey, bool ofList);
    plat::DownloadCache* cache();

    std::unique_ptr<plat::DownloadCache> ownedCache_;  // when the app set up none
    bool listStopped_ = false;
    bool listRequestOut_ = false;  // an address of the list is being asked for
    // Entries of the frozen list by content key, counted once their bundle is dealt with;
    // a key is fetched for its first entry only.
    std::map<std::string, int32_t> listEntries_;
    std::set<std::string> listAsked_;
};

}  // namespace game
