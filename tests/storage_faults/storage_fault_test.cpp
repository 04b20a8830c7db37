// The game data on a disk that fills up or turns read-only: at open and while playing, the
// player is told what is wrong and where, and what was saved stays as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backend/service.hpp"
#include "backend/sqlite_store.hpp"
#include "e2e/game_driver.hpp"
#include "storage_faults/fault_vfs.hpp"

namespace {

namespace fs = std::filesystem;
using backend::SqliteStore;
using backend::StorageFailure;
using backend::StorageOpenError;
using e2e::Game;
using e2e::Json;
using faultvfs::Mode;

// What an open store answers for one key, read with the disk working again.
std::string storedTitleData(const std::string& db, const std::string& key) {
    faultvfs::set(Mode::Working);
    SqliteStore store(db, /*checkIntegrity=*/true);
    return store.titleData(key).value_or("<none>");
}

struct StorageFaults : e2e::GameTest {
    std::string db = (data / "backend.sqlite").string();
    void SetUp() override {
        GameTest::SetUp();
        faultvfs::install();
        faultvfs::set(Mode::Working);
    }
    void TearDown() override {
        faultvfs::set(Mode::Working);
        GameTest::TearDown();
    }
};

TEST_F(StorageFaults, TheStoreNamesTheFileAndWhatIsWrongAndKeepsWhatWasWritten) {
    struct Case {
        const char* name;
        Mode mode;
        bool existing;  // a database with a row in it, else none yet
        bool atOpen;    // the fault is there before the store opens, else it comes after
        const char* says;
    };
    const Case cases[] = {
        {"read-only at open", Mode::ReadOnly, true, true, "cannot be written"},
        {"full at open of a new file", Mode::Full, false, true, "disk is full"},
        {"full while writing", Mode::Full, true, false, "disk is full"},
        {"read-only while writing", Mode::ReadOnly, true, false, "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        faultvfs::set(Mode::Working);
        fs::remove_all(data);
        fs::create_directories(data);
        if (c.existing) SqliteStore(db).setTitleData("kept", "before");
        if (c.atOpen) {
            faultvfs::set(c.mode);
            try {
                SqliteStore store(db, /*checkIntegrity=*/true);
                ADD_FAILURE() << "opened";
            } catch (const StorageOpenError& e) {
                EXPECT_EQ(e.file(), db);
                EXPECT_NE(e.problem().find(c.says), std::string::npos) << e.problem();
            }
        } else {
            SqliteStore store(db, /*checkIntegrity=*/true);
            backend::Service service(store, {});
            faultvfs::set(c.mode);
            try {
                store.setTitleData("kept", "after");
                ADD_FAILURE() << "written";
            } catch (const StorageFailure& e) {
                EXPECT_EQ(e.file(), db);
                EXPECT_NE(e.problem().find(c.says), std::string::npos) << e.problem();
            }
            // Answers as a service error to callers that know no more, with the file for those who show it.
            const backend::Outcome out =
                service.handle("SilentlyAuthenticate", {{"titleId", service.settings().titleId}, {"deviceId", "d"}, {"createAccount", true}},
                               {"", backend::kLoopbackAddress});
            EXPECT_EQ(out.errorCode, 1123);
            ASSERT_TRUE(out.storage.has_value());
            EXPECT_EQ(out.storage->file, db);
            EXPECT_NE(out.storage->problem.find(c.says), std::string::npos) << out.storage->problem;
        }
        if (c.existing) {
            EXPECT_EQ(storedTitleData(db, "kept"), "before");
        }
    }
}

// The real game with the failing layer under it, switched through a control file.
struct GameOnFaultyDisk {
    fs::path control;
    explicit GameOnFaultyDisk(const fs::path& controlFile) : control(controlFile) {
        ::setenv("LD_PRELOAD", FAULT_VFS_PRELOAD, 1);
        ::setenv("FAULT_VFS_CONTROL", control.c_str(), 1);
        // A sanitized game loads the plain layer after its runtime.
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 0);
        set("");
    }
    ~GameOnFaultyDisk() {
        ::unsetenv("LD_PRELOAD");
        ::unsetenv("FAULT_VFS_CONTROL");
    }
    void set(const std::string& word) const { std::ofstream(control) << word; }
};

// The one problem screen on show, or null.
std::string problemShown(Game& g) {
    const auto paths = g.find("StartupProblem");
    if (paths.empty()) return "";
    return g.get(paths.back() + "/Window/Message", "Text", "text").get<std::string>();
}

TEST_F(StorageFaults, TheGameSaysOnScreenWhatIsWrongWithItsFileAndWhere) {
    GameOnFaultyDisk disk(dir / "disk");
    // A player who has played once.
    {
        Game g(data, dir / "first.txt");
        ASSERT_TRUE(g.until([&] { return g.inGameplay(); }, 0.5, 60)) << g.errors();
        g.ask({{"op", "backend"}, {"operation", "UpdateUserData"}, {"args", {{"data", {{"kept", "before"}}}}}});
        EXPECT_EQ(g.quit(), 0);
    }
    const fs::path saved = dir / "saved";
    fs::copy(data, saved, fs::copy_options::recursive);
    // The player's saved value, read straight from the file as it was left.
    auto keptValue = [&] {
        std::string value = "<none>";
        sqlite3* raw = nullptr;
        sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "SELECT value FROM player_data WHERE key = 'kept'", -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(raw);
        return value;
    };

    struct Case {
        const char* name;
        const char* fault;
        bool atOpen;
        const char* says;
        bool canGoOn;
    };
    const Case cases[] = {
        // A read-only file is refused at the start: there is nothing to play with.
        {"read-only at open", "readonly", true, "cannot be written", false},
        // A full disk lets the file open, and the sign-in's first write fails.
        {"full at open", "full", true, "disk is full", true},
        {"full during play", "full", false, "disk is full", true},
        {"read-only during play", "readonly", false, "cannot be written", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::copy(saved, data, fs::copy_options::recursive);
        disk.set(c.atOpen ? c.fault : "");
        Game g(data, dir / (std::string(c.name) + ".txt"));
        if (!c.atOpen) {
            ASSERT_TRUE(g.until([&] { return g.inGameplay(); }, 0.5, 60)) << g.errors();
            disk.set(c.fault);
            g.process->send(Json{{"op", "backend"}, {"operation", "UpdateUserData"},
                                 {"args", {{"data", {{"kept", "after"}}}}}}
                                .dump());
            ASSERT_TRUE(g.process->readLine().has_value());
        }
        ASSERT_TRUE(g.until([&] { return !problemShown(g).empty(); }, 0.5, 30)) << g.errors();
        const std::string shown = problemShown(g);
        EXPECT_NE(shown.find(data.string()), std::string::npos) << shown;
        EXPECT_NE(shown.find("backend.sqlite"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
        const std::string window = g.find("StartupProblem").back() + "/Window/CloseButton";
        EXPECT_EQ(g.shown(window), c.canGoOn);
        g.quit();
        disk.set("");
        EXPECT_EQ(keptValue(), "before");
    }
}

}  // namespace
