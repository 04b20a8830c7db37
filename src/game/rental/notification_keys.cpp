/*
 * Writes a list of notification keys to one file in the data folder and reads it back. The list is
 * stored as an object with a single "keys" array, which Load takes apart entry by entry so that
 * one bad entry does not cost the rest. Neither function lets a failed write or a bad entry reach
 * the caller as an exception.
 */
#include "game/rental/notification_keys.hpp"

#include <fstream>
#include <sstream>

#include "engine/atomic_file.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace game::NotificationKeys {

namespace {
// Gives the list its name in the file. Load looks up "keys" by hand, so the two must change
// together.
struct Wrapper {
    std::vector<NotificationKey> keys;
    static void describe(eng::Describe<Wrapper>& d) { d.field("keys", &Wrapper::keys); }
};
}  // namespace

bool Save(const std::filesystem::path& dataFolder, const std::vector<NotificationKey>& keys) {
    try {
        eng::writeAtomically(dataFolder / kFileName, eng::toRecordText(Wrapper{keys}));
    } catch (const std::exception& e) {
        eng::Log::error(std::string("The notification keys could not be saved: ") + e.what());
        return false;
    }
    // Reached only after the write succeeded, so a failed save does not set the mark.
    eng::Prefs::SetInt(kSavedSetting, 1);
    return true;
}

std::vector<NotificationKey> Load(const std::filesystem::path& dataFolder) {
    const std::filesystem::path file = dataFolder / kFileName;
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened counts as nothing saved and is not logged.
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const std::optional<eng::Json> stored = eng::parseObject(text.str(), &error);
    const auto list = stored ? stored->find("keys") : eng::Json::const_iterator{};
    // The tests run in this order because the iterator means something only when parsing
    // succeeded.
    if (!stored || list == stored->end() || !list->is_array()) {
        eng::Log::error("The notification keys in " + file.string() + " are unreadable" +
                        (error.empty() ? "" : ": " + error));
        return {};
    }
    std::vector<NotificationKey> keys;
    for (const eng::Json& entry : *list) {
        NotificationKey k;
        try {
            eng::fromRecordJson(entry, k);
        } catch (const std::exception& e) {
            eng::Log::error(std::string("A notification key was left out: ") + e.what());
            continue;
        }
        keys.push_back(std::move(k));
    }
    return keys;
}

}  // namespace game::NotificationKeys
