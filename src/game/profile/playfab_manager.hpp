#pragma once
// The one way from the game to the backend and the social network, and the place where the
// push service starts. Every backend operation builds one request and hands the caller's
// two callbacks to the backend client unchanged: no queueing, retries or caching here.
// It also keeps how the player is signed in, for the sign-in screens, leaderboards and HUD.
//
// The backend client, social network, push service and credential store are services of
// the world (plat::BackendClient, game::SocialSdk or plat::SocialNetwork, plat::PushService,
// plat::SecureStore).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "game/common/single_instance.hpp"
#include "game/profile/picture_file.hpp"
#include "game/profile/social_sdk.hpp"
#include "platform/backend/backend_client.hpp"
#include "platform/push/push_service.hpp"

namespace plat {
class SecureStore;
}

namespace game {

class PlayfabManager : public eng::Component, public SingleInstance<PlayfabManager> {
public:
    using OnSuccess = std::function<void(const eng::Json&)>;
    using OnError = std::function<void(const plat::BackendError&)>;
    using DataMap = std::map<std::string, std::string>;
    using KeyList = std::vector<std::string>;

    // ---- scene references ----
    eng::Ref<eng::Object> LoginCanvas;
    eng::Ref<eng::Object> UpdateEmptyNamePopup;

    // ---- sign-in state ----
    std::string FBUserName;
    std::string FBUserEmail;
    std::string FBAccessToken;  // memory only, never shown or logged
    std::string _AvatarURL;
    eng::Picture _profilePic;    // "FBME" once a picture is held
    PngPicture profilePicture;   // the picture itself
    std::string playFabSessionTicket;  // never shown or logged
    std::string playFabSilentId;
    std::string playfabID;
    bool isDeviceAuth = false;
    bool isLoggedInWithEmail = false;
    bool isLoggedInWithFacebook = false;
    bool isFacebookLinking = false;
    bool shouldUpdateName = false;

    // Push messages for this player received in this run, oldest first.
    std::vector<plat::PushNotice> notices;
    // Called with every push message as it arrives, so a screen can show it.
    void AddNoticeListener(std::function<void(const plat::PushNotice&)> listener);

    static constexpr const char* kProfilePictureFile = "FBME";

    void Awake() override;
    void Start() override;

    // ---- accounts ----
    void SilentlyAuthenticate(OnSuccess onSuccess, OnError onError);
    void LoginWithEmail(const std::string& _email, const std::string& _password, OnSuccess onSuccess,
                        OnError onError);
    // A player signed in already (by device, say) gets the e-mail sign-in on that same
    // account; only a player who is not signed in registers a new one.
    void SignUpWithEmail(const std::string& _username, const std::string& _email, const std::string& _password,
                         OnSuccess onSuccess, OnError onError);
    void ForgotPassword(const std::string& _email, OnSuccess onSuccess, OnError onError);
    void LoginWithFacebook(bool isLinking);
    void LoginPlayfabWithFacebook(const std::string& _accessToken, OnSuccess onSuccess, OnError onError);
    // With the SDK's current token, kept in FBAccessToken first; ends in the sign-in success.
    void LoginPlayfabWithFacebook();
    void LinkFacebookAccount(const std::string& _accessToken, OnSuccess onSuccess, OnError onError);
    void UpdateDisplayName(const std::string& _displayName, OnSuccess onSuccess, OnError onError);
    void UpdatePlayfabAvatarURL(const std::string& _url);

    // ---- player data, currencies, statistics ----
    void GetUserData(std::optional<KeyList> _getKeys, OnSuccess onSuccess, OnError onError);
    // Public, except an update that sets a personal key, which goes private as a whole.
    void UpdateUserData(std::optional<DataMap> _data, OnSuccess onSuccess, OnError onError,
                        std::optional<KeyList> removeKeys = std::nullopt);
    void FetchPlayerInventoryAndCurrencies(OnSuccess onResult, OnError onError);
    void AddUserCurrency(int32_t _amount, const std::string& _currency, OnSuccess onSuccess, OnError onError);
    void SubtractUserCurrency(int32_t _amount, const std::string& _currency, OnSuccess onSuccess, OnError onError);
    // Takes `_amount` of `_currency` and gives `_toAmount` of `_toCurrency` in one step.
    void ExchangeUserCurrency(int32_t _amount, const std::string& _currency, int32_t _toAmount,
                              const std::string& _toCurrency, OnSuccess onSuccess, OnError onError);
    // Credits one currency of a store receipt; the reply carries the new "Balance".
    void RedeemPurchaseReceipt(const std::string& _receipt, const std::string& _signature, const std::string& _currency,
                               OnSuccess onSuccess, OnError onError);
    void UpdatePlayerStatistics(const std::string& _statisticName, int32_t _statisticValue, OnSuccess onSuccess,
                                OnError onError);

    // ---- leaderboards (rows with display name, avatar URL, locations and statistics) ----
    void GetLeaderboard(const std::string& _statisticName, OnSuccess onSuccess, OnError onError);
    void GetLeaderboardAroundPlayer(const std::string& _statisticName, OnSuccess onSuccess, OnError onError);
    void GetFriendsLeaderboard(const std::string& _statisticName, OnSuccess onSuccess, OnError onError);
    void GetFriendLeaderboardAroundPlayer(const std::string& _statisticName, OnSuccess onSuccess, OnError onError);

    // ---- other ----
    void GetServerTime(OnSuccess onSuccess, OnError onError);
    // A null parameter object sends no parameters.
    void ExecuteCloudScript(const std::string& _functionName, const eng::Json& _functionParameters,
                            OnSuccess onSuccess, OnError onError);
    void GetAssetBundleURL(const std::string& _Key, OnSuccess onSuccess, OnError onError);
    // The items of one version of the title's catalog, under "Catalog".
    void GetCatalogItems(const std::string& _catalogVersion, OnSuccess onSuccess, OnError onError);
    // Data folder + "/Save/" + filename, folder made when missing, file replaced.
    bool SaveTextureToFile(const PngPicture& texture, const std::string& filename);
    // Reads data folder + "/Save/" + filename into _profilePic (drawable at once); false (nothing changed) when
    // the file is missing or not a PNG.
    bool LoadTextureFromFile(const std::string& filename);

    // ---- social-network chains ----
    void FBLinkingSuccess();
    void OnPlayfabLoginWithFacebookSuccess(const eng::Json& reply);

    // The text an error callback logs after its prefix.
    static std::string ErrorText(const plat::BackendError& e);

    static void describe(eng::Describe<PlayfabManager>& d);

private:
    enum GraphReply : unsigned { kNameReply = 1, kEmailReply = 2, kPictureReply = 4, kAllReplies = 7 };
    // The graph replies of the running social-network sign-in.
    struct GraphRound {
        int id = 0;
        bool sent = false;
        unsigned arrived = 0;
        int nameRetries = 0, emailRetries = 0;
        std::vector<std::pair<unsigned, std::function<void()>>> waiting;
    };
    static constexpr int kGraphRetries = 3;

    void call(const std::string& operation, eng::Json args, OnSuccess onSuccess, OnError onError);
    plat::BackendClient* backend() const;
    SocialSdk* sdk();
    plat::SecureStore* secureStore() const;
    void startPush();
    eng::Json leaderboardRequest(const std::string& statistic, bool fromTop, bool friends) const;
    // Keeps the picture and makes _profilePic name it in the world's pictures.
    void holdProfilePicture(PngPicture picture);

    void OnFacebookLogin(int round, const plat::SocialLoginResult& result);
    void sendNameQuery(int round, const std::string& path);
    void sendEmailQuery(int round);
    void sendPictureQuery(int round);
    void graphArrived(int round, unsigned part);
    // Runs `step` once the replies in `need` of the current round are in (at once when no
    // queries were sent, or they are in already).
    void whenGraphArrived(unsigned need, std::function<void()> step);
    void keepToken(const std::string& token);

    GraphRound graph_;
    std::unique_ptr<SocialSdk> ownedSdk_;
    std::vector<std::function<void(const plat::PushNotice&)>> noticeListeners_;
};

}  // namespace game
