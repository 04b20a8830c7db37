/*
 * Tests a server clock that is kept in a file, on its own and through an in-process backend that
 * reads it. The fixture gives each test a fresh directory and the path of the kept file, while the
 * Server helper turns callback replies into return values by running the queue until one arrives.
 * One test moves the clock while a backend is using it; the other destroys the clock and makes it
 * again on the same file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "backend/errors.hpp"
#include "backend/utc_time.hpp"
#include "manual_queue.hpp"
#include "platform/backend/embedded_backend.hpp"

namespace plat::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kDay = 24 * 3600;

class FollowedClock : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static double today() { return static_cast<double>(backend::systemNowMs()) / 1000; }
    std::string keptText() {
        std::ifstream in(file);
        std::string text;
        std::getline(in, text);
        return text;
    }

    fs::path dir = fs::temp_directory_path() / ("fs_server_clock_" + std::to_string(::getpid()));
    fs::path file = dir / "server-clock";
};

// What an in-process server on the followed clock answers.
struct Server {
    explicit Server(const backend::Clock& clock) : client(":memory:", queue, settings(), clock) {}
    static backend::ServiceSettings settings() {
        backend::ServiceSettings s;
        s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
        return s;
    }
    // The callbacks write to locals of this call, so it must not return before one of them has
    // run. A refused call leaves the reply null and puts the code in *error if the caller gave a
    // place for it.
    Json call(const std::string& op, Json args, int* error = nullptr) {
        Json reply;
        bool done = false;
        client.call(
            op, std::move(args),
            [&](const Json& r) {
                reply = r;
                done = true;
            },
            [&](const BackendError& e) {
                if (error) *error = e.code;
                done = true;
            });
        while (!done) queue.nextFrame();
        return reply;
    }
    double serverTime() { return static_cast<double>(*backend::parseUtcMs(call("GetServerTime", {})["Time"])) / 1000; }

    // Declared before the client, which is built on it and must be destroyed first.
    ManualQueue queue;
    EmbeddedBackend client;
};

TEST_F(FollowedClock, TheServerTellsTheFollowedTimeAndItsSessionsAgeByIt) {
    FollowedServerClock clock(file);
    EXPECT_NEAR(clock.startUtc(), today(), 5);
    Server server(clock.reader());
    ASSERT_FALSE(server.call("SilentlyAuthenticate", {{"deviceId", "dev-1"}, {"createAccount", true}}).is_null());

    // Three hours leave the session valid for the data calls below, and the quarter second shows
    // that fractions survive the trip through the time text.
    const double later = clock.startUtc() + 3 * 3600 + 0.25;
    clock.follow(later);
    EXPECT_DOUBLE_EQ(server.serverTime(), later);
    server.call("UpdateUserData", {{"data", {{"level", "2"}}}});
    const Json stamped = server.call("GetUserData", {})["Data"]["level"]["LastUpdated"];
    EXPECT_EQ(stamped, backend::formatUtcMs(static_cast<std::int64_t>(later * 1000)));

    // The clock never runs back, whatever it is told.
    clock.follow(later - 600);
    EXPECT_DOUBLE_EQ(server.serverTime(), later);

    // A day and more on, the session of that sign-in is over.
    clock.follow(later + 2 * kDay);
    // Stays 0 if the call succeeds, which then fails the comparison below.
    int error = 0;
    server.call("GetUserData", {}, &error);
    EXPECT_EQ(error, static_cast<int>(backend::ErrorCode::NotAuthenticated));
}

TEST_F(FollowedClock, TheNextStartGoesOnFromWhereTheClockWasLeft) {
    const double later = today() + 90 * kDay;
    {
        FollowedServerClock clock(file);
        clock.follow(later);
        // A jump is kept at once, so a game killed now keeps it.
        EXPECT_EQ(keptText(), std::to_string(static_cast<std::int64_t>(later * 1000)));
        clock.follow(later + 30);  // kept when the clock goes
    }
    // The file holds whole milliseconds, so the expected value is cut the same way: 12.3456 s is
    // kept as 12345 and read back as 12.345.
    EXPECT_DOUBLE_EQ(FollowedServerClock(file).startUtc(), std::floor((later + 30) * 1000) / 1000);

    // A clock left behind today's date, or one that cannot be read, starts at today's date.
    for (const char* text : {"1000\n", "soon\n", "-5\n", ""}) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the clock reads it. The number 1000 is one second after the epoch, far behind
        // today.
        std::ofstream(file) << text;
        EXPECT_NEAR(FollowedServerClock(file).startUtc(), today(), 5) << text;
    }
}

}  // namespace
}  // namespace plat::testing
