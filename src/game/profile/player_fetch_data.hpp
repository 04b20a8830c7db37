#pragma once
// Loads the signed-in player's balances and profile flags into the wallet while the
// loading screen is up, tells the picture download which house pictures the player owns
// (fetched first), writes missing defaults back and starts the house prediction. When a
// read fails the loading screen offers to try again.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/component.hpp"
#include "game/common/single_instance.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {

class PlayerFetchData : public eng::Component, public SingleInstance<PlayerFetchData> {
public:
    // Starts the load; does nothing while one is already under way.
    void FetchData();

    // Replies.
    void UnloadFetchResult(const eng::Json& result);
    void GetUserDataSuccess(const eng::Json& result);
    void SetPlayerLevelSuccess(const eng::Json& result);
    void GetUserDataFailed(const plat::BackendError& error);
    void FetchError(const plat::BackendError& error);

    // The house picture id of a house record key: the key less its last two characters,
    // cut before its first '_' ("hr5c2_3i1" -> "hr5c2"); empty when nothing is left.
    static std::string PictureIdOfRecordKey(const std::string& key);
    // A stored "level": a decimal integer from 0 to 20, else nothing.
    static std::optional<int32_t> ParseLevel(const std::string& value);

    void Awake() override;
    static void describe(eng::Describe<PlayerFetchData>& d);

private:
    void UserDataReadFailed(const plat::BackendError& error);
    void stopped();

    bool inFlight_ = false;
};

}  // namespace game
