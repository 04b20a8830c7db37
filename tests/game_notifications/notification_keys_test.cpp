/*
 * Saves lists of notification keys to a folder and loads them back, checking the file and the
 * preference that marks a successful save. Each test gets an empty folder and its own preferences,
 * and can write the file by hand to see how damaged content is read. Loading never reports an
 * error here: what can't be used comes back as an empty or shorter list.
 */
#include "game/rental/notification_keys.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace {

namespace fs = std::filesystem;
using game::NotificationKey;
namespace keys = game::NotificationKeys;

// dir is declared before prefs because the preferences path is built from it.
struct NotificationKeyStore : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fs_notification_keys_" + std::to_string(::getpid()));
    eng::Prefs prefs{dir / "prefs.json"};
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::Log::setEcho(false);
        eng::Prefs::setCurrent(&prefs);
    }
    void TearDown() override {
        eng::Prefs::setCurrent(nullptr);
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next Load.
    void write(const std::string& text) { std::ofstream(dir / "NotificationKey.gd") << text; }
};

bool same(const std::vector<NotificationKey>& a, const std::vector<NotificationKey>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Index != b[i].Index || a[i].Key != b[i].Key || a[i].Body != b[i].Body) return false;
    return true;
}

TEST_F(NotificationKeyStore, ASavedListComesBackWholeAndTheSaveIsMarked) {
    EXPECT_TRUE(keys::Load(dir).empty());
    EXPECT_FALSE(eng::Prefs::HasKey("NotificationKey"));
    // Covers empty strings, a negative index, quotes, non-ASCII letters and a line break, which
    // all have to survive escaping in the file.
    const std::vector<NotificationKey> saved{
        {0, "rent", "Rent is waiting: $1,200"}, {7, "", ""}, {-3, "offer \"best\"", "Näher, \u00e9t\u00e9\n2"}};
    ASSERT_TRUE(keys::Save(dir, saved));
    EXPECT_TRUE(fs::exists(dir / "NotificationKey.gd"));
    EXPECT_EQ(eng::Prefs::GetInt("NotificationKey"), 1);
    EXPECT_TRUE(same(keys::Load(dir), saved));
    // A later save replaces the list whole.
    ASSERT_TRUE(keys::Save(dir, {saved[1]}));
    EXPECT_TRUE(same(keys::Load(dir), {saved[1]}));
}

TEST_F(NotificationKeyStore, AnUnreadableFileReadsAsEmptyAndADamagedEntryIsLeftOut) {
    // Broken text, a root that is no object, "keys" that is no list, and an empty file.
    for (const char* text : {"not json", "[1,2]", R"({"keys":{}})", ""}) {
        write(text);
        EXPECT_TRUE(keys::Load(dir).empty()) << text;
    }
    // The first entry is dropped because its Index is text. The second only lacks a Body, so it is
    // kept with an empty one.
    write(R"({"keys":[{"Index":"one","Key":"a","Body":"b"},{"Index":2,"Key":"c"}]})");
    EXPECT_TRUE(same(keys::Load(dir), {{2, "c", ""}}));
}

TEST_F(NotificationKeyStore, AFailedSaveLeavesTheSettingUnmarked) {
    std::ofstream(dir / "file") << "a file where the folder should be";
    // A plain file stands where the folder should be, so nothing can be created beneath it and the
    // mark must not be set.
    EXPECT_FALSE(keys::Save(dir / "file", {{1, "k", "b"}}));
    EXPECT_FALSE(eng::Prefs::HasKey("NotificationKey"));
}

}  // namespace
