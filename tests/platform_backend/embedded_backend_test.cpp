/*
 * Drives an EmbeddedBackend on a ManualQueue, whose frames and clock the tests move by hand, to
 * pin down when callbacks run, how often and in what order. send starts a call and returns a
 * record that the callbacks fill in; roundTrip also runs frames until that record holds an answer.
 * Where timing matters, a test uses waitFor to let the replies reach the queue, advance to move
 * the clock and drain to deliver what is due. Tests that touch a player's data sign in first.
 */
#include "platform/backend/embedded_backend.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "manual_queue.hpp"

namespace plat::testing {
namespace {

backend::ServiceSettings testSettings() {
    backend::ServiceSettings s;
    s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
    return s;
}

class Embedded : public ::testing::Test {
protected:
    // What a call answered, recorded by its callbacks.
    struct Answer {
        int successes = 0;
        int errors = 0;
        Json reply;
        BackendError error;
    };

    std::shared_ptr<Answer> send(const std::string& op, Json args) {
        // The callbacks run after send has returned, so they share ownership of the record with
        // the caller.
        auto a = std::make_shared<Answer>();
        client.call(
            op, std::move(args),
            [a](const Json& r) {
                ++a->successes;
                a->reply = r;
            },
            [a](const BackendError& e) {
                ++a->errors;
                a->error = e;
            });
        return a;
    }

    // Calls and runs frames until the answer is in.
    std::shared_ptr<Answer> roundTrip(const std::string& op, Json args) {
        // The loop ends only once a callback has run, so op must be one that answers.
        auto a = send(op, std::move(args));
        while (a->successes + a->errors == 0) queue.nextFrame();
        return a;
    }

    void signIn() {
        auto a = roundTrip("SilentlyAuthenticate", {{"deviceId", "dev-1"}, {"createAccount", true}});
        ASSERT_EQ(a->successes, 1) << a->error.message;
    }

    ManualQueue queue;
    // client is given queue, so queue is declared first and destroyed last.
    EmbeddedBackend client{":memory:", queue, testSettings()};
};

TEST_F(Embedded, RepliesComeInALaterFrameWithExactlyOneCallback) {
    auto a = send("SilentlyAuthenticate", {{"deviceId", "dev-1"}, {"createAccount", true}});
    EXPECT_EQ(a->successes + a->errors, 0);  // never inside the call
    // Returns once the reply is waiting in the queue; it is delivered only by the drain below.
    ASSERT_TRUE(queue.waitFor(1));
    EXPECT_EQ(a->successes + a->errors, 0);  // nor on the worker thread
    queue.drain();
    EXPECT_EQ(a->successes, 1);
    EXPECT_EQ(a->errors, 0);
    EXPECT_EQ(client.playerId(), a->reply["PlayFabId"]);  // the title id went along by itself
    EXPECT_EQ(client.sessionTicket(), a->reply["SessionTicket"]);

    auto failed = roundTrip("AddUserCurrency", {{"amount", 5}, {"currency", "XX"}});
    EXPECT_EQ(failed->successes, 0);
    EXPECT_EQ(failed->errors, 1);
    EXPECT_EQ(failed->error.code, 1000);
    // Further drains must not deliver the same failure again.
    for (int i = 0; i < 3; ++i) queue.drain();
    EXPECT_EQ(failed->errors, 1);

    // Null callbacks are skipped.
    client.call("GetServerTime", {}, nullptr, nullptr);
    queue.nextFrame();
}

TEST_F(Embedded, AutomationShapedCallsAnswerTheServiceReply) {
    signIn();
    // A new account starts with 50 GM, so adding 5 gives 55.
    EXPECT_EQ(roundTrip("AddUserCurrency", {{"amount", 5}, {"currency", "GM"}})->reply["Balance"], 55);
    roundTrip("UpdateUserData", {{"data", {{"level", "2"}}}, {"permission", "Public"}});
    const Json data = roundTrip("GetUserData", {})->reply["Data"];
    EXPECT_EQ(data["level"]["Value"], "2");
    EXPECT_TRUE(data["level"].contains("LastUpdated"));
}

TEST_F(Embedded, FaultPlanFailsTheNextCallsAndChangesNothing) {
    signIn();
    // Plans error 1123 for the next two calls of this operation; each call uses up one.
    client.faults().add("AddUserCurrency", 1123, "offline", 2);
    EXPECT_EQ(client.faults().remaining("AddUserCurrency"), 2);
    for (int i = 0; i < 2; ++i) {
        auto a = roundTrip("AddUserCurrency", {{"amount", 5}, {"currency", "GM"}});
        EXPECT_EQ(a->errors, 1);
        EXPECT_EQ(a->error.code, 1123);
        EXPECT_EQ(a->error.message, "offline");
    }
    EXPECT_EQ(client.faults().remaining("AddUserCurrency"), 0);
    // Other operations were not touched, and the failed adds never reached the service.
    EXPECT_EQ(roundTrip("FetchPlayerInventoryAndCurrencies", {})->reply["VirtualCurrency"]["GM"], 50);
    // The third add goes through, and 50 + 5 = 55 shows that the two failed ones left no trace;
    // had they counted, the balance would be 65.
    EXPECT_EQ(roundTrip("AddUserCurrency", {{"amount", 5}, {"currency", "GM"}})->reply["Balance"], 55);
}

TEST_F(Embedded, PlannedLatencyDelaysWithoutReordering) {
    signIn();
    // Code 0 plans no error, only a delay of 2 seconds for one call.
    client.faults().add("GetServerTime", 0, "", 1, 2.0);
    auto slow = send("GetServerTime", {});
    auto fast = send("AddUserCurrency", {{"amount", 1}, {"currency", "GM"}});
    ASSERT_TRUE(queue.waitFor(2));
    queue.drain();
    EXPECT_EQ(slow->successes + fast->successes, 0);  // the fast reply waits behind the slow one
    // 1.9 falls short of the planned 2.0; the further 0.2 makes 2.1, and one drain then releases
    // both replies.
    queue.advance(1.9);
    queue.drain();
    EXPECT_EQ(slow->successes, 0);
    queue.advance(0.2);
    queue.drain();
    EXPECT_EQ(slow->successes, 1);
    EXPECT_EQ(fast->successes, 1);

    // A delayed error still fails only once.
    client.faults().add("GetServerTime", 1123, "", 1, 1.0);
    auto late = send("GetServerTime", {});
    ASSERT_TRUE(queue.waitFor(1));
    queue.drain();
    EXPECT_EQ(late->errors, 0);
    // Reaching the planned second exactly is enough for the reply to be due.
    queue.advance(1.0);
    queue.drain();
    EXPECT_EQ(late->errors, 1);
    EXPECT_EQ(roundTrip("GetServerTime", {})->successes, 1);
}

TEST_F(Embedded, RepliesKeepCallOrder) {
    signIn();
    std::vector<int> order;
    for (int i = 0; i < 20; ++i) {
        // Calls 0, 3, 6 and so on up to 18 are delayed by half a second. The calls between them
        // have no delay and would overtake them if each reply went out as soon as it was due.
        if (i % 3 == 0) client.faults().add("GetServerTime", 0, "", 1, 0.5);
        client.call("GetServerTime", {}, [&order, i](const Json&) { order.push_back(i); }, nullptr);
    }
    ASSERT_TRUE(queue.waitFor(20));
    // One second covers all seven delays because they run side by side; added up they would need
    // 3.5.
    queue.advance(1);
    queue.drain();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(Embedded, TheTicketOfTheLastSignInIsUsed) {
    signIn();
    const std::string first = client.playerId();
    auto other = roundTrip("SilentlyAuthenticate", {{"deviceId", "dev-2"}, {"createAccount", true}});
    EXPECT_NE(client.playerId(), first);
    roundTrip("UpdateUserData", {{"data", {{"who", "second"}}}});
    // The store is read directly, because the client now acts for the second player and the first
    // one's data must be checked too.
    EXPECT_TRUE(client.service().store().readData(first, std::nullopt).empty());
    EXPECT_EQ(client.service().store().readData(client.playerId(), std::nullopt).size(), 1u);
}

TEST_F(Embedded, AClientGoneBeforeItsReplyDropsIt) {
    // The queue lives outside the inner block, so it outlasts the client and can still be drained
    // after the client is gone.
    auto q = std::make_unique<ManualQueue>();
    bool ran = false;
    {
        EmbeddedBackend shortLived(":memory:", *q, testSettings());
        shortLived.call("GetServerTime", {}, [&](const Json&) { ran = true; }, [&](const BackendError&) { ran = true; });
    }
    q->drain();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace plat::testing
