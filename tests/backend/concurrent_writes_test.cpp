// Writes from many threads share commits: every acknowledged one is there, each exactly once,
// a write that is refused takes nothing of its own and nothing of its neighbours with it, and
// reads see each write once it is acknowledged and never before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "backend/sqlite_store.hpp"

namespace backend {
namespace {

TEST(ConcurrentWrites, SharedCommitsKeepEveryWriteAndRollBackOnlyTheRefusedOne) {
    const auto dir = std::filesystem::temp_directory_path() / ("fs-concurrent-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "backend.sqlite").string();
    constexpr int kWriters = 8, kEach = 150;
    {
        SqliteStore store(db);
        for (int t = 0; t <= kWriters; ++t) {
            NewPlayer p;
            p.id = "p" + std::to_string(t);
            p.balances = {{"CH", 0}};
            ASSERT_EQ(store.createPlayer(p), Conflict::None);
        }
        std::atomic<int> refused{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kWriters; ++t)
            threads.emplace_back([&, t] {
                const std::string id = "p" + std::to_string(t);
                for (int i = 0; i < kEach; ++i) {
                    DataUpdate u;
                    u.set = {{"k" + std::to_string(i), "v" + std::to_string(i)}};
                    u.maxTotalBytes = 1 << 20;
                    EXPECT_EQ(store.updateData(id, u), DataUpdateResult::Ok);
                    // An acknowledged write is what the next read sees, whichever connection reads.
                    const auto back = store.readData(id, std::vector<std::string>{u.set[0].first});
                    EXPECT_TRUE(back.size() == 1 && back[0].value == u.set[0].second) << id << " " << i;
                    EXPECT_TRUE(store.changeBalance(id, "CH", 1, INT32_MIN, INT32_MAX));
                }
            });
        // The last player only ever asks for too much: each attempt is rolled back inside
        // commits that also carry the other players' writes.
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                DataUpdate u;
                u.set = {{"big" + std::to_string(i), std::string(200, 'x')}};
                u.maxTotalBytes = 100;
                if (store.updateData("p" + std::to_string(kWriters), u) == DataUpdateResult::TooLarge) ++refused;
            }
        });
        // Reads never see a write before its commit, nor one that was rolled back.
        std::atomic<bool> stop{false};
        std::atomic<int> dirty{0};
        std::thread watcher([&] {
            while (!stop)
                if (!store.readData("p" + std::to_string(kWriters), std::nullopt).empty()) ++dirty;
        });
        for (auto& th : threads) th.join();
        stop = true;
        watcher.join();
        EXPECT_EQ(dirty.load(), 0);
        EXPECT_EQ(refused.load(), kEach);
    }
    SqliteStore reopened(db);
    for (int t = 0; t < kWriters; ++t) {
        const std::string id = "p" + std::to_string(t);
        EXPECT_EQ(reopened.readData(id, std::nullopt).size(), static_cast<std::size_t>(kEach)) << id;
        EXPECT_EQ(reopened.balances(id)["CH"], kEach) << id;
    }
    EXPECT_TRUE(reopened.readData("p" + std::to_string(kWriters), std::nullopt).empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace backend
