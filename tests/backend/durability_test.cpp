#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "backend/sqlite_store.hpp"

namespace backend {
namespace {

// Every update the writers acknowledged before a SIGKILL is in the database afterwards, also
// when their commits were shared, and when they were journaled and the kill came before the
// journal reached the database: opening it again, even without journaling, takes them in.
class Durability : public ::testing::TestWithParam<bool> {};

TEST_P(Durability, AcknowledgedUpdatesSurviveSigkill) {
    const bool journaled = GetParam();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("fs-durability-" + std::to_string(::getpid()) + (journaled ? "-journaled" : ""));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "backend.sqlite").string();

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(BACKEND_CRASH_WRITER, BACKEND_CRASH_WRITER, db.c_str(), "1000000", "4", journaled ? "journal" : "",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    std::set<std::string> acknowledged;
    char buf[64];
    bool killed = false;
    while (std::fgets(buf, sizeof buf, lines)) {
        std::string key(buf);
        if (!key.empty() && key.back() == '\n') key.pop_back();
        acknowledged.insert(key);
        if (!killed && acknowledged.size() >= 200) {
            kill(child, SIGKILL);
            killed = true;  // keep reading: lines already written were acknowledged too
        }
    }
    std::fclose(lines);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(killed) << "the writer ended before the kill";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    ASSERT_EQ(std::filesystem::exists(db + "-datalog"), journaled);
    SqliteStore reopened(db);
    const auto player = reopened.playerByDevice("crash-device");
    ASSERT_TRUE(player);
    std::set<std::string> stored;
    for (const auto& e : reopened.readData(player->id, std::nullopt)) {
        EXPECT_EQ(e.value, "value-" + e.key.substr(1));
        stored.insert(e.key);
    }
    for (const auto& key : acknowledged) EXPECT_TRUE(stored.count(key)) << key << " was acknowledged but is lost";
    EXPECT_FALSE(std::filesystem::exists(db + "-datalog")) << "a store that does not journal leaves no journal";
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Stores, Durability, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Journaled" : "Direct"; });

}  // namespace
}  // namespace backend
