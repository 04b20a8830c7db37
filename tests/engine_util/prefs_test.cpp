/*
 * Checks the preference store, both on a file and in memory. The file tests write through one
 * store and read back through a new one on the same path, which stands for a restart, and they
 * plant leftover, blocked or corrupt files to see what is kept. The later tests cover the typed
 * getters and the static calls, which go to whichever store is set as current.
 */
#include "engine/prefs.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/log.hpp"

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder, named after the process and the test so that parallel runs do
// not meet. It is removed before and after, as a killed run may have left one behind.
class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("fs_prefs_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        file = dir / "data" / "prefs.json";  // the data folder does not exist yet
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& p) {
        // Binary, so that comparisons see the exact bytes. A file that cannot be opened reads as
        // an empty string.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const fs::path& p, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is in the file on
        // return. The parent folder must already exist.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }
    // `from` is a line count taken before the action under test, so earlier errors do not match.
    bool errorLoggedSince(size_t from, const std::string& text) const {
        for (auto& l : eng::Log::lines(from))
            if (l.level == eng::LogLevel::Error && l.text.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path dir;
    fs::path file;
};

TEST_F(PrefsFile, ValuesSurviveARestartWithTheirKinds) {
    {
        eng::Prefs p(file);
        p.setInt("AFT", 1);
        p.setInt("CurrentCash", std::numeric_limits<int>::min());
        p.setFloat("rainTimer", 0.1f);
        // A whole number as a float: unless its kind is stored too, it could come back as an int.
        p.setFloat("whole", 3.0f);
        // JSON has no number for infinity, so this value needs its own representation in the file.
        p.setFloat("odd", std::numeric_limits<float>::infinity());
        p.setString("Email", "ana@example.com");
        p.setString("FBName", "Zoë \"Z\" \t\n");
        p.setString("empty", "");
        p.setInt("gone", 5);
        p.deleteKey("gone");
        EXPECT_TRUE(p.unsaved());
        p.flush();
        EXPECT_FALSE(p.unsaved());
        EXPECT_TRUE(fs::exists(file));
    }
    eng::Prefs p(file);
    EXPECT_EQ(p.getInt("AFT"), 1);
    EXPECT_EQ(p.getInt("CurrentCash"), std::numeric_limits<int>::min());
    EXPECT_EQ(p.getFloat("rainTimer"), 0.1f);
    EXPECT_EQ(p.getFloat("whole"), 3.0f);
    EXPECT_EQ(p.getInt("whole", -1), -1);  // still a float, not an int
    EXPECT_TRUE(std::isinf(p.getFloat("odd")));
    EXPECT_EQ(p.getString("Email"), "ana@example.com");
    EXPECT_EQ(p.getString("FBName"), "Zoë \"Z\" \t\n");
    EXPECT_TRUE(p.hasKey("empty"));
    EXPECT_FALSE(p.hasKey("gone"));
    // Nine keys were set and "gone" was deleted again.
    EXPECT_EQ(p.keys().size(), 8u);
    // Loading does not count as a change.
    EXPECT_FALSE(p.unsaved());
}

TEST_F(PrefsFile, ChangesWaitForTheFlushAndTheDestructorFlushes) {
    eng::Prefs p(file);
    p.setInt("music", 1);
    // Setters change memory only; the file appears with the flush.
    EXPECT_FALSE(fs::exists(file));
    p.flush();
    p.setInt("music", 1);  // unchanged: nothing to write
    EXPECT_FALSE(p.unsaved());
    {
        // No flush or save here: leaving the block must write the value.
        eng::Prefs q(dir / "other.json");
        q.setString("Username", "ana");
    }
    EXPECT_EQ(eng::Prefs(dir / "other.json").getString("Username"), "ana");
}

TEST_F(PrefsFile, InterruptedSaveKeepsThePreviousContent) {
    {
        eng::Prefs p(file);
        p.setInt("rate", 1);
        p.setString("Email", "old@example.com");
        ASSERT_TRUE(p.save());
    }
    const std::string saved = read(file);
    const fs::path tmp = file.string() + ".tmp";
    // A kill between writing the new content and renaming it, then one mid-write.
    for (const std::string& leftover :
         {std::string(R"({"format":1,"values":{"rate":{"int":0}}})"), std::string(R"({"format":1,"val)")}) {
        // The first leftover is complete and valid but holds rate 0, so a store that trusted the
        // temporary file would answer 0 instead of 1 below.
        write(tmp, leftover);
        eng::Prefs p(file);
        EXPECT_EQ(p.getInt("rate"), 1);
        EXPECT_EQ(p.getString("Email"), "old@example.com");
        EXPECT_FALSE(fs::exists(tmp));  // cleared so it cannot be mistaken for a save
        EXPECT_EQ(read(file), saved);
    }
}

TEST_F(PrefsFile, FailedWriteLeavesTheFileAndRetries) {
    eng::Prefs p(file);
    p.setInt("tut_HUD", 1);
    ASSERT_TRUE(p.save());
    const std::string saved = read(file);

    // A folder where the temporary file should go makes every write fail.
    const fs::path tmp = file.string() + ".tmp";
    fs::create_directory(tmp);
    p.setInt("tut_HUD", 2);
    const size_t from = eng::Log::count();
    EXPECT_FALSE(p.save());
    // The failure is already logged by the save above, so this flush must not log it again.
    p.flush();
    EXPECT_TRUE(errorLoggedSince(from, "Prefs: save failed"));
    size_t failures = 0;
    for (auto& l : eng::Log::lines(from)) failures += l.text.find("save failed") != std::string::npos;
    EXPECT_EQ(failures, 1u);  // not once per frame
    EXPECT_EQ(read(file), saved);
    // The change stays pending after a failure, which lets the flush below write it without
    // another set call.
    EXPECT_TRUE(p.unsaved());

    fs::remove(tmp);
    p.flush();
    EXPECT_FALSE(p.unsaved());
    EXPECT_EQ(eng::Prefs(file).getInt("tut_HUD"), 2);
}

TEST_F(PrefsFile, CorruptFileIsSetAsideAndTheStoreStartsEmpty) {
    // The last six are well-formed JSON that breaks the format: another format number, a value
    // without a kind, an int with a fraction, an int of 2^32 that is too large for 32 bits, text
    // for a float, and two kinds at once. One bad entry rejects the whole file.
    const std::vector<std::string> corrupt = {
        "",
        "{not json",
        "[1,2]",
        R"({"format":2,"values":{}})",
        R"({"format":1,"values":{"a":5}})",
        R"({"format":1,"values":{"a":{"int":1.5}}})",
        R"({"format":1,"values":{"a":{"int":4294967296}}})",
        R"({"format":1,"values":{"a":{"float":"big"}}})",
        R"({"format":1,"values":{"a":{"int":1,"string":"x"}}})",
    };
    fs::create_directories(file.parent_path());
    for (size_t i = 0; i < corrupt.size(); ++i) {
        write(file, corrupt[i]);
        const size_t from = eng::Log::count();
        eng::Prefs p(file);
        EXPECT_TRUE(p.keys().empty()) << i;
        EXPECT_FALSE(fs::exists(file)) << i;
        // Earlier copies stay in place, so each round must find the next free name: ".corrupt" for
        // i = 0, ".corrupt-2" for i = 1, up to ".corrupt-9".
        const fs::path aside = file.string() + (i == 0 ? ".corrupt" : ".corrupt-" + std::to_string(i + 1));
        EXPECT_EQ(read(aside), corrupt[i]) << i;
        EXPECT_TRUE(errorLoggedSince(from, aside.string())) << i;
        // ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(p.problem().has_value()) << i;
        EXPECT_NE(p.problem()->find(aside.string()), std::string::npos) << *p.problem();
        // The store works on: the next save writes a fresh file.
        p.setInt("AFT", 1);
        ASSERT_TRUE(p.save());
        EXPECT_EQ(eng::Prefs(file).getInt("AFT"), 1);
        fs::remove(file);
    }
}

TEST_F(PrefsFile, AFileThatCannotBeSetAsideIsNeverOverwritten) {
    fs::create_directories(file.parent_path());
    write(file.string() + ".corrupt", "");
    // With the plain ".corrupt" this takes 1000 names, enough for the store to give up. If it
    // searched further, this bound would have to grow too.
    for (int i = 2; i <= 1000; ++i) write(file.string() + ".corrupt-" + std::to_string(i), "");
    write(file, "{broken");
    const size_t from = eng::Log::count();
    eng::Prefs p(file);
    EXPECT_TRUE(errorLoggedSince(from, "cannot be moved aside"));
    ASSERT_TRUE(p.problem().has_value());
    EXPECT_NE(p.problem()->find("left as they are"), std::string::npos) << *p.problem();
    p.setInt("AFT", 1);
    // Saving would replace the only copy of the unreadable content, so it is refused and the new
    // value stays in memory.
    EXPECT_FALSE(p.save());
    EXPECT_EQ(read(file), "{broken");
}

TEST(Prefs, KindMismatchAnswersTheDefault) {
    // Without a path the store lives in memory only.
    eng::Prefs p;
    p.setInt("i", 7);
    p.setFloat("f", 2.5f);
    p.setString("s", "12");
    EXPECT_EQ(p.getFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(p.getString("i", "d"), "d");
    EXPECT_EQ(p.getInt("f", -1), -1);
    EXPECT_EQ(p.getString("f"), "");
    // Getters do not convert: the text "12" is not read as the number 12, and the int 7 is not
    // widened to a float.
    EXPECT_EQ(p.getInt("s", -1), -1);
    EXPECT_EQ(p.getFloat("s"), 0.0f);
    EXPECT_EQ(p.getInt("missing", 42), 42);
    // Setting another kind replaces the value and its kind.
    p.setFloat("i", 1.5f);
    EXPECT_EQ(p.getInt("i", -1), -1);
    EXPECT_EQ(p.getFloat("i"), 1.5f);
    ASSERT_TRUE(p.get("s").has_value());
    EXPECT_EQ(std::get<std::string>(*p.get("s")), "12");
    p.deleteAll();
    EXPECT_FALSE(p.hasKey("s"));
    EXPECT_TRUE(p.save());  // nothing to write in memory
}

TEST(Prefs, StaticForwardsUseTheCurrentStore) {
    eng::Prefs mine;
    eng::Prefs::setCurrent(&mine);
    eng::Prefs::SetInt("delay", 3);
    eng::Prefs::SetFloat("rainTimer", -1.0f);
    eng::Prefs::SetString("Username", "ana");
    EXPECT_EQ(mine.getInt("delay"), 3);
    EXPECT_EQ(eng::Prefs::GetFloat("rainTimer"), -1.0f);
    EXPECT_EQ(eng::Prefs::GetString("Username"), "ana");
    eng::Prefs::DeleteKey("delay");
    EXPECT_FALSE(eng::Prefs::HasKey("delay"));

    // Null selects the process-wide store again, which saw none of the calls above.
    eng::Prefs::setCurrent(nullptr);
    EXPECT_FALSE(eng::Prefs::HasKey("Username"));  // the process-wide store is separate
    eng::Prefs::SetInt("k", 1);
    EXPECT_EQ(eng::Prefs::GetInt("k"), 1);
    EXPECT_FALSE(mine.hasKey("k"));
    // The process-wide store outlives this test, so its key is removed here.
    eng::Prefs::DeleteAll();
    EXPECT_FALSE(eng::Prefs::HasKey("k"));
}

TEST(Prefs, ADestroyedCurrentStoreIsNoLongerUsed) {
    {
        eng::Prefs scoped;
        eng::Prefs::setCurrent(&scoped);
        eng::Prefs::SetInt("x", 1);
    }
    // Nobody reset the current store, so its destruction must have done so; otherwise this call
    // would follow a dangling pointer.
    EXPECT_FALSE(eng::Prefs::HasKey("x"));
}

}  // namespace
