#pragma once
// One row of a leaderboard as the backend answers it, with the profile parts the game asks
// for. Member names follow the reply, so a row reads straight from it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/describe.hpp"

namespace game {

struct LocationModel {
    std::string CountryCode;
    static void describe(eng::Describe<LocationModel>& d) { d.field("CountryCode", &LocationModel::CountryCode); }
};

struct StatisticModel {
    std::string Name;
    int32_t Value = 0;
    static void describe(eng::Describe<StatisticModel>& d) {
        d.field("Name", &StatisticModel::Name);
        d.field("Value", &StatisticModel::Value);
    }
};

struct PlayerProfileModel {
    std::string DisplayName;
    std::string AvatarUrl;
    std::vector<LocationModel> Locations;
    std::vector<StatisticModel> Statistics;
    static void describe(eng::Describe<PlayerProfileModel>& d) {
        d.field("DisplayName", &PlayerProfileModel::DisplayName);
        d.field("AvatarUrl", &PlayerProfileModel::AvatarUrl);
        d.field("Locations", &PlayerProfileModel::Locations);
        d.field("Statistics", &PlayerProfileModel::Statistics);
    }
};

struct PlayerLeaderboardEntry {
    int32_t Position = 0;  // 0-based
    int32_t StatValue = 0;
    std::string DisplayName;
    std::string PlayFabId;
    PlayerProfileModel Profile;
    static void describe(eng::Describe<PlayerLeaderboardEntry>& d) {
        d.field("Position", &PlayerLeaderboardEntry::Position);
        d.field("StatValue", &PlayerLeaderboardEntry::StatValue);
        d.field("DisplayName", &PlayerLeaderboardEntry::DisplayName);
        d.field("PlayFabId", &PlayerLeaderboardEntry::PlayFabId);
        d.field("Profile", &PlayerLeaderboardEntry::Profile);
    }
};

// The rows of a leaderboard reply ({"Leaderboard": [...]}); rows that do not read are left out.
std::vector<PlayerLeaderboardEntry> ReadLeaderboardRows(const eng::Json& reply);

}  // namespace game
