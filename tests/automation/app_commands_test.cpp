// The session itself and the commands about the running app: time, settings, logs, random
// draws, lifecycle and the backend hook.
#include <sstream>

#include "engine/automation/backend_hook.hpp"
#include "engine/automation/session.hpp"
#include "probe_components.hpp"
#include "processor_fixture.hpp"

using autotest::AutoProbe;
using eng::Json;

namespace {

// Starts each test in a scene with two AutoProbe components, one on a parent and one on its child.
// Tests below rely on that number: a single quit is counted twice, and a find answers two paths.
// The base SetUp has to run first, since writing the scene and starting it use what it prepares.
struct AppCommands : autotest::ProcessorTest {
    void SetUp() override {
        ProcessorTest::SetUp();
        write("scenes/Main.json", R"({"objects": [{"name": "Root", "components": [{"type": "AutoProbe"}],
            "children": [{"name": "Child", "components": [{"type": "AutoProbe"}]}]}]})");
        start("Main");
    }
};

TEST_F(AppCommands, MalformedLinesAndUnknownOpsAnswerAnErrorAndTheSessionGoesOn) {
    struct Case {
        const char* line;
        const char* mentions;
    };
    // Each line is matched against a fragment of its error text, so the wording around it may
    // change. An advance without fps runs 30 frames a second, so 1e9 seconds would need 3e10
    // frames and is over the limit of 10000000. 1e400 does not fit a double and already fails in
    // parsing.
    const Case cases[] = {
        {"{not json", "malformed JSON"},
        {R"({"op": "advance", "seconds": 1)", "malformed JSON"},
        {"[1, 2]", "a command is a JSON object"},
        {R"({"op": "advance", "seconds": 1e400})", "malformed JSON"},
        {"{}", "missing \"op\""},
        {R"({"op": 5})", "missing \"op\""},
        {R"({"op": "fly"})", "unknown op \"fly\""},
        {R"({"op": "advance"})", "missing \"seconds\""},
        {R"({"op": "advance", "seconds": "1"})", "\"seconds\" must be a number"},
        {R"({"op": "advance", "seconds": -1})", "must not be negative"},
        {R"({"op": "advance", "seconds": 1, "fps": 0})", "\"fps\" must be above 0"},
        {R"({"op": "advance", "seconds": 1e9})", "more than 10000000 frames"},
        {R"({"op": "random", "draws": [1, "x"]})", "list of numbers"},
        {R"({"op": "logs", "since": 1.5})", "line number"},
        {R"({"op": "resume", "away": -3})", "must not be negative"},
        {R"({"op": "screenshot", "file": "/tmp/x.png"})", "not available"},
        {R"({"op": "backend", "operation": "GetServerTime"})", "not available"},
        {R"({"op": "fault", "operation": "GetServerTime", "error": 1123})", "not available"},
    };
    for (auto& c : cases) EXPECT_NE(error(c.line).find(c.mentions), std::string::npos) << c.line;
    // The 200000 brackets are balanced, so depth is the only thing wrong with this line. It has to
    // come back as an error and not exhaust the stack.
    const std::string deep = R"({"op": "backend", "args": )" + std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_NE(error(deep).find("nested deeper"), std::string::npos);
    // None of the refused commands may have run a frame, including the advances with a bad fps or
    // too many seconds. The advance after it shows that the session still works: 0.1 s at 30
    // frames a second is 3 frames.
    EXPECT_EQ(world->clock().frameCount, 0);
    EXPECT_EQ(ok(R"({"op": "advance", "seconds": 0.1})")["frames"], 3);
}

TEST_F(AppCommands, AdvanceRunsFramesOfOneOverFps) {
    struct Case {
        const char* line;
        int frames;
        double time;  // game time after it
    };
    // The cases build on each other, since game time carries over. 0.25 s at 10 fps is 2.5 frames,
    // rounded up to 3, which adds 0.3 s to the 1.0 before it; 120 frames at 60 fps then add 2.0
    // and reach 3.3.
    const Case cases[] = {
        {R"({"op": "advance", "seconds": 1})", 30, 1.0},
        {R"({"op": "advance", "seconds": 0.25, "fps": 10})", 3, 1.3},  // whole frames, never short
        {R"({"op": "advance", "seconds": 0})", 0, 1.3},
        {R"({"op": "advance", "seconds": 2, "fps": 60})", 120, 3.3},
    };
    int64_t total = 0;
    for (auto& c : cases) {
        Json a = ok(c.line);
        EXPECT_EQ(a["frames"], c.frames) << c.line;
        EXPECT_NEAR(a["time"].get<double>(), c.time, 1e-4) << c.line;
        total += c.frames;
    }
    EXPECT_EQ(world->clock().frameCount, total);
    // The frame length stays that of the last command, which asked for 60 fps.
    EXPECT_FLOAT_EQ(world->clock().unscaledDeltaTime, 1.0f / 60);
}

TEST_F(AppCommands, PrefsValueKindFollowsTheJsonType) {
    struct Case {
        const char* line;
        Json value;
        Json kind;
    };
    // Order matters, because the fifth case reads back what the first one stored. 2.0 stays a
    // float although it is whole: the way the number is written decides, not its value.
    const Case cases[] = {
        {R"({"op": "prefs", "key": "Cash", "value": 250000})", 250000, "int"},
        {R"({"op": "prefs", "key": "Volume", "value": 0.5})", 0.5, "float"},
        {R"({"op": "prefs", "key": "Whole", "value": 2.0})", 2.0, "float"},
        {R"({"op": "prefs", "key": "Name", "value": "Ann"})", "Ann", "string"},
        {R"({"op": "prefs", "key": "Cash"})", 250000, "int"},
        {R"({"op": "prefs", "key": "Missing"})", nullptr, nullptr},
    };
    for (auto& c : cases) {
        Json a = ok(c.line);
        EXPECT_EQ(a["value"], c.value) << c.line;
        // Checked apart from the value, because Json compares numbers across types and 2 would
        // equal 2.0.
        EXPECT_EQ(a["kind"], c.kind) << c.line;
    }
    EXPECT_EQ(prefs->getInt("Cash"), 250000);
    EXPECT_EQ(prefs->getString("Name"), "Ann");
    EXPECT_NE(error(R"({"op": "prefs", "key": "Flag", "value": true})").find("not boolean"), std::string::npos);
    // 4294967296 is 2 to the power of 32, one more than even an unsigned 32-bit number can hold.
    EXPECT_NE(error(R"({"op": "prefs", "key": "Big", "value": 4294967296})").find("32 bits"), std::string::npos);
    EXPECT_NE(error(R"({"op": "prefs", "value": 1})").find("missing \"key\""), std::string::npos);
    // A refused value must not leave its key behind.
    EXPECT_FALSE(prefs->hasKey("Flag"));

    // Written to the file at once, and null deletes.
    EXPECT_EQ(eng::Prefs(dir / "prefs.json").getFloat("Volume"), 0.5f);
    EXPECT_EQ(ok(R"({"op": "prefs", "key": "Name", "value": null})")["value"], nullptr);
    EXPECT_FALSE(eng::Prefs(dir / "prefs.json").hasKey("Name"));
}

TEST_F(AppCommands, PrefsThatCouldNotBeSavedAnswerAnError) {
    // A file where the folder should be: no write can succeed, whoever runs the test.
    write("blocker", "");
    eng::Prefs unwritable(dir / "blocker" / "prefs.json");
    // The command works on the current Prefs, so swapping it is enough to make the save fail.
    eng::Prefs::setCurrent(&unwritable);
    EXPECT_NE(error(R"({"op": "prefs", "key": "Cash", "value": 5})").find("memory only"), std::string::npos);
    // The failed save still changed the value in memory, so reading it back gives 5 and no error.
    EXPECT_EQ(ok(R"({"op": "prefs", "key": "Cash"})")["value"], 5);  // reading saves nothing
    // Has to be undone before the test ends, because unwritable is a local object and the current
    // pointer would outlive it.
    eng::Prefs::setCurrent(prefs.get());
}

TEST_F(AppCommands, LogsAnswerLinesWithLevelAndIndexFromSince) {
    eng::Log::info("first");
    eng::Log::error("second");
    eng::Log::debug("detail");
    Json a = ok(R"({"op": "logs"})");
    // Indexes start at 0 and the answer is compared whole, so an extra line logged during start-up
    // would fail this test.
    EXPECT_EQ(a["lines"], Json::parse(R"([{"index": 0, "level": "normal", "text": "first"},
                                          {"index": 1, "level": "error", "text": "second"},
                                          {"index": 2, "level": "debug", "text": "detail"}])"));
    EXPECT_EQ(a["next"], 3);
    eng::Log::info("third");
    // since takes the next value of the previous answer, so a caller that polls this way gets each
    // line once.
    Json b = ok(R"({"op": "logs", "since": 3})");
    ASSERT_EQ(b["lines"].size(), 1u);
    EXPECT_EQ(b["lines"][0]["text"], "third");
    EXPECT_EQ(b["next"], 4);
    // Asking from exactly the next index is valid and gives an empty list; one further is an
    // error. 1e300 is a whole number, so it gets the same answer as 5 and not the complaint that
    // 1.5 gets.
    EXPECT_EQ(ok(R"({"op": "logs", "since": 4})")["lines"].size(), 0u);
    for (const char* line : {R"({"op": "logs", "since": 5})", R"({"op": "logs", "since": 1e300})"})
        EXPECT_NE(error(line).find("past the last line (the next is 4)"), std::string::npos) << line;
}

TEST_F(AppCommands, RandomDrawsComeFirstThenTheSeededOnesResume) {
    EXPECT_EQ(ok(R"({"op": "random", "draws": [3, 0.25]})")["pending"], 2);
    // Whole-number and float draws take from the same queue in order: 3 goes to the first call and
    // 0.25 to the second, which leaves nothing pending.
    EXPECT_EQ(eng::Random::Range(0, 10), 3);
    EXPECT_EQ(eng::Random::Range(0.f, 1.f), 0.25f);
    EXPECT_EQ(eng::Random::current().pendingScripted(), 0u);
}

TEST_F(AppCommands, PauseResumeAndQuitGoThroughTheHost) {
    ok(R"({"op": "pause"})");
    EXPECT_TRUE(world->paused());
    ok(R"({"op": "resume", "away": 3600})");
    EXPECT_FALSE(world->paused());
    // No frame has run in this test, so the clock shows exactly the time away.
    EXPECT_DOUBLE_EQ(world->clock().realtime, 3600);

    // Set directly on the object and not through the prefs command, so only the save at quit can
    // bring it to the file.
    prefs->setInt("Unsaved", 1);
    // The counter belongs to the class and not to one object, so it is cleared before it is
    // measured.
    AutoProbe::quits() = 0;
    ok(R"({"op": "quit"})");
    EXPECT_TRUE(proc->finished());
    EXPECT_EQ(AutoProbe::quits(), 2);
    EXPECT_TRUE(eng::Prefs(dir / "prefs.json").hasKey("Unsaved"));
    EXPECT_EQ(error(R"({"op": "advance", "seconds": 1})"), "the session has ended");
    proc->finish();  // the end of input after quit does not quit twice
    EXPECT_EQ(AutoProbe::quits(), 2);
}

TEST_F(AppCommands, SessionAnswersEveryCommandOnceAndEndOfInputQuits) {
    // Six input lines give four answers: the empty line and the line of blanks are skipped without
    // one. The last command has no newline after it and must still be run.
    std::istringstream in("{\"op\": \"advance\", \"seconds\": 1}\n\n   \nnot json\n{\"op\": \"nope\"}\n"
                          "{\"op\": \"find\", \"component\": \"AutoProbe\"}");
    std::vector<std::string> out;
    AutoProbe::quits() = 0;
    // The callback gets a view that does not own its text, so each answer is copied into a string.
    eng::automation::runSession(*proc, in, [&](std::string_view l) { out.emplace_back(l); });
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(Json::parse(out[0])["frames"], 30);
    EXPECT_EQ(Json::parse(out[1])["ok"], false);
    EXPECT_EQ(Json::parse(out[2])["error"], "unknown op \"nope\"");
    EXPECT_EQ(Json::parse(out[3])["paths"], Json::parse(R"(["/Root", "/Root/Child"])"));
    EXPECT_TRUE(proc->finished());
    EXPECT_EQ(AutoProbe::quits(), 2);
}

TEST_F(AppCommands, SessionStopsReadingAtQuit) {
    std::istringstream in("{\"op\": \"quit\"}\n{\"op\": \"advance\", \"seconds\": 1}\n");
    std::vector<std::string> out;
    eng::automation::runSession(*proc, in, [&](std::string_view l) { out.emplace_back(l); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Json::parse(out[0]), Json::parse(R"({"ok": true})"));
    // The advance after quit was neither answered nor run.
    EXPECT_EQ(world->clock().frameCount, 0);
}

// Answers on the main thread a while after the call, as the backend client does.
struct DelayedBackend : eng::automation::BackendHook {
    eng::World& world;
    // Keeps the arguments of the last fault command, so a test can see what reached the hook.
    Json planned;
    explicit DelayedBackend(eng::World& w) : world(w) {}
    void call(const std::string& operation, const Json& args, std::function<void(Json)> reply) override {
        // Never replying is how a test reaches the time limit of the backend command.
        if (operation == "Silent") return;
        // The lambda runs after call has returned, so it captures copies; references to the
        // parameters could be dangling by then.
        world.postAfter(0.5, [operation, args, reply] {
            reply(operation == "Broken" ? Json{{"ok", false}, {"error", "service unavailable"}, {"code", 1123}}
                                        : Json{{"ok", true}, {"reply", {{"echo", args}}}});
        });
    }
    Json fault(const Json& args) override {
        planned = args;
        return Json{{"ok", true}};
    }
};

TEST_F(AppCommands, BackendRunsFramesUntilTheReplyOrThirtySeconds) {
    DelayedBackend hook(*world);
    world->setServiceRef<eng::automation::BackendHook>(&hook);

    Json a = ok(R"({"op": "backend", "operation": "AddUserCurrency", "args": {"amount": 5, "currency": "GM"}})");
    EXPECT_EQ(a["reply"]["echo"], Json::parse(R"({"amount": 5, "currency": "GM"})"));
    // The clock starts at zero in this test, so it shows how long the command waited: the half
    // second of the hook's delay, with 0.1 s of room for whole frames.
    EXPECT_GE(world->clock().realtime, 0.5);
    EXPECT_LT(world->clock().realtime, 0.6);

    // Uses run because a failure is expected here, and the whole answer is compared: the extra
    // code field must come through unchanged.
    Json broken = run(R"({"op": "backend", "operation": "Broken"})");
    EXPECT_EQ(broken, Json::parse(R"({"ok": false, "error": "service unavailable", "code": 1123})"));

    double before = world->clock().realtime;
    EXPECT_NE(error(R"({"op": "backend", "operation": "Silent"})").find("within 30 s"), std::string::npos);
    // The 30 s pass on the world's clock. The difference is needed because the two calls before
    // have already moved it.
    EXPECT_NEAR(world->clock().realtime - before, 30, 1e-6);

    ok(R"({"op": "fault", "operation": "GetUserData", "error": 1123, "times": 2})");
    // The hook gets the command without its op field.
    EXPECT_EQ(hook.planned, Json::parse(R"({"operation": "GetUserData", "error": 1123, "times": 2})"));
    EXPECT_NE(error(R"({"op": "backend", "args": {}})").find("missing \"operation\""), std::string::npos);
}

}  // namespace
