// backend and fault through the game's own client: the embedded backend on its worker thread.
#include "backend/settings.hpp"
#include "platform/backend/automation_hook.hpp"
#include "platform/backend/embedded_backend.hpp"
#include "processor_fixture.hpp"

#include <chrono>
#include <thread>

namespace autotest {
namespace {

using eng::Json;

struct EmbeddedBackendCommands : ProcessorTest {
    std::unique_ptr<plat::EmbeddedBackend> backend;
    std::unique_ptr<plat::BackendAutomationHook> hook;
    void startWithBackend() {
        write("scenes/Empty.json", R"({"objects": []})");
        start("Empty");
        backend::ServiceSettings settings;
        backend = std::make_unique<plat::EmbeddedBackend>(":memory:", *world, settings);
        hook = std::make_unique<plat::BackendAutomationHook>(*backend);
        world->setServiceRef<eng::automation::BackendHook>(hook.get());
    }
    void TearDown() override {
        if (world) world->setServiceRef<eng::automation::BackendHook>(nullptr);
        hook.reset();
        backend.reset();
        ProcessorTest::TearDown();
    }
};

TEST_F(EmbeddedBackendCommands, RunAsTheSignedInPlayerWithPlannedFaults) {
    startWithBackend();
    Json signIn = ok(R"({"op": "backend", "operation": "SilentlyAuthenticate",
           "args": {"deviceId": "dev-1", "deviceModel": "pc", "os": "linux", "createAccount": true}})");
    // A tool's output is no place for the ticket.
    EXPECT_EQ(signIn["reply"]["SessionTicket"], "(hidden)");
    EXPECT_FALSE(signIn["reply"]["PlayFabId"].get<std::string>().empty());
    Json gm = ok(R"({"op": "backend", "operation": "AddUserCurrency", "args": {"amount": 5, "currency": "GM"}})");
    int before = gm["reply"]["Balance"].get<int>();

    ok(R"({"op": "fault", "operation": "AddUserCurrency", "error": 1123, "message": "down", "times": 1})");
    Json failed = run(R"({"op": "backend", "operation": "AddUserCurrency", "args": {"amount": 5, "currency": "GM"}})");
    EXPECT_EQ(failed.value("ok", true), false);
    EXPECT_EQ(failed.value("code", 0), 1123);
    // The planned failure changed nothing; the next call goes through.
    Json again = ok(R"({"op": "backend", "operation": "AddUserCurrency", "args": {"amount": 5, "currency": "GM"}})");
    EXPECT_EQ(again["reply"]["Balance"].get<int>(), before + 5);

    ok(R"({"op": "backend", "operation": "UpdateUserData", "args": {"data": {"level": "3"}}})");
    Json data = ok(R"({"op": "backend", "operation": "GetUserData", "args": {}})");
    EXPECT_EQ(data["reply"]["Data"]["level"]["Value"], "3");
    EXPECT_TRUE(data["reply"]["Data"]["level"].contains("LastUpdated"));

    for (const char* line : {R"({"op": "fault", "operation": "GetServerTime", "error": -4})",
                             R"({"op": "fault", "operation": "GetServerTime", "error": 4294968419})",
                             R"({"op": "fault", "operation": "GetServerTime", "error": 1123, "times": 4294967297})",
                             R"({"op": "fault", "operation": "GetServerTime", "error": 1123, "times": 18446744073709551615})"})
        error(line);
    EXPECT_EQ(backend->faults().remaining("GetServerTime"), 0);
}

}  // namespace
}  // namespace autotest

namespace autotest {
namespace {

// Work on another thread takes real time; an advance must not race past it on the virtual
// clock, or a device's start-up would never see its answers.
TEST_F(ProcessorTest, AdvanceWaitsForWorkOutOnAnotherThread) {
    write("scenes/Empty.json", R"({"objects": []})");
    start("Empty");
    int64_t arrivedAt = 0;
    world->workStarted();
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        world->post([&] { arrivedAt = world->clock().frameCount; });
        world->workDone();
    });
    ok(R"({"op": "advance", "seconds": 1})");
    worker.join();
    EXPECT_GT(arrivedAt, 0);
    EXPECT_LT(arrivedAt, 30);  // well inside the second, about as late as on a device
}

}  // namespace
}  // namespace autotest
