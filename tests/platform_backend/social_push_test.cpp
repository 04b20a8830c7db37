/*
 * Runs the social network and push services on an embedded backend with an in-memory database.
 * Answers arrive through a queue that the test drains itself, so it can check both that a call
 * does not answer on the spot and that the answer comes later. One test follows a local identity
 * through sign-in, graph queries, sign-out and a second run. The other sends a push message from
 * one player to another and receives it by polling on the queue's virtual time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "manual_queue.hpp"
#include "platform/backend/embedded_backend.hpp"
#include "platform/push/push_service.hpp"
#include "platform/social/social_network.hpp"

namespace plat::testing {
namespace {

backend::ServiceSettings testSettings() {
    backend::ServiceSettings s;
    s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
    return s;
}

class SocialAndPush : public ::testing::Test {
protected:
    ~SocialAndPush() override { std::filesystem::remove_all(dir); }

    // Runs frames until done() holds (replies come from the worker thread), at most 10 s.
    template <typename Pred>
    void runUntil(Pred done) {
        // The deadline uses real time, because the replies come from a real thread. The queue's
        // virtual clock does not move here, so work posted for later stays queued until a test
        // calls advance(). A failed ASSERT leaves only this function, not the test that called it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done());
    }

    // The process id and the test name together give each test its own directory, even when tests
    // run in parallel.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fs-social-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Must come before the backend, which posts its replies to it.
    ManualQueue queue;
    EmbeddedBackend backend{":memory:", queue, testSettings()};
    SocialProfile profile{"Ann", "", "ann@example.com", "file:///ann.png"};
};

TEST_F(SocialAndPush, SignInMakesTheLocalIdentityOnceAndAnswersGraphQueries) {
    std::string firstUser;
    {
        // Lives only in this block, so the first run is over before its identity file is checked
        // and used again.
        SocialNetwork social(backend, queue, dir / "social-identity", profile);
        bool ready = false;
        social.init([&] { ready = true; });
        // The callback must wait for the queue and not run inside init().
        EXPECT_FALSE(ready);
        runUntil([&] { return ready; });

        SocialLoginResult login;
        bool answered = false;
        social.logInWithReadPermissions({"public_profile", "email", "user_friends"}, [&](const SocialLoginResult& r) {
            login = r;
            answered = true;
        });
        EXPECT_FALSE(answered);
        runUntil([&] { return answered; });
        ASSERT_TRUE(login.error.empty()) << login.error;
        EXPECT_EQ(social.accessToken(), login.accessToken);
        EXPECT_EQ(login.grantedPermissions.size(), 3u);
        firstUser = social.userId();

        std::vector<Json> replies;
        // Replies are stored as they arrive and checked by index below, so the test also relies on
        // answers coming in the order of the calls.
        for (const char* path : {"/me/?fields=id,first_name,last_name", "/me/?fields=id,email", "/me/picture?redirect=false"})
            social.graph(path, [&](const GraphResult& g) {
                EXPECT_TRUE(g.error.empty());
                replies.push_back(g.data);
            });
        runUntil([&] { return replies.size() == 3; });
        // The profile has no last name, so the joined text is Ann, the space and nothing more.
        EXPECT_EQ(replies[0]["first_name"].get<std::string>() + " " + replies[0]["last_name"].get<std::string>(), "Ann ");
        EXPECT_EQ(replies[1]["email"], "ann@example.com");
        EXPECT_EQ(replies[2]["data"]["url"], "file:///ann.png");

        // The backend signs in with that token.
        bool signedIn = false;
        backend.call("LoginPlayfabWithFacebook", {{"accessToken", social.accessToken()}, {"createAccount", true}},
                     [&](const Json&) { signedIn = true; }, nullptr);
        runUntil([&] { return signedIn; });

        social.logOut();
        EXPECT_TRUE(social.accessToken().empty());
        std::string error;
        // After sign-out a query still answers through the queue, but with an error.
        social.graph("/me", [&](const GraphResult& g) { error = g.error; });
        runUntil([&] { return !error.empty(); });
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir / "social-identity").c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A later run of the same device is the same identity.
    SocialNetwork again(backend, queue, dir / "social-identity", SocialProfile{"Someone", "Else", "", ""});
    bool answered = false;
    again.logInWithReadPermissions({"public_profile"}, [&](const SocialLoginResult&) { answered = true; });
    runUntil([&] { return answered; });
    // The second run was given another profile, so an equal id can only come from the kept file.
    EXPECT_EQ(again.userId(), firstUser);
}

TEST_F(SocialAndPush, PushMessagesReachTheTargetOnce) {
    auto& service = backend.service();
    // The backend acts for the player who signed in last, so the calls below sign a device in
    // again to change who is calling.
    auto signInDevice = [&](const char* id) {
        bool done = false;
        backend.call("SilentlyAuthenticate", {{"deviceId", id}, {"createAccount", true}}, [&](const Json&) { done = true; },
                     nullptr);
        runUntil([&] { return done; });
        return backend.playerId();
    };
    const std::string sender = signInDevice("dev-sender");
    const std::string target = signInDevice("dev-target");
    const std::string a = service.createSocialIdentity("Send", "Er", "", "");
    const std::string b = service.createSocialIdentity("Tar", "Get", "", "");
    service.store().linkSocial(sender, a, false);
    service.store().linkSocial(target, b, false);
    service.addSocialFriends(a, b);

    signInDevice("dev-sender");
    bool sent = false;
    backend.call("ExecuteCloudScript",
                 {{"functionName", "SendPushToPlayerId"},
                  {"functionParameters", {{"Id", target}, {"subject", "Leaderboard"}, {"message", "hello"}}}},
                 [&](const Json&) { sent = true; }, nullptr);
    runUntil([&] { return sent; });

    signInDevice("dev-target");
    PushService push(backend, queue, 5.0);
    std::vector<PushNotice> notices;
    push.start("4c1f6a8e-0000-4000-8000-000000000001", [&](const PushNotice& n) { notices.push_back(n); });
    queue.drain();
    EXPECT_TRUE(notices.empty());  // nothing before the first period
    // The first poll was posted at time 0 for time 5.0, and drain() runs whatever is due at or
    // before the present time, so exactly 5.0 is enough.
    queue.advance(5.0);
    queue.drain();  // the poll goes out
    runUntil([&] { return notices.size() == 1; });
    EXPECT_EQ(notices[0].senderId, sender);
    EXPECT_EQ(notices[0].subject, "Leaderboard");
    EXPECT_EQ(notices[0].message, "hello");

    queue.advance(5.0);
    queue.drain();
    // waitFor() counts queued items whether due or not. The timer for the next poll is one of
    // them, so waiting for a single item could return before the reply is there.
    queue.waitFor(2);  // the next timer and the empty poll reply
    queue.drain();
    EXPECT_EQ(notices.size(), 1u);  // taken once

    push.stop();
    EXPECT_FALSE(push.isStarted());
}

}  // namespace
}  // namespace plat::testing
