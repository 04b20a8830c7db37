// Opening the database file: what is wrong is named with the file, and the file is left as
// it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backend/sqlite_store.hpp"

namespace backend {
namespace {

namespace fs = std::filesystem;

struct StorageOpen : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fs-storage-open-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string db = (dir / "backend.sqlite").string();
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string bytesOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static unsigned modeOf(const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    // A database with enough rows to span many pages.
    void fill() {
        SqliteStore store(db);
        for (int i = 0; i < 400; ++i)
            store.setTitleData("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
};

TEST_F(StorageOpen, DamagedFilesAreRefusedNamingTheFileAndKeptAsTheyWere) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& db);
    };
    const Case cases[] = {
        {"not a database", [](const std::string& f) { std::ofstream(f, std::ios::binary) << std::string(8192, 'x'); }},
        {"truncated", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) / 3); }},
        {"pages overwritten",
         [](const std::string& f) {
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(4096 * 3);
             io << std::string(4096 * 4, '\xA5');
         }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        fill();
        c.damage(db);
        const std::string before = bytesOf(db);
        try {
            SqliteStore store(db, /*checkIntegrity=*/true);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const StorageOpenError& e) {
            EXPECT_EQ(e.file(), db) << c.name;
            EXPECT_NE(std::string(e.what()).find(db), std::string::npos) << c.name;
            EXPECT_NE(e.problem().find("damaged"), std::string::npos) << c.name << ": " << e.problem();
        }
        EXPECT_EQ(bytesOf(db), before) << c.name;
    }
}

TEST_F(StorageOpen, TheFileAndItsJournalsAreOwnerOnly) {
    const mode_t old = ::umask(022);
    {
        SqliteStore store(db);
        store.setTitleData("k", "v");
        for (const char* ext : {"", "-wal"}) EXPECT_EQ(modeOf(db + ext), 0600u) << ext;
    }
    // A file an older run left readable by others is tightened.
    ::chmod(db.c_str(), 0644);
    SqliteStore again(db);
    EXPECT_EQ(modeOf(db), 0600u);
    ::umask(old);
}

// The process keeps the WAL index in its own memory, which is sound only while no other process
// can reach the file: another process can neither read it nor write it, while stores of this
// one share it.
TEST_F(StorageOpen, AnotherProcessCannotUseTheFileWhileAStoreHoldsIt) {
    // Forked before this process opens the file, so the child knows nothing of its locks.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char byte;
        if (::read(go[0], &byte, 1) != 1) ::_exit(2);
        sqlite3* other = nullptr;
        int rc = sqlite3_open_v2(db.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(other, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        ::_exit(rc == SQLITE_BUSY ? 0 : 1);
    }
    SqliteStore store(db);
    store.setTitleData("k", "v");
    SqliteStore second(db);
    EXPECT_EQ(second.titleData("k").value_or(""), "v");
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(go[0]);
    ::close(go[1]);
}

}  // namespace
}  // namespace backend
