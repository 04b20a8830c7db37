#pragma once
// The notification service's own list of keys, kept in the data folder. Nothing in the game
// fills or reads it yet; it keeps its format so that whatever does finds it as written.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/describe.hpp"

namespace game {

struct NotificationKey {
    int32_t Index = 0;
    std::string Key;
    std::string Body;
    static void describe(eng::Describe<NotificationKey>& d) {
        d.field("Index", &NotificationKey::Index);
        d.field("Key", &NotificationKey::Key);
        d.field("Body", &NotificationKey::Body);
    }
};

namespace NotificationKeys {

inline constexpr const char* kFileName = "NotificationKey.gd";
// Set to 1 in the local settings once a list has been saved.
inline constexpr const char* kSavedSetting = "NotificationKey";

// Replaces the file in `dataFolder` with `keys` and marks the save in the local settings;
// false (and logged) when the file cannot be written, which leaves the old one in place.
bool Save(const std::filesystem::path& dataFolder, const std::vector<NotificationKey>& keys);
// The saved list; empty when none was saved. A file that cannot be read is logged and reads
// as empty; a damaged entry is left out and the others still load.
std::vector<NotificationKey> Load(const std::filesystem::path& dataFolder);

}  // namespace NotificationKeys

}  // namespace game
