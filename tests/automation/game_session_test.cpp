// The game executable driven through a pipe as every outside test tool drives it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/describe.hpp"
#include "engine/install_paths.hpp"
#include "engine/prefs.hpp"
#include "game_process.hpp"

using autotest::GameProcess;
using eng::Json;
namespace fs = std::filesystem;

namespace {

// Pressing Go makes the button call SetText on Field with the text clicked, so a test can prove
// that a tap went through by reading the field. The three children sit at different heights so
// that a tap on one does not land on another.
constexpr const char* kStartScene = R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Title", "rect": {"size": {"x": 900, "y": 200}}, "components": [{"type": "Text", "text": "Flipstead"}]},
        {"name": "Field", "position": {"x": 0, "y": 300}, "components": [{"type": "Image"}, {"type": "InputField"}]},
        {"name": "Go", "position": {"x": 0, "y": 600}, "components": [{"type": "Image"}, {"type": "Button", "onClick": [
            {"target": "/Canvas/Field", "component": "InputField", "method": "SetText", "argument": "clicked"}]}]}
    ]}
]})";

struct GameSession : ::testing::Test {
    // Process id and test name make the folder unique, so tests running side by side do not share
    // data.
    fs::path dir = fs::temp_directory_path() / ("fs_game_session_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // These are built from dir, and members are initialised in the order they are declared, so dir
    // has to stay above them.
    fs::path assets = dir / "assets", data = dir / "data", errFile = dir / "stderr.txt";

    void SetUp() override {
        fs::create_directories(assets / "scenes");
        std::ofstream(assets / "scenes" / "Start.json") << kStartScene;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts the game on this test's own folders with a fixed seed. Extra arguments come after the
    // usual ones, so a case can give an option again, as with a second --seed. Launching twice in
    // one test uses the same data folder, which is how settings are shown to last.
    std::unique_ptr<GameProcess> launch(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless", "--control", "stdio", "--seed", "5", "--data-dir", data.string(),
                                      "--assets", assets.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto g = std::make_unique<GameProcess>(args, errFile);
        EXPECT_TRUE(g->started());
        return g;
    }
    // Each launch empties the error file first, so this holds the output of the latest game only.
    // It is complete once that game has exited.
    std::string errors() {
        std::ifstream f(errFile);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

// One command, one answer line.
Json ask(GameProcess& g, const std::string& line) {
    g.send(line);
    auto answer = g.readLine();
    if (!answer) {
        // ASSERT macros do not work in a function that returns a value, so the failure is recorded
        // here and a failed answer is returned, which lets the caller go on.
        ADD_FAILURE() << "no answer to " << line;
        return Json{{"ok", false}, {"error", "no answer"}};
    }
    return Json::parse(*answer);
}

TEST_F(GameSession, EveryCommandAnswersOneLineAndTheSessionSurvivesBadLines) {
    auto game = launch();
    GameProcess& g = *game;

    Json a = ask(g, R"({"op": "advance", "seconds": 1})");
    EXPECT_EQ(a["frames"], 30);
    EXPECT_NEAR(a["time"].get<double>(), 1.0, 1e-4);

    EXPECT_EQ(ask(g, R"({"op": "find", "component": "Button"})")["paths"], Json::parse(R"(["/Canvas/Go"])"));
    EXPECT_EQ(ask(g, R"({"op": "get", "path": "/Canvas/Title", "component": "Text", "field": "text"})")["value"], "Flipstead");
    EXPECT_EQ(ask(g, R"({"op": "set", "path": "/Canvas/Title", "component": "Text", "field": "text", "value": "Hi"})")["value"], "Hi");

    // The tap answers with the object it hit, and the field's new text then shows that the
    // button's action ran.
    Json tap = ask(g, R"({"op": "tap", "path": "/Canvas/Go"})");
    EXPECT_EQ(tap["hit"], "/Canvas/Go");
    EXPECT_EQ(ask(g, R"({"op": "get", "path": "/Canvas/Field", "component": "InputField", "field": "text"})")["value"], "clicked");
    // Typing replaces the earlier text: the answer is Ann, not clickedAnn.
    EXPECT_EQ(ask(g, R"({"op": "type", "path": "/Canvas/Field", "text": "Ann"})")["text"], "Ann");
    ask(g, R"({"op": "call", "path": "/Canvas/Field", "component": "InputField", "method": "SetText", "args": ["Bob"]})");
    EXPECT_EQ(ask(g, R"({"op": "get", "path": "/Canvas/Field", "component": "InputField", "field": "text"})")["value"], "Bob");

    Json tree = ask(g, R"({"op": "dump", "path": "/Canvas"})")["tree"];
    ASSERT_EQ(tree["children"].size(), 3u);
    // The dump has to show the text set earlier, not the one from the scene file.
    EXPECT_EQ(tree["children"][0]["components"][0]["fields"]["text"], "Hi");

    EXPECT_EQ(ask(g, R"({"op": "random", "draws": [1, 2]})")["pending"], 2);
    EXPECT_EQ(ask(g, R"({"op": "prefs", "key": "Volume", "value": 0.5})")["kind"], "float");
    EXPECT_TRUE(ask(g, R"({"op": "pause"})")["ok"]);
    EXPECT_TRUE(ask(g, R"({"op": "resume", "away": 60})")["ok"]);
    // An advance of 0 only reads the clock. The first advance gave 1 s and the time away 60 s; the
    // remaining 0.1 s or so passed in the commands between them.
    EXPECT_NEAR(ask(g, R"({"op": "advance", "seconds": 0})")["realtime"].get<double>(), 61.1, 0.05);

    Json logs = ask(g, R"({"op": "logs"})");
    EXPECT_TRUE(logs["lines"].is_array());
    EXPECT_TRUE(logs["next"].is_number_integer());

    // Lines that are not commands, and commands that fail, answer errors; the session goes on.
    EXPECT_NE(ask(g, "this is not json")["error"].get<std::string>().find("malformed JSON"), std::string::npos);
    EXPECT_EQ(ask(g, R"({"op": "teleport"})")["error"], "unknown op \"teleport\"");
    EXPECT_EQ(ask(g, R"({"op": "get", "path": "/Nope", "component": "Text", "field": "text"})")["error"], "no object at \"/Nope\"");
    // Either outcome is accepted here. Only the form is fixed: there is an ok field, and a failure
    // carries its error as text.
    for (const char* op : {R"({"op": "backend", "operation": "GetServerTime"})", R"({"op": "fault", "operation": "GetServerTime", "error": 1123})"}) {
        Json b = ask(g, op);
        ASSERT_TRUE(b.contains("ok")) << op;
        if (!b["ok"].get<bool>()) {
            EXPECT_TRUE(b["error"].is_string()) << op;
        }
    }

    // The path is pasted into the JSON as it is, which works only while it has no quotes or
    // backslashes.
    Json shot = ask(g, R"({"op": "screenshot", "file": ")" + (dir / "shot.png").string() + "\"}");
    if (shot["ok"].get<bool>()) {
        std::ifstream png(dir / "shot.png", std::ios::binary);
        char magic[4] = {};
        png.read(magic, 4);
        // A PNG starts with the byte 0x89, so the letters begin one byte in.
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    } else {
        EXPECT_EQ(shot["error"], "not available");
    }

    EXPECT_EQ(ask(g, R"({"op": "quit"})"), Json::parse(R"({"ok": true})"));
    EXPECT_EQ(g.readLine(), std::nullopt) << "nothing after the answer to quit";
    // Waiting for the exit comes before reading the settings file, so the check sees what the game
    // finally left on disk.
    EXPECT_EQ(g.wait(), 0);
    EXPECT_EQ(eng::Prefs(data / "prefs.json").getFloat("Volume"), 0.5f);
}

TEST_F(GameSession, EndOfInputQuitsAndSavesSettings) {
    auto game = launch();
    // Both commands are sent and the input is closed before any answer is read. The game must
    // still work through what is waiting in the pipe, and the answers come back through a separate
    // one.
    game->send(R"({"op": "prefs", "key": "Cash", "value": 7})");
    game->send(R"({"op": "advance", "seconds": 0.5})");
    game->closeInput();
    // A missing answer becomes an empty object, so the test reports a failed check and does not
    // stop on a parse error.
    EXPECT_TRUE(Json::parse(game->readLine().value_or("{}")).value("ok", false));
    // 0.5 s at 30 frames a second is 15 frames.
    EXPECT_EQ(Json::parse(game->readLine().value_or("{}")).value("frames", 0), 15);
    EXPECT_EQ(game->wait(), 0);
    EXPECT_EQ(eng::Prefs(data / "prefs.json").getInt("Cash"), 7);

    // The next start reads them back.
    auto again = launch();
    EXPECT_EQ(ask(*again, R"({"op": "prefs", "key": "Cash"})")["value"], 7);
}

// The folder holds e-mail addresses, password hashes and tokens.
TEST_F(GameSession, TheDataFolderAndEverythingInItAreTheOwnersAlone) {
    fs::create_directories(data);
    // The folder and one file exist beforehand with wide permissions, so the game has to tighten
    // what it finds and not only create its own files narrowly. They are set explicitly because
    // the umask could take bits away at creation.
    fs::permissions(data, fs::perms::all);
    std::ofstream(data / "left-by-an-older-run.json") << "{}";
    fs::permissions(data / "left-by-an-older-run.json", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    auto game = launch();
    ask(*game, R"({"op": "prefs", "key": "Cash", "value": 7})");
    ask(*game, R"({"op": "advance", "seconds": 0.5})");
    // While the game runs, with the database's journals open too.
    const auto others = fs::perms::group_all | fs::perms::others_all;
    // The mask keeps only the bits for group and others, so the owner's own rights do not matter.
    EXPECT_EQ(fs::status(data).permissions() & others, fs::perms::none);
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(data)) {
        EXPECT_EQ(e.status().permissions() & others, fs::perms::none) << e.path();
        ++files;
    }
    // Keeps the loop from passing on a nearly empty folder: the older file and the saved settings
    // make two, so the game must have added at least one more.
    EXPECT_GE(files, 3);
    ask(*game, R"({"op": "quit"})");
    EXPECT_EQ(game->wait(), 0);
}

// A game data file that cannot be opened is named on screen and left as it was.
TEST_F(GameSession, ADamagedGameDataFileIsNamedOnScreenAndKept) {
    // The small test assets hold only a scene; the problem window needs the game's real prefabs.
    fs::copy(eng::defaultAssetsDir() / "prefabs", assets / "prefabs", fs::copy_options::recursive);
    fs::create_directories(data);
    // Ten thousand # characters lack the header of an SQLite file, so it cannot be opened as a
    // database.
    const std::string damaged(10000, '#');
    std::ofstream(data / "backend.sqlite") << damaged;
    auto game = launch();
    Json found = ask(*game, R"({"op": "find", "component": "StartupProblem"})");
    // Has to stop the test on failure, because the next line takes the first path.
    ASSERT_EQ(found["paths"].size(), 1u) << found.dump();
    const std::string path = found["paths"][0];
    Json message = ask(*game, R"({"op": "get", "path": ")" + path + R"(/Window/Message", "component": "Text", "field": "text"})");
    const std::string shown = message.value("value", "");
    EXPECT_NE(shown.find((data / "backend.sqlite").string()), std::string::npos) << shown;
    EXPECT_NE(shown.find("damaged"), std::string::npos) << shown;
    // Nothing to go on to: the screen cannot be closed.
    EXPECT_EQ(ask(*game, R"({"op": "dump", "path": ")" + path + R"(/Window/CloseButton"})")["tree"]["active"], false);
    // The session keeps answering while the problem is shown, and quitting then ends with code 1.
    // A damaged settings file, in the test below, ends with 0.
    ask(*game, R"({"op": "advance", "seconds": 1})");
    ask(*game, R"({"op": "quit"})");
    EXPECT_EQ(game->wait(), 1);
    // Read only after the game has exited, so a late rewrite at quit would be noticed too.
    std::ifstream kept(data / "backend.sqlite", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
    EXPECT_NE(errors().find((data / "backend.sqlite").string()), std::string::npos);
}

// A settings file that cannot be read is set aside, said on screen, and the game goes on.
TEST_F(GameSession, ADamagedSettingsFileIsSaidOnScreenAndTheGameGoesOn) {
    fs::copy(eng::defaultAssetsDir() / "prefabs", assets / "prefabs", fs::copy_options::recursive);
    fs::create_directories(data);
    // Cut-off JSON, so reading the settings fails at start.
    std::ofstream(data / "prefs.json") << "{broken";
    auto game = launch();
    ask(*game, R"({"op": "advance", "seconds": 0.1})");
    Json found = ask(*game, R"({"op": "find", "component": "StartupProblem"})");
    ASSERT_EQ(found["paths"].size(), 1u) << found.dump();
    const std::string path = found["paths"][0];
    const std::string shown =
        ask(*game, R"({"op": "get", "path": ")" + path + R"(/Window/Message", "component": "Text", "field": "text"})")
            .value("value", "");
    // The message names the place the damaged file was moved to, so the player can find it.
    EXPECT_NE(shown.find((data / "prefs.json.corrupt").string()), std::string::npos) << shown;
    EXPECT_EQ(ask(*game, R"({"op": "tap", "path": ")" + path + R"(/Window/CloseButton"})")["hit"],
              path + "/Window/CloseButton");
    // Tapping the close button must remove the window entirely, and the start scene underneath is
    // still there with its title.
    EXPECT_EQ(ask(*game, R"({"op": "find", "component": "StartupProblem"})")["paths"].size(), 0u);
    EXPECT_EQ(ask(*game, R"({"op": "get", "path": "/Canvas/Title", "component": "Text", "field": "text"})")["value"],
              "Flipstead");
    ask(*game, R"({"op": "quit"})");
    EXPECT_EQ(game->wait(), 0);
}

TEST_F(GameSession, CommandLineMistakesStopWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // A path after the host is refused for http and https alike, a CA file is accepted only with
    // an https address, and --after means nothing without --screenshot.
    const Case cases[] = {
        {{"--backend", "http://localhost:8080/api"}, "expected http://host:port"},
        {{"--backend", "https://play.example.org/api"}, "expected http://host:port"},
        {{"--backend", "http://play.example.org", "--backend-ca", "/dev/null"}, "only an https:// backend"},
        {{"--backend", "carrier-pigeon"}, "expected \"embedded\""},
        {{"--scene", "Nowhere"}, "no scene \"Nowhere\""},
        {{"--seed", "-3"}, "--seed"},
        {{"--control", "tcp"}, "--control"},
        {{"--after", "3"}, "--screenshot"},
    };
    for (auto& c : cases) {
        auto g = launch(c.args);
        auto code = g->wait();
        // Without an exit code the game is still running, and the line below would read an empty
        // optional.
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        EXPECT_NE(errors().find(c.mentions), std::string::npos) << errors();
        // Mistakes are reported on the error stream alone, so a tool reading answers from standard
        // output sees nothing.
        EXPECT_EQ(g->readLine(std::chrono::seconds(5)), std::nullopt);
    }
}

TEST_F(GameSession, VersionAndHelpAnswerOnStandardOutput) {
    // Started directly and not through launch, so that the option is the only argument.
    GameProcess version({"--version"}, errFile);
    // rfind with start 0 can match only at the very beginning, so 0 means that the line has this
    // prefix.
    EXPECT_EQ(version.readLine().value_or("").rfind("flipstead ", 0), 0u);
    EXPECT_EQ(version.wait(), 0);
    GameProcess help({"--help"}, errFile);
    // Standard output is read to its end before waiting: a child that fills the pipe blocks until
    // someone reads, and would then never exit.
    std::string all;
    while (auto l = help.readLine()) all += *l + "\n";
    for (const char* opt : {"--data-dir", "--seed", "--headless", "--control", "--screenshot", "--after", "--backend", "--scene", "--verbose"})
        EXPECT_NE(all.find(opt), std::string::npos) << opt;
    EXPECT_EQ(help.wait(), 0);
}

}  // namespace
