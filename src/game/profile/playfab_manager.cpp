/*
 * Turns game requests into named backend operations with JSON arguments and runs the Facebook
 * sign-in that feeds the player's profile. The request methods go through call, which answers with
 * an error when there is no backend. LoginWithFacebook opens a numbered round in graph_;
 * OnFacebookLogin then sends the name, e-mail and picture queries alongside the backend login or
 * link. These finish in any order, so the success handlers pass their profile updates to
 * whenGraphArrived, and graphArrived releases each one once the replies it needs are in.
 */
#include "game/profile/playfab_manager.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "game/profile/account_upgrade_screen.hpp"
#include "game/profile/build_settings.hpp"
#include "game/profile/device_identity.hpp"
#include "game/profile/login_screen.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "platform/secure_store/secure_store.hpp"
#include "platform/backend/backend_client.hpp"
#include "platform/web/picture_store.hpp"

namespace game {
namespace {

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "é" is the
// bytes C3 A9: C3 is counted, A9 is not, so the result is 1 where size() would say 2.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The player's e-mail addresses: no other player may read them.
bool isPersonalKey(const std::string& key) { return key == "Email" || key == "Facebook Email"; }

// Shared by all four leaderboard requests, so their rows carry the same profile parts.
eng::Json profileConstraints() {
    return eng::Json{{"showDisplayName", true}, {"showAvatarUrl", true}, {"showLocations", true},
                     {"showStatistics", true}};
}

}  // namespace

void PlayfabManager::Awake() {}

void PlayfabManager::Start() {
    // A component that fails to claim the instance stops here and starts neither the social SDK
    // nor push.
    if (!ClaimInstance(this)) return;
    isDeviceAuth = false;
    // The callbacks in this file hold a Ref and test it before use, because a reply can come after
    // the component is gone.
    eng::Ref<PlayfabManager> self(this);
    if (SocialSdk* s = sdk())
        s->Init([self] {
            if (self) eng::Log::debug("FB Init Success");
        });
    startPush();
}

void PlayfabManager::startPush() {
    auto* push = world().service<plat::PushService>();
    if (!push) return;
    eng::Ref<PlayfabManager> self(this);
    push->start(kPushAppId, [self](const plat::PushNotice& n) {
        if (!self) return;
        eng::Log::debug("Push notice: " + n.subject + ": " + n.message);
        // Stored before the listeners run, so a listener that looks at notices already finds the
        // new one there.
        self->notices.push_back(n);
        // The loop runs over a copy because a listener may call AddNoticeListener, which could
        // reallocate the vector during the walk. A listener added that way hears the next notice,
        // not this one.
        auto listeners = self->noticeListeners_;
        for (auto& l : listeners)
            if (l) l(n);
    });
}

// Earlier notices are not replayed to a new listener; they remain in notices.
void PlayfabManager::AddNoticeListener(std::function<void(const plat::PushNotice&)> listener) {
    noticeListeners_.push_back(std::move(listener));
}

plat::BackendClient* PlayfabManager::backend() const { return world().service<plat::BackendClient>(); }

plat::SecureStore* PlayfabManager::secureStore() const { return world().service<plat::SecureStore>(); }

// A SocialSdk registered with the world wins. Otherwise one adapter is built over the platform's
// SocialNetwork and reused on later calls. With neither service the result is null, which callers
// have to handle.
SocialSdk* PlayfabManager::sdk() {
    if (auto* s = world().service<SocialSdk>()) return s;
    if (!ownedSdk_)
        if (auto* net = world().service<plat::SocialNetwork>()) ownedSdk_ = std::make_unique<PlatformSocialSdk>(*net);
    return ownedSdk_.get();
}

// Gives logs something to show when the backend sent no message: code 7 with an empty message
// reads "error 7".
std::string PlayfabManager::ErrorText(const plat::BackendError& e) {
    return e.message.empty() ? "error " + std::to_string(e.code) : e.message;
}

// The one way from the request methods to the backend. With no backend the success callback is
// dropped, and a caller that passed no error callback hears nothing at all.
void PlayfabManager::call(const std::string& operation, eng::Json args, OnSuccess onSuccess, OnError onError) {
    if (plat::BackendClient* b = backend()) {
        b->call(operation, std::move(args), std::move(onSuccess), std::move(onError));
        return;
    }
    // No backend in this run: the error still arrives later, as a reply would.
    if (onError)
        world().post([onError = std::move(onError)] { onError(plat::BackendError{plat::BackendError::ServiceUnavailable, "no backend"}); });
}

// ---- accounts ----

void PlayfabManager::SilentlyAuthenticate(OnSuccess onSuccess, OnError onError) {
    call("SilentlyAuthenticate",
         eng::Json{{"deviceId", DeviceUniqueIdentifier(secureStore())},
                   {"deviceModel", DeviceModel()},
                   {"os", OperatingSystem()},
                   {"createAccount", true}},
         std::move(onSuccess), std::move(onError));
}

void PlayfabManager::LoginWithEmail(const std::string& _email, const std::string& _password, OnSuccess onSuccess,
                                    OnError onError) {
    call("LoginWithEmail", eng::Json{{"email", _email}, {"password", _password}}, std::move(onSuccess),
         std::move(onError));
}

void PlayfabManager::SignUpWithEmail(const std::string& _username, const std::string& _email,
                                     const std::string& _password, OnSuccess onSuccess, OnError onError) {
    // A session that is already signed in sends AddUsernamePassword, so the credentials go to the
    // current account instead of asking for a new one. Both branches take the same callbacks, so
    // the caller does not learn which operation ran.
    if (plat::BackendClient* b = backend(); b && b->isSignedIn()) {
        call("AddUsernamePassword", eng::Json{{"email", _email}, {"password", _password}, {"username", _username}},
             std::move(onSuccess), std::move(onError));
        return;
    }
    call("SignUpWithEmail",
         eng::Json{{"email", _email},
                   {"password", _password},
                   {"username", _username},
                   {"requireBothUsernameAndEmail", false}},
         std::move(onSuccess), std::move(onError));
}

void PlayfabManager::ForgotPassword(const std::string& _email, OnSuccess onSuccess, OnError onError) {
    call("ForgotPassword", eng::Json{{"email", _email}}, std::move(onSuccess), std::move(onError));
}

void PlayfabManager::LoginPlayfabWithFacebook(const std::string& _accessToken, OnSuccess onSuccess,
                                              OnError onError) {
    call("LoginPlayfabWithFacebook", eng::Json{{"accessToken", _accessToken}, {"createAccount", true}},
         std::move(onSuccess), std::move(onError));
}

void PlayfabManager::LoginPlayfabWithFacebook() {
    SocialSdk* s = sdk();
    // The token is kept in a member so that OnPlayfabLoginWithFacebookSuccess stores the very
    // token this login used, even if the SDK has moved on to another by then. Without an SDK an
    // empty token is sent.
    FBAccessToken = s ? s->CurrentAccessToken() : "";
    eng::Ref<PlayfabManager> self(this);
    LoginPlayfabWithFacebook(
        FBAccessToken,
        [self](const eng::Json& reply) {
            if (self) self->OnPlayfabLoginWithFacebookSuccess(reply);
        },
        [](const plat::BackendError& e) {
            eng::Log::error("Login With Facebook to Playfab Failed with error: " + ErrorText(e));
        });
}

void PlayfabManager::LinkFacebookAccount(const std::string& _accessToken, OnSuccess onSuccess, OnError onError) {
    call("LinkFacebookAccount", eng::Json{{"accessToken", _accessToken}, {"forceLink", true}}, std::move(onSuccess),
         std::move(onError));
}

void PlayfabManager::UpdateDisplayName(const std::string& _displayName, OnSuccess onSuccess, OnError onError) {
    call("UpdateDisplayName", eng::Json{{"displayName", _displayName}}, std::move(onSuccess), std::move(onError));
}

// Both callbacks are null, so a failed update is not reported to the game.
void PlayfabManager::UpdatePlayfabAvatarURL(const std::string& _url) {
    call("UpdatePlayfabAvatarURL", eng::Json{{"url", _url}}, nullptr, nullptr);
}

// ---- player data, currencies, statistics ----

void PlayfabManager::GetUserData(std::optional<KeyList> _getKeys, OnSuccess onSuccess, OnError onError) {
    // No key list goes out as an explicit null, the form PlayerFetchData uses to read the player's
    // whole data. An empty list is different and goes out as an empty array.
    eng::Json args{{"getKeys", nullptr}};
    if (_getKeys) args["getKeys"] = *_getKeys;
    call("GetUserData", std::move(args), std::move(onSuccess), std::move(onError));
}

// Fields and removals travel in one request, and an absent argument is left out of the JSON
// instead of being sent as null.
void PlayfabManager::UpdateUserData(std::optional<DataMap> _data, OnSuccess onSuccess, OnError onError,
                                    std::optional<KeyList> removeKeys) {
    eng::Json args = eng::Json::object();
    if (_data) {
        eng::Json data = eng::Json::object();
        for (const auto& [k, v] : *_data) data[k] = v;
        args["data"] = std::move(data);
    }
    if (removeKeys) args["removeKeys"] = *removeKeys;
    // One permission covers the whole request, so a single personal key makes every key sent with
    // it private. Sending "level" together with "Email" would hide the level from other players
    // too; keep personal keys in a call of their own. Keys in removeKeys play no part in the
    // choice.
    const bool personal = _data && std::any_of(_data->begin(), _data->end(),
                                               [](const auto& entry) { return isPersonalKey(entry.first); });
    args["permission"] = personal ? "Private" : "Public";
    call("UpdateUserData", std::move(args), std::move(onSuccess), std::move(onError));
}

void PlayfabManager::FetchPlayerInventoryAndCurrencies(OnSuccess onResult, OnError onError) {
    call("FetchPlayerInventoryAndCurrencies", eng::Json::object(), std::move(onResult), std::move(onError));
}

// Only sends the request: the local cash and gems in PlayerDataWarehouse are not changed here. The
// same holds for the subtract and exchange calls below.
void PlayfabManager::AddUserCurrency(int32_t _amount, const std::string& _currency, OnSuccess onSuccess,
                                     OnError onError) {
    call("AddUserCurrency", eng::Json{{"amount", _amount}, {"currency", _currency}}, std::move(onSuccess),
         std::move(onError));
}

void PlayfabManager::RedeemPurchaseReceipt(const std::string& _receipt, const std::string& _signature,
                                           const std::string& _currency, OnSuccess onSuccess, OnError onError) {
    call("RedeemPurchaseReceipt", eng::Json{{"receipt", _receipt}, {"signature", _signature}, {"currency", _currency}},
         std::move(onSuccess), std::move(onError));
}

void PlayfabManager::SubtractUserCurrency(int32_t _amount, const std::string& _currency, OnSuccess onSuccess,
                                          OnError onError) {
    call("SubtractUserCurrency", eng::Json{{"amount", _amount}, {"currency", _currency}}, std::move(onSuccess),
         std::move(onError));
}

// Both sides of the trade go in one operation, so the client never has to repair a subtraction
// whose matching addition failed.
void PlayfabManager::ExchangeUserCurrency(int32_t _amount, const std::string& _currency, int32_t _toAmount,
                                          const std::string& _toCurrency, OnSuccess onSuccess, OnError onError) {
    call("ExchangeUserCurrency",
         eng::Json{{"amount", _amount}, {"currency", _currency}, {"toAmount", _toAmount}, {"toCurrency", _toCurrency}},
         std::move(onSuccess), std::move(onError));
}

void PlayfabManager::UpdatePlayerStatistics(const std::string& _statisticName, int32_t _statisticValue,
                                            OnSuccess onSuccess, OnError onError) {
    call("UpdatePlayerStatistics", eng::Json{{"statisticName", _statisticName}, {"statisticValue", _statisticValue}},
         std::move(onSuccess), std::move(onError));
}

// ---- leaderboards ----

eng::Json PlayfabManager::leaderboardRequest(const std::string& statistic, bool fromTop, bool friends) const {
    // Builds two kinds of request. From the top means start position 0 and up to 100 rows; around
    // the player means no start position and a single row. The friends flag adds the friend
    // sources to either kind.
    eng::Json args{{"statisticName", statistic}};
    if (fromTop) args["startPosition"] = 0;
    args["maxResultsCount"] = fromTop ? 100 : 1;
    if (friends) {
        args["includeFacebookFriends"] = true;
        args["includeSteamFriends"] = false;
    }
    args["profileConstraints"] = profileConstraints();
    return args;
}

void PlayfabManager::GetLeaderboard(const std::string& _statisticName, OnSuccess onSuccess, OnError onError) {
    call("GetLeaderboard", leaderboardRequest(_statisticName, true, false), std::move(onSuccess), std::move(onError));
}

void PlayfabManager::GetLeaderboardAroundPlayer(const std::string& _statisticName, OnSuccess onSuccess,
                                                OnError onError) {
    call("GetLeaderboardAroundPlayer", leaderboardRequest(_statisticName, false, false), std::move(onSuccess),
         std::move(onError));
}

void PlayfabManager::GetFriendsLeaderboard(const std::string& _statisticName, OnSuccess onSuccess, OnError onError) {
    call("GetFriendsLeaderboard", leaderboardRequest(_statisticName, true, true), std::move(onSuccess),
         std::move(onError));
}

void PlayfabManager::GetFriendLeaderboardAroundPlayer(const std::string& _statisticName, OnSuccess onSuccess,
                                                      OnError onError) {
    call("GetFriendLeaderboardAroundPlayer", leaderboardRequest(_statisticName, false, true), std::move(onSuccess),
         std::move(onError));
}

// ---- other ----

void PlayfabManager::GetServerTime(OnSuccess onSuccess, OnError onError) {
    call("GetServerTime", eng::Json::object(), std::move(onSuccess), std::move(onError));
}

void PlayfabManager::ExecuteCloudScript(const std::string& _functionName, const eng::Json& _functionParameters,
                                        OnSuccess onSuccess, OnError onError) {
    eng::Json args{{"functionName", _functionName}};
    // A null parameter value is left out of the request, while an empty object is still sent.
    if (!_functionParameters.is_null()) args["functionParameters"] = _functionParameters;
    call("ExecuteCloudScript", std::move(args), std::move(onSuccess), std::move(onError));
}

void PlayfabManager::GetCatalogItems(const std::string& _catalogVersion, OnSuccess onSuccess, OnError onError) {
    call("GetCatalogItems", eng::Json{{"catalogVersion", _catalogVersion}}, std::move(onSuccess), std::move(onError));
}

void PlayfabManager::GetAssetBundleURL(const std::string& _Key, OnSuccess onSuccess, OnError onError) {
    call("GetAssetBundleURL", eng::Json{{"Key", _Key}}, std::move(onSuccess), std::move(onError));
}

// Writes to a ".tmp" file beside the target and renames it afterwards, so an interrupted write
// leaves the previous picture in place. Returns false when the run has no data folder or the name
// is refused.
bool PlayfabManager::SaveTextureToFile(const PngPicture& texture, const std::string& filename) {
    const auto& dataDir = world().options().dataDir;
    if (dataDir.empty() || filename.empty() || filename.find('/') != std::string::npos || filename == "..") return false;
    const auto folder = dataDir / "Save";
    std::error_code ec;
    // The error code is not read here: if the folder could not be made, opening the file below
    // fails, the stream test catches it and the method returns false.
    std::filesystem::create_directories(folder, ec);
    const auto file = folder / filename;
    const auto tmp = folder / (filename + ".tmp");
    {
        // The inner block closes the stream before the rename, so buffered bytes reach the
        // temporary file before it takes the final name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(texture.bytes.data()), static_cast<std::streamsize>(texture.bytes.size()));
        if (!out) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // Both paths lie in the same folder, so the rename stays on one file system and replaces an
    // older file of that name.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool PlayfabManager::LoadTextureFromFile(const std::string& filename) {
    const auto& dataDir = world().options().dataDir;
    if (dataDir.empty() || filename.empty() || filename.find('/') != std::string::npos) return false;
    std::ifstream in(dataDir / "Save" / filename, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PngPicture picture;
    // The picture on display is replaced only after the header has been read; a missing or
    // unreadable file leaves the current one untouched.
    if (!ReadPngHeader(bytes, picture)) return false;
    holdProfilePicture(std::move(picture));
    return true;
}

void PlayfabManager::holdProfilePicture(PngPicture picture) {
    // The registration below reads the member and not the parameter, which is empty of its data
    // after this move.
    profilePicture = std::move(picture);
    // Registered under its name so every image showing _profilePic draws it.
    _profilePic = plat::PictureStore::of(world()).add(
        kProfilePictureFile, plat::StoredPicture{profilePicture.bytes, profilePicture.width, profilePicture.height});
}

// ---- social-network sign-in ----

void PlayfabManager::LoginWithFacebook(bool isLinking) {
    // Set before the sign-in starts, because OnFacebookLogin reads it to choose between linking
    // and logging in.
    isFacebookLinking = isLinking;
    // The id is carried over the reset, which drops the old round's retry counts, arrived replies
    // and waiting steps. If round 3 is still open, the new one is 4, and a late reply that
    // captured 3 no longer matches graph_.id and is ignored.
    const int next = graph_.id + 1;
    graph_ = GraphRound{};
    graph_.id = next;
    SocialSdk* s = sdk();
    const int round = graph_.id;
    eng::Ref<PlayfabManager> self(this);
    if (!s) {
        // No SDK in this run: it answers as one that cannot sign in would.
        world().post([self, round] {
            if (self) self->OnFacebookLogin(round, plat::SocialLoginResult{false, "no social network", "", "", {}});
        });
        return;
    }
    // The e-mail query needs the "email" permission; "public_profile" covers the name and picture.
    s->LogInWithReadPermissions({"public_profile", "email", "user_friends"},
                                [self, round](const plat::SocialLoginResult& r) {
                                    if (self) self->OnFacebookLogin(round, r);
                                });
}

void PlayfabManager::OnFacebookLogin(int round, const plat::SocialLoginResult& result) {
    if (round != graph_.id) return;  // a newer sign-in took over
    if (!result.error.empty()) return;
    SocialSdk* s = sdk();
    if (!result.cancelled && s && s->IsLoggedIn()) {
        // Tells whenGraphArrived that replies are on their way. Nothing here waits for them: the
        // backend request below goes out at once, and either side may finish first.
        graph_.sent = true;
        sendNameQuery(round, "/me/?fields=id,first_name,last_name");
        sendEmailQuery(round);
        sendPictureQuery(round);
    }
    // Linking attaches the social account to the player already signed in and ends in
    // FBLinkingSuccess; the other branch signs in with it and ends in
    // OnPlayfabLoginWithFacebookSuccess.
    if (isFacebookLinking) {
        eng::Ref<PlayfabManager> self(this);
        LinkFacebookAccount(
            s ? s->CurrentAccessToken() : "",
            [self](const eng::Json&) {
                if (self) self->FBLinkingSuccess();
            },
            [](const plat::BackendError& e) { eng::Log::error("FBLinkingFailed error: " + ErrorText(e)); });
    } else {
        LoginPlayfabWithFacebook();
    }
}

void PlayfabManager::sendNameQuery(int round, const std::string& path) {
    eng::Ref<PlayfabManager> self(this);
    sdk()->Graph(path, [self, round](const plat::GraphResult& g) {
        // Drops the reply if the component is gone or a newer sign-in has begun, so an old
        // account's name cannot overwrite the new one.
        if (!self || round != self->graph_.id) return;
        PlayfabManager& me = *self;
        if (!g.error.empty()) {
            // The counter is compared before it grows, so kGraphRetries counts repeats and not
            // sends: a value of 2 would allow three sends in all. After the last one the part is
            // still reported as arrived, since steps waiting for the name would otherwise never
            // run.
            if (me.graph_.nameRetries++ < kGraphRetries) {
                me.sendNameQuery(round, "/me/?fields=id,first_name, last_name");
                return;
            }
            me.graphArrived(round, kNameReply);  // given up: the name stays as it was
            return;
        }
        const eng::Json& d = g.data;
        const std::string first = d.is_object() && d.contains("first_name") && d["first_name"].is_string()
                                      ? d["first_name"].get<std::string>()
                                      : "";
        const std::string last = d.is_object() && d.contains("last_name") && d["last_name"].is_string()
                                     ? d["last_name"].get<std::string>()
                                     : "";
        me.FBUserName = first + " " + last;
        // The joining space is always present, so two missing names give " ", one code point, and
        // the player must supply a name. A first name "A" alone gives "A ", two code points, and
        // is accepted.
        if (codePoints(me.FBUserName) < 2) {
            me.shouldUpdateName = true;
        } else {
            me.shouldUpdateName = false;
            eng::Prefs::SetInt("UpdatedUName", 1);
        }
        // Stored in both cases, even when the name was too short; "UpdatedUName" is set only for a
        // name that passed.
        eng::Prefs::SetString("FBName", me.FBUserName);
        me.graphArrived(round, kNameReply);
    });
}

// Follows the name query's retry scheme with its own counter, so failures of one do not use up the
// tries of the other.
void PlayfabManager::sendEmailQuery(int round) {
    eng::Ref<PlayfabManager> self(this);
    sdk()->Graph("/me/?fields=id,email", [self, round](const plat::GraphResult& g) {
        if (!self || round != self->graph_.id) return;
        PlayfabManager& me = *self;
        if (!g.error.empty()) {
            if (me.graph_.emailRetries++ < kGraphRetries) {
                me.sendEmailQuery(round);
                return;
            }
            me.graphArrived(round, kEmailReply);
            return;
        }
        const eng::Json& d = g.data;
        // A successful reply without an address empties FBUserEmail, whereas giving up after
        // failed tries keeps the earlier value.
        me.FBUserEmail = d.is_object() && d.contains("email") && d["email"].is_string() ? d["email"].get<std::string>() : "";
        eng::Prefs::SetString("FBEmail", me.FBUserEmail);
        me.graphArrived(round, kEmailReply);
    });
}

void PlayfabManager::sendPictureQuery(int round) {
    eng::Ref<PlayfabManager> self(this);
    // With redirect=false the Graph API answers with JSON that holds the picture's address instead
    // of the image itself. This query is not repeated on failure.
    sdk()->Graph("/me/picture?redirect=false", [self, round](const plat::GraphResult& g) {
        if (!self || round != self->graph_.id) return;
        PlayfabManager& me = *self;
        if (g.error.empty() && !g.cancelled) {
            const eng::Json& d = g.data;
            if (d.is_object() && d.contains("data") && d["data"].is_object() && d["data"].contains("url") &&
                d["data"]["url"].is_string()) {
                me._AvatarURL = d["data"]["url"].get<std::string>();
                // The download runs on its own after the address is known. The steps waiting for
                // kPictureReply need only _AvatarURL, so they are not held up by it.
                FetchPicture(me.world(), me._AvatarURL, [self](bool ok, PngPicture picture) {
                    if (!self || !ok) return;  // a failed download keeps the old picture
                    self->holdProfilePicture(std::move(picture));
                    // Saves the member because the picture parameter has just been moved into it;
                    // LoadTextureFromFile can read the file back later.
                    self->SaveTextureToFile(self->profilePicture, kProfilePictureFile);
                });
            }
        }
        // Reported on failure too, with _AvatarURL left as it was, so waiting steps still run.
        me.graphArrived(round, kPictureReply);
    });
}

// Records one finished reply and runs the steps whose needs are now met. Needs are bit masks and
// must be covered in full: if the name were 1 and the e-mail 2, a step needing 3 would wait while
// arrived is 1 and run when it becomes 3.
void PlayfabManager::graphArrived(int round, unsigned part) {
    if (round != graph_.id) return;
    graph_.arrived |= part;
    // The list is taken out before any step runs, because a step may call whenGraphArrived and
    // append to graph_.waiting. Walking the live vector could then use invalid iterators. The
    // clear below makes the moved-from vector certainly empty.
    auto waiting = std::move(graph_.waiting);
    graph_.waiting.clear();
    for (auto& [need, step] : waiting) {
        // A step that still lacks a reply goes back into the live list, behind any that the steps
        // just run have added.
        if ((graph_.arrived & need) == need) step();
        else graph_.waiting.emplace_back(need, std::move(step));
    }
}

void PlayfabManager::whenGraphArrived(unsigned need, std::function<void()> step) {
    // When no queries were sent in this round no reply will come, so the step runs at once with
    // the values already held. Callers must therefore expect it to run inside this call.
    if (!graph_.sent || (graph_.arrived & need) == need) {
        step();
        return;
    }
    graph_.waiting.emplace_back(need, std::move(step));
}

// The token goes to the secure store, not to Prefs where the name and e-mail are kept. In a run
// without that store it is not kept.
void PlayfabManager::keepToken(const std::string& token) {
    if (auto* store = secureStore()) store->set("LTFBToken2", token);
}

void PlayfabManager::FBLinkingSuccess() {
    isLoggedInWithFacebook = true;
    SocialSdk* s = sdk();
    keepToken(s ? s->CurrentAccessToken() : "");
    // The leaderboards are requested at once, since they do not depend on the profile replies.
    if (auto* wallet = PlayerDataWarehouse::Instance()) wallet->FetchLeaderboardData(false);
    eng::Ref<PlayfabManager> self(this);
    // Waits for all three replies because the step sends the address, name and e-mail together.
    // Unlike the login path, these updates do not wait for one another.
    whenGraphArrived(kAllReplies, [self] {
        if (!self) return;
        PlayfabManager& me = *self;
        me.UpdatePlayfabAvatarURL(me._AvatarURL);
        me.UpdateDisplayName(me.FBUserName, nullptr, nullptr);
        // Sent in a map of its own, which UpdateUserData marks private.
        me.UpdateUserData(DataMap{{"Facebook Email", me.FBUserEmail}}, nullptr, nullptr);
        if (auto* screen = AccountUpgradeScreen::Instance()) screen->ShowLinkSuccess(me.FBUserName);
    });
}

void PlayfabManager::OnPlayfabLoginWithFacebookSuccess(const eng::Json& reply) {
    isLoggedInWithFacebook = true;
    keepToken(FBAccessToken);
    if (auto* wallet = PlayerDataWarehouse::Instance()) wallet->FetchLeaderboardData(false);
    // A reply without a text PlayFabId gives an empty id instead of an exception; it reaches
    // playfabID only in the step below.
    const std::string playerId = reply.is_object() && reply.contains("PlayFabId") && reply["PlayFabId"].is_string()
                                     ? reply["PlayFabId"].get<std::string>()
                                     : "";
    eng::Log::debug("Login With Facebook to Playfab Success: " + playerId);
    eng::Ref<PlayfabManager> self(this);
    // Needs just the name, which decides between asking the player for one and going on. E-mail
    // and picture are awaited further down the chain.
    whenGraphArrived(kNameReply, [self, playerId] {
        if (!self) return;
        PlayfabManager& me = *self;
        // The name was too short, so the popup is shown and this step ends before any profile
        // update is sent.
        if (me.shouldUpdateName) {
            eng::SetActiveSelf(me.UpdateEmptyNamePopup.get(), true);
            return;
        }
        eng::Prefs::SetInt("UpdatedUName", 1);
        eng::SetActiveSelf(me.UpdateEmptyNamePopup.get(), false);
        me.UpdateDisplayName(
            me.FBUserName,
            [self](const eng::Json&) {
                if (!self) return;
                eng::Log::debug("UpdateTitleDisplayNameSuccess");
                // Each later update starts in the success callback of the one before: display
                // name, then e-mail, then avatar. A rejected display name therefore also stops the
                // other two. Each link waits for its own Graph reply as well.
                self->whenGraphArrived(kEmailReply, [self] {
                    if (!self) return;
                    self->UpdateUserData(
                        DataMap{{"Facebook Email", self->FBUserEmail}},
                        [self](const eng::Json&) {
                            if (!self) return;
                            self->whenGraphArrived(kPictureReply, [self] {
                                if (self) self->UpdatePlayfabAvatarURL(self->_AvatarURL);
                            });
                        },
                        nullptr);
                });
            },
            [](const plat::BackendError& e) { eng::Log::info("UpdateTitleDisplayNameFailed error: " + ErrorText(e)); });
        // Runs as soon as the display name request has been handed over, so the login screen moves
        // on without waiting for the chain above.
        me.playfabID = playerId;
        if (me.LoginCanvas)
            if (auto* screen = me.LoginCanvas->GetComponent<LoginScreen>()) screen->FBSuccess();
    });
}

void PlayfabManager::describe(eng::Describe<PlayfabManager>& d) {
    // LoginCanvas and UpdateEmptyNamePopup are the two fields not marked notStored; the rest is
    // state of the running session. The names are plain strings, so renaming a member does not
    // rename its entry here.
    d.field("LoginCanvas", &PlayfabManager::LoginCanvas);
    d.field("UpdateEmptyNamePopup", &PlayfabManager::UpdateEmptyNamePopup);
    d.field("FBUserName", &PlayfabManager::FBUserName).notStored();
    d.field("FBUserEmail", &PlayfabManager::FBUserEmail).notStored();
    d.field("_AvatarURL", &PlayfabManager::_AvatarURL).notStored();
    d.field("_profilePic", &PlayfabManager::_profilePic).notStored();
    d.field("playFabSilentId", &PlayfabManager::playFabSilentId).notStored();
    d.field("playfabID", &PlayfabManager::playfabID).notStored();
    d.field("isDeviceAuth", &PlayfabManager::isDeviceAuth).notStored();
    d.field("isLoggedInWithEmail", &PlayfabManager::isLoggedInWithEmail).notStored();
    d.field("isLoggedInWithFacebook", &PlayfabManager::isLoggedInWithFacebook).notStored();
    d.field("isFacebookLinking", &PlayfabManager::isFacebookLinking).notStored();
    d.field("shouldUpdateName", &PlayfabManager::shouldUpdateName).notStored();
    d.method("LoginWithFacebook", &PlayfabManager::LoginWithFacebook);
    d.method("UpdatePlayfabAvatarURL", &PlayfabManager::UpdatePlayfabAvatarURL);
    d.method("LoadTextureFromFile", &PlayfabManager::LoadTextureFromFile);
    d.method("FBLinkingSuccess", &PlayfabManager::FBLinkingSuccess);
}

ENG_COMPONENT(PlayfabManager);

}  // namespace game
