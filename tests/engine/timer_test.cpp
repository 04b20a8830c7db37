/*
 * Drives a World frame by frame with fixed time steps to check timers, coroutine routines and
 * posted callbacks. Ticker supplies the routines and logs each step with its frame number, so the
 * tests can compare the exact frame in which something ran. Nothing scheduled for later runs until
 * world.frame is called. Steps of 0.125 s are exact in binary, which keeps the sums free of
 * rounding.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/log.hpp"
#include "probe.hpp"

using namespace eng;
using probe::Recorder;

namespace {

struct Ticker : Component {
    std::vector<std::string> log;
    int64_t frame() const { return world().clock().frameCount; }
    void note(const std::string& s) { log.push_back(s + "@" + std::to_string(frame())); }
    // Goes through each kind of wait in turn, with a log entry after each, so one expected list
    // covers them all.
    Routine Steps() {
        note("begin");
        co_await nextFrame();
        note("next");
        co_await wait(0.25);
        note("waited");
        co_await until([this] { return ready; });
        note("until");
        // Child runs at once up to its own first wait. When it ends in frame 7, this routine goes
        // on in frame 8.
        co_await Child();
        note("after child");
    }
    Routine Child() {
        note("child");
        co_await nextFrame();
        note("child end");
    }
    // Has no end of its own, so it stops only when something outside stops it.
    Routine Forever() {
        for (;;) {
            ++ticks;
            co_await nextFrame();
        }
    }
    Routine RealTime() {
        co_await waitRealtime(1.0);
        note("real");
    }
    bool ready = false;
    int ticks = 0;
    static void describe(Describe<Ticker>&) {}
};

TEST(Timers, RunInTheirFrames) {
    World world;
    Object* o = world.createObject("T");
    auto* t = o->AddComponent<Ticker>();
    int once = 0, repeated = 0, next = 0;
    // Due at 0.3 s: the second frame reaches 0.25 and the third 0.375, so it fires in the third.
    t->after(0.3, [&] { ++once; }, "once");
    t->every(0.125, 0.125, [&] { ++repeated; }, "tick");
    t->nextFrame([&] { ++next; });
    EXPECT_TRUE(t->isScheduled("once"));
    world.frame(0.125);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(repeated, 1);
    EXPECT_EQ(once, 0);
    world.frame(0.125);
    EXPECT_EQ(once, 0);
    world.frame(0.125);  // 0.375
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(t->isScheduled("once"));
    EXPECT_EQ(repeated, 3);
    t->cancel("tick");
    world.frame(0.125);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(next, 1);
}

TEST(Timers, FollowTheTimeScaleAndDieWithTheirComponent) {
    World world;
    Object* o = world.createObject("T");
    auto* t = o->AddComponent<Ticker>();
    int fired = 0;
    t->after(1.0, [&] { ++fired; });
    world.clock().timeScale = 0;
    for (int i = 0; i < 20; ++i) world.frame(0.1);
    EXPECT_EQ(fired, 0);
    world.clock().timeScale = 1;
    // The 2 s of frames that follow would be enough for the 1 s timer, so a count of 0 shows that
    // it went with its component.
    world.Destroy(o);
    world.frame(0.1);
    for (int i = 0; i < 20; ++i) world.frame(0.1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(world.timerCount(), 0u);
}

TEST(Routines, StepThroughFramesInOrder) {
    World world;
    Object* o = world.createObject("T");
    auto* t = o->AddComponent<Ticker>();
    world.frame(0.125);  // frame 1
    t->startRoutine(t->Steps());
    EXPECT_EQ(t->log, (std::vector<std::string>{"begin@1"}));  // ran at once to its first wait
    world.frame(0.125);  // 2: next
    world.frame(0.125);  // 3
    world.frame(0.125);  // 4: 0.25 s after frame 2
    EXPECT_EQ(t->log.back(), "waited@4");
    // Frame 5 passes with ready still false, so the routine must stay where it is.
    world.frame(0.125);
    t->ready = true;
    world.frame(0.125);  // 6: until, child starts at once
    world.frame(0.125);  // 7: child end
    world.frame(0.125);  // 8: parent after child
    EXPECT_EQ(t->log, (std::vector<std::string>{"begin@1", "next@2", "waited@4", "until@6", "child@6", "child end@7",
                                                "after child@8"}));
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST(Routines, StopWhenHiddenAndIgnoreTheTimeScaleForRealTime) {
    World world;
    Object* o = world.createObject("T");
    auto* t = o->AddComponent<Ticker>();
    t->startRoutine(t->Forever());
    world.frame(0.1);
    world.frame(0.1);
    // One tick came from the start itself and one from each of the two frames.
    EXPECT_EQ(t->ticks, 3);
    o->SetActive(false);
    // Showing the object again does not revive a routine that was stopped by hiding it.
    o->SetActive(true);
    world.frame(0.1);
    EXPECT_EQ(t->ticks, 3);
    world.clock().timeScale = 0;
    t->startRoutine(t->RealTime());
    // Adding 0.1 ten times as doubles falls just short of 1.0, so an eleventh frame leaves no
    // doubt that the second has passed.
    for (int i = 0; i < 11; ++i) world.frame(0.1);
    EXPECT_EQ(t->log.size(), 1u);
    // Tests only that the entry begins with "real", leaving the frame number open.
    EXPECT_EQ(t->log[0].rfind("real", 0), 0u);
    // Starting on a hidden object is refused with an error, as the engine does.
    Log::setEcho(false);
    o->SetActive(false);
    EXPECT_EQ(t->startRoutine(t->Forever()).id(), 0);
    EXPECT_TRUE(Log::mentions("inactive", LogLevel::Error));
}

TEST(Posting, CompletionsRunInALaterFrameInOrder) {
    World world;
    std::vector<int> seen;
    world.post([&] { seen.push_back(1); });
    world.postAfter(0.5, [&] { seen.push_back(3); });  // due at 0.5 s of real time
    // Posted from another thread. The join makes sure the callback is queued after the first one
    // and before the frame runs.
    std::thread([&] { world.post([&] { seen.push_back(2); }); }).join();
    EXPECT_TRUE(seen.empty());
    world.frame(0.125);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // These bring the time to 0.375 s; the frame after them reaches 0.5 s exactly.
    for (int i = 0; i < 2; ++i) world.frame(0.125);
    EXPECT_EQ(seen.size(), 2u);
    world.frame(0.125);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

}  // namespace
