/*
 * Writes small scene and prefab files into a temporary assets folder, loads them into a World and
 * inspects the objects that result. The tests cover references, prefab overrides, bound calls,
 * objects kept across scenes, and the error messages for bad files. Each test writes its files
 * before loading, because the loader reads them from the folder that opts() names. Recorder and
 * Clicker from the probe header stand in for real components.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene_loader.hpp"
#include "probe.hpp"

using namespace eng;
using probe::Clicker;
using probe::Recorder;
namespace fs = std::filesystem;

namespace {

struct SceneTest : ::testing::Test {
    // The process ID and the test name keep runs and tests in separate folders, so they can go in
    // parallel without overwriting or deleting each other's files.
    fs::path dir = fs::temp_directory_path() / ("fs_scene_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "prefabs");
        // Card's root refers to its child by the relative name "Face". Each instance must resolve
        // that name within itself, which the tests check.
        write("prefabs/Card.json", R"({"name": "Card", "components": [{"type": "Recorder", "label": "card", "buddy": "Face"}],
            "children": [{"name": "Face", "components": [{"type": "Recorder", "label": "face"}]}]})");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a load reads it. The folder must already exist, as opening the stream does not
    // create it.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    World::Options opts() {
        World::Options o;
        o.assetsDir = dir;
        return o;
    }
};

TEST_F(SceneTest, BuildsObjectsFieldsReferencesPrefabsAndCalls) {
    // Counter refers to Button, which is declared after it, so references can only be resolved
    // once the objects exist. "buddy" takes the object itself, while "other" takes the Recorder
    // found on it. Paths work with or without the leading slash.
    write("scenes/Main.json", R"({"objects": [
        {"name": "Canvas", "children": [
            {"name": "Counter", "components": [{"type": "Recorder", "label": "counter", "counter": 2,
                                               "numbers": [4, 5], "buddy": "/Canvas/Button", "other": "Canvas/Button"}]},
            {"name": "Button", "active": false, "rect": {"size": {"x": 300, "y": 80}},
             "components": [{"type": "Recorder"},
                            {"type": "Clicker", "onClick": [
                                {"target": "/Canvas/Counter", "component": "Recorder", "method": "Bump"},
                                {"target": "Canvas/Counter", "component": "Recorder", "method": "Add", "argument": 10}]}]},
            {"prefab": "Card", "name": "First", "set": {"Face": {"Recorder": {"label": "first face"}, "position": {"x": 5, "y": -6, "z": 0}}}},
            {"prefab": "Card"}
        ]},
        {"name": "Holder", "components": [{"type": "Recorder", "buddy": {"prefab": "Card"}}]}
    ]})");
    World world(opts());
    world.loadSceneNow("Main");
    Object* counter = world.find("/Canvas/Counter");
    ASSERT_NE(counter, nullptr);
    auto* r = counter->GetComponent<Recorder>();
    EXPECT_EQ(r->counter, 2);
    EXPECT_EQ(r->numbers, (std::vector<int>{4, 5}));
    EXPECT_EQ(r->buddy.get(), world.find("/Canvas/Button"));
    EXPECT_EQ(r->other.get(), world.find("/Canvas/Button")->GetComponent<Recorder>());
    EXPECT_FALSE(world.find("/Canvas/Button")->activeSelf());
    EXPECT_FLOAT_EQ(world.find("/Canvas/Button")->rect.size.x, 300);

    // Click is called directly and works although Button is inactive. Counter starts at 2, Bump
    // makes it 3 and Add with 10 makes it 13.
    world.find("/Canvas/Button")->GetComponent<Clicker>()->Click();
    EXPECT_EQ(r->counter, 13);

    // Each prefab instance gets its own objects; its references stay inside it.
    Object* first = world.find("/Canvas/First");
    // This instance gives no name of its own, so it keeps the prefab's name, Card.
    Object* second = world.find("/Canvas/Card");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetComponent<Recorder>()->buddy.get(), first->Find("Face"));
    EXPECT_EQ(second->GetComponent<Recorder>()->buddy.get(), second->Find("Face"));
    // The keys under "set" are paths inside the instance. Under such a path, a component name
    // leads to that component's fields, and "position" sets the object's own. The second instance
    // must keep the prefab's values, which shows that overrides do not leak into the template.
    EXPECT_EQ(first->Find("Face")->GetComponent<Recorder>()->label, "first face");
    EXPECT_EQ(second->Find("Face")->GetComponent<Recorder>()->label, "face");
    EXPECT_FLOAT_EQ(first->Find("Face")->localPosition.y, -6);
    EXPECT_FLOAT_EQ(second->Find("Face")->localPosition.y, 0);

    // A template reference is a hidden prefab outside the scene, ready to be cloned.
    Object* tmpl = world.find("/Holder")->GetComponent<Recorder>()->buddy.get();
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(world.find("/Card"), nullptr);
    Object* copy = world.Instantiate(*tmpl);
    EXPECT_EQ(copy->name, "Card(Clone)");
    // The clone's reference must lead to the clone's own Face. If it still pointed into the
    // template, changes made through it would reach a hidden object shared by later clones.
    EXPECT_EQ(copy->GetComponent<Recorder>()->buddy.get(), copy->Find("Face"));
}

TEST_F(SceneTest, AnInstanceOverridingBoundCallsKeepsOnlyItsOwn) {
    // The target "." stands for the object that holds the component, here the Panel instance
    // itself.
    write("prefabs/Panel.json", R"({"name": "Panel", "components": [
        {"type": "Recorder", "label": "panel"},
        {"type": "Clicker", "onClick": [{"target": ".", "component": "Recorder", "method": "Bump"},
                                        {"target": ".", "component": "Recorder", "method": "Bump"}]}]})");
    write("scenes/Main.json", R"({"objects": [
        {"name": "Counter", "components": [{"type": "Recorder"}]},
        {"prefab": "Panel", "set": {".": {"Clicker": {"onClick": [
            {"target": "/Counter", "component": "Recorder", "method": "Add", "argument": 7}]}}}}]})");
    World world(opts());
    world.loadSceneNow("Main");
    // The override replaces the prefab's list of two calls. Had it been appended, Panel's own
    // counter would have ended at 2 instead of 0.
    world.find("/Panel")->GetComponent<Clicker>()->Click();
    EXPECT_EQ(world.find("/Counter")->GetComponent<Recorder>()->counter, 7);
    EXPECT_EQ(world.find("/Panel")->GetComponent<Recorder>()->counter, 0);
}

TEST_F(SceneTest, LoadingAnotherSceneKeepsOnlyKeptObjects) {
    write("scenes/One.json", R"({"objects": [{"name": "Manager", "components": [{"type": "Recorder"}]}, {"name": "Screen"}]})");
    write("scenes/Two.json", R"({"objects": [{"name": "Other"}]})");
    World world(opts());
    world.loadSceneNow("One");
    world.DontDestroyOnLoad(world.find("/Manager"));
    Ref<Object> screen(world.find("/Screen"));
    // Unlike loadSceneNow, this only requests the change, so Screen is still alive until the next
    // frame has run.
    world.LoadScene("Two");
    EXPECT_TRUE(screen);  // at the end of the frame
    world.frame(0.1);
    EXPECT_FALSE(screen);
    EXPECT_NE(world.find("/Manager"), nullptr);
    EXPECT_NE(world.find("/Other"), nullptr);
    EXPECT_EQ(world.sceneName(), "Two");
}

TEST_F(SceneTest, BadFilesFailWithOneMessageNamingTheFileObjectAndField) {
    struct Case {
        const char* text;
        // Each of these pieces must appear in the message, in addition to the file name.
        std::vector<std::string> mustName;
    };
    // Each text has one fault. The cases with "../" lead to files that do exist, so they must be
    // refused for the form of the name and not because nothing was found.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})", {"/A/B", "Nope", "unknown component"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "colour": 1}]}]})", {"/A", "Recorder.colour", "unknown field"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "counter": "x"}]}]})", {"/A", "Recorder.counter", "expected a number"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "buddy": "/A/Missing"}]}]})", {"/A", "Recorder.buddy", "/A/Missing"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Clicker", "onClick": [{"target": "/A", "component": "Clicker", "method": "Jump"}]}]}]})",
         {"/A", "Clicker.onClick", "Jump"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Clicker", "onClick": [{"target": "/A", "component": "Recorder", "method": "Bump"}]}]}]})",
         {"/A", "Clicker.onClick", "has no Recorder"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "numbers": [1, "b"]}]}]})", {"/A", "Recorder.numbers[1]"}},
        {R"({"objects": [{"prefab": "Missing"}]})", {"Missing", "unknown prefab"}},
        {R"({"objects": [{"name": "A",)", {"malformed JSON"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "counter": 1e400}]}]})", {"malformed JSON"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "counter": 3000000000.0}]}]})",
         {"/A", "Recorder.counter", "out of range"}},
        {R"({"objects": [{"name": "A", "position": {"x": 1e39}}]})", {"/A", "position.x", "out of range"}},
        // Names stay inside their folder, whether an instance or a reference gives them.
        {R"({"objects": [{"prefab": "../prefabs/Card"}]})", {"../prefabs/Card", "not the name of a file"}},
        {R"({"objects": [{"prefab": "/etc/passwd"}]})", {"/etc/passwd", "not the name of a file"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "buddy": {"prefab": "../scenes/Bad"}}]}]})",
         {"/A", "Recorder.buddy", "not the name of a file"}},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file and loads it into a new World, so nothing left over
        // from a failed load can affect the next case.
        write("scenes/Bad.json", c.text);
        World world(opts());
        try {
            world.loadSceneNow("Bad");
            ADD_FAILURE() << "loaded: " << c.text;
        } catch (const SceneError& e) {
            std::string m = e.what();
            // The file is named even when the fault lies in a prefab reference or in the JSON
            // syntax.
            EXPECT_NE(m.find("Bad.json"), std::string::npos) << m;
            for (auto& s : c.mustName) EXPECT_NE(m.find(s), std::string::npos) << "missing \"" << s << "\" in: " << m;
        }
    }
    World world(opts());
    // Bad.json is still there from the loop, so "../scenes/Bad" would load something if names
    // could leave their folder. The empty name is refused as well.
    for (const char* name : {"../scenes/Bad", "/etc/passwd", "..", ""})
        EXPECT_THROW(world.loadSceneNow(name), SceneError) << name;
    EXPECT_THROW(world.prefab("../prefabs/Card"), SceneError);
}

}  // namespace
