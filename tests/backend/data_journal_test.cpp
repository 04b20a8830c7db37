#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "backend/data_journal.hpp"
#include "backend/sqlite_store.hpp"
#include "service_fixture.hpp"

namespace backend::testing {
namespace {

DataChange change(const std::string& player, std::vector<std::pair<std::string, std::string>> set,
                  std::vector<std::string> remove = {}, std::optional<KeptReplyRecord> kept = std::nullopt) {
    DataChange c;
    c.playerId = player;
    c.update.set = std::move(set);
    c.update.remove = std::move(remove);
    c.update.permission = Permission::Public;
    c.update.nowMs = 1'700'000'000'123;
    c.kept = std::move(kept);
    return c;
}

void expectSame(const DataChange& a, const DataChange& b) {
    EXPECT_EQ(a.playerId, b.playerId);
    EXPECT_EQ(a.update.set, b.update.set);
    EXPECT_EQ(a.update.remove, b.update.remove);
    EXPECT_EQ(a.update.permission, b.update.permission);
    EXPECT_EQ(a.update.nowMs, b.update.nowMs);
    ASSERT_EQ(a.kept.has_value(), b.kept.has_value());
    if (a.kept) {
        EXPECT_EQ(a.kept->requestKey, b.kept->requestKey);
        EXPECT_EQ(a.kept->reply, b.kept->reply);
        EXPECT_EQ(a.kept->expiresMs, b.kept->expiresMs);
    }
}

// A record cut short by a crash ends the round: the ones before it come back whole and in
// order, it does not. A new round hides the old one left behind it in the file.
TEST(DataJournal, ARoundComesBackInOrderUpToTheRecordACrashCutShort) {
    TempFolder folder;
    const std::string path = (folder.path() / "journal").string();
    const std::vector<DataChange> changes = {
        change("p1", {{"house0", std::string(300, 'a')}, {"empty", ""}}),
        change("p2", {}, {"gone"}, KeptReplyRecord{"UpdateUserData:k1", "{}", 1'700'000'060'000}),
        change("p1", {{"house0", "b"}}),
        change("p3", {{"cut", "short"}}),
    };
    std::uint64_t beforeLast = 0;
    {
        DataJournal journal(path);
        EXPECT_TRUE(journal.recover().empty());
        journal.append({&changes[0], &changes[1]});
        journal.append({&changes[2]});
        beforeLast = journal.roundBytes();
        journal.append({&changes[3]});
    }
    // The last record loses some of its bytes, as a write the kill interrupted would.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const char zeros[4] = {};
    ASSERT_EQ(::pwrite(fd, zeros, sizeof zeros, static_cast<off_t>(beforeLast + 30)), 4);
    ::close(fd);
    {
        DataJournal journal(path);
        const auto back = journal.recover();
        ASSERT_EQ(back.size(), 3u);
        for (std::size_t i = 0; i < back.size(); ++i) expectSame(back[i], changes[i]);
        EXPECT_EQ(journal.roundBytes(), beforeLast);  // the next append replaces the cut one
        journal.startRound();
        journal.append({&changes[3]});
    }
    DataJournal journal(path);
    const auto round = journal.recover();
    ASSERT_EQ(round.size(), 1u);
    expectSame(round[0], changes[3]);
}

// One store per journaled file: its changes not in the database yet are its own, so a second
// store, journaling or not, is refused while the first is open.
TEST(DataJournal, ASecondStoreOnAJournaledFileIsRefused) {
    TempFolder folder;
    const std::string db = (folder.path() / "backend.sqlite").string();
    SqliteStoreOptions journaled;
    journaled.journalData = true;
    SqliteStore first(db, journaled);
    EXPECT_THROW(SqliteStore(db, journaled), StorageOpenError);
    EXPECT_THROW(SqliteStore{db}, StorageOpenError);
}

// Readers never see a change go back or go missing while the journal is written into the
// database under them, batch after batch; and the database file alone catches up.
TEST(DataJournal, ReadsStayCurrentWhileTheJournalReachesTheDatabase) {
    TempFolder folder;
    const std::string db = (folder.path() / "backend.sqlite").string();
    SqliteStoreOptions options;
    options.journalData = true;
    options.journalApplyBytes = 1;  // into the database after every batch
    SqliteStore store(db, options);
    const std::string player = "p1";
    NewPlayer p;
    p.id = player;
    p.deviceId = "device";
    ASSERT_EQ(store.createPlayer(p), Conflict::None);
    constexpr int kWrites = 400;
    std::atomic<int> acknowledged{-1};
    std::atomic<bool> wrong{false};
    std::thread writer([&] {
        for (int i = 0; i < kWrites; ++i) {
            DataUpdate u;
            u.set = {{"n", std::to_string(i)}, {"w" + std::to_string(i % 7), std::string(100, 'x')}};
            u.maxTotalBytes = 1 << 20;
            u.nowMs = i;
            ASSERT_EQ(store.updateData(player, u), DataUpdateResult::Ok);
            acknowledged = i;
        }
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (acknowledged.load() < kWrites - 1) {
                const int floor = acknowledged.load();
                const auto entries = store.readData(player, std::vector<std::string>{"n"});
                const int seen = entries.empty() ? -1 : std::stoi(entries[0].value);
                if (seen < floor) wrong = true;
            }
        });
    writer.join();
    for (auto& t : readers) t.join();
    EXPECT_FALSE(wrong) << "a read missed an acknowledged change";
    const auto all = store.readData(player, std::nullopt);
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[0].value, std::to_string(kWrites - 1));
    // Read from the file on its own connection: the store has written everything into it.
    sqlite3* raw = nullptr;
    std::string stored;
    for (int attempt = 0; attempt < 100 && stored != std::to_string(kWrites - 1); ++attempt) {
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, "unix-excl"), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "SELECT value FROM player_data WHERE player_id = 'p1' AND key = 'n'", -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW) stored = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(raw);
        if (stored != std::to_string(kWrites - 1)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(stored, std::to_string(kWrites - 1));
}

}  // namespace
}  // namespace backend::testing
