/*
 * Checks the generated ids for their form and for being distinct, first on one thread and then
 * with several threads generating at once.
 */
#include "engine/guid.hpp"

#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Guid, Version4InTheHyphenatedForm) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    // Repeated because the digits vary: an unset version digit would still match by chance one
    // time in 16.
    for (int i = 0; i < 200; ++i) {
        const std::string id = eng::GenerateUniqueId();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
    }
}

TEST(Guid, DistinctAcrossThreads) {
    constexpr int kThreads = 8;
    constexpr int kEach = 2000;
    // Sized before the threads start, so the outer vector never moves and each thread appends only
    // to its own inner one without a lock.
    std::vector<std::vector<std::string>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i) ids[t].push_back(eng::GenerateUniqueId());
        });
    // All threads must have ended before their lists are read.
    for (auto& th : threads) th.join();
    std::set<std::string> all;
    for (auto& v : ids) all.insert(v.begin(), v.end());
    // The set drops duplicates, so one repeated id leaves fewer than 8 * 2000 = 16000.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
