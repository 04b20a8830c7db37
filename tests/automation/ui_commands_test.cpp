// tap, back and type go through the click dispatch and the input field as a player's finger does.
#include "probe_components.hpp"
#include "processor_fixture.hpp"

using autotest::AutoProbe;
using eng::Json;

namespace {

// Each button renames Target to a word of its own, so Target's label tells which click arrived.
// Covered and Cover have no position and therefore lie on the same spot, with Cover later in the
// list. The onEndEdit entry of Name has no argument, which leaves room for the typed text.
constexpr const char* kScene = R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Target", "components": [{"type": "AutoProbe", "label": "none"}]},
        {"name": "Play", "position": {"x": 0, "y": -600},
         "components": [{"type": "Image"}, {"type": "Button", "onClick": [
             {"target": "/Canvas/Target", "component": "AutoProbe", "method": "Rename", "argument": "played"}]}]},
        {"name": "Covered", "components": [{"type": "Image"}, {"type": "Button", "onClick": [
             {"target": "/Canvas/Target", "component": "AutoProbe", "method": "Rename", "argument": "covered"}]}]},
        {"name": "Cover", "components": [{"type": "Image"}]},
        {"name": "Ghost", "active": false, "position": {"x": 0, "y": 300},
         "components": [{"type": "Image"}, {"type": "Button", "onClick": [
             {"target": "/Canvas/Target", "component": "AutoProbe", "method": "Rename", "argument": "ghost"}]}]},
        {"name": "Popup", "position": {"x": 0, "y": -300}, "components": [{"type": "AutoProbe"}], "children": [
            {"name": "CloseButton", "components": [{"type": "Image"}, {"type": "Button", "onClick": [
                {"target": "/Canvas/Popup", "component": "AutoProbe", "method": "ClosePopup"}]}]}]},
        {"name": "Name", "position": {"x": 0, "y": 600},
         "components": [{"type": "Image"}, {"type": "InputField", "characterLimit": 5, "onEndEdit": [
             {"target": "/Canvas/Target", "component": "AutoProbe", "method": "Rename"}]}]}
    ]}
]})";

struct UiCommands : autotest::ProcessorTest {
    void SetUp() override {
        ProcessorTest::SetUp();
        write("scenes/Ui.json", kScene);
        start("Ui");
    }
    // Reads the component directly, so the check does not depend on the get command.
    std::string label() { return world->find("/Canvas/Target")->GetComponent<AutoProbe>()->label; }
};

TEST_F(UiCommands, TapClicksOnlyWhatIsOnTopAndShown) {
    struct Case {
        const char* path;
        Json hit;
        const char* label;  // what the target's label is after
    };
    // The rows share one world and run in order: the label "played" from the first tap must
    // survive the two taps that hit nothing.
    const Case cases[] = {
        {"/Canvas/Play", "/Canvas/Play", "played"},
        {"/Canvas/Covered", nullptr, "played"},  // the later sibling catches the press
        {"/Canvas/Ghost", nullptr, "played"},    // hidden: nothing under the finger there
    };
    for (auto& c : cases) {
        int64_t frames = world->clock().frameCount;
        Json a = ok(std::string(R"({"op": "tap", "path": ")") + c.path + "\"}");
        EXPECT_EQ(a["hit"], c.hit) << c.path;
        EXPECT_EQ(label(), c.label) << c.path;
        EXPECT_EQ(world->clock().frameCount, frames + 2) << "press in one frame, release in the next";
    }
    // Play sits at (0, -600) on the canvas and is tapped at (540, 360). That fits a centre at
    // (540, 960): 540 + 0 and 960 - 600.
    Json at = ok(R"({"op": "tap", "path": "/Canvas/Play"})")["at"];
    EXPECT_FLOAT_EQ(at["x"].get<float>(), 540);
    EXPECT_FLOAT_EQ(at["y"].get<float>(), 360);
    EXPECT_NE(error(R"({"op": "tap", "path": "/Canvas/Nope"})").find("no object"), std::string::npos);
}

TEST_F(UiCommands, BackPressesTheCloseButtonOnTopOnce) {
    const int64_t frames = world->clock().frameCount;
    EXPECT_EQ(ok(R"({"op": "back"})")["hit"], "/Canvas/Popup/CloseButton");
    // Going back takes one frame, where a tap takes two.
    EXPECT_EQ(world->clock().frameCount, frames + 1);
    EXPECT_FALSE(world->find("/Canvas/Popup")->activeSelf());
    // The button went inactive together with its popup. Play is still shown, but back does not
    // fall through to an ordinary button.
    EXPECT_EQ(ok(R"({"op": "back"})")["hit"], nullptr);  // nothing left to close
}

TEST_F(UiCommands, TypeEntersTextAndEndsTheEdit) {
    // The character limit of 5 cuts "Annabelle" to "Annab", and ending the edit passes that
    // shortened text to Rename.
    EXPECT_EQ(ok(R"({"op": "type", "path": "/Canvas/Name", "text": "Annabelle"})")["text"], "Annab");
    EXPECT_EQ(label(), "Annab");
    EXPECT_NE(error(R"({"op": "type", "path": "/Canvas/Play", "text": "x"})").find("has no InputField"), std::string::npos);
    // Engine components take set in the same way as the probe does.
    ok(R"({"op": "set", "path": "/Canvas/Name", "component": "InputField", "field": "interactable", "value": false})");
    EXPECT_NE(error(R"({"op": "type", "path": "/Canvas/Name", "text": "Bob"})").find("not interactable"), std::string::npos);
    // Still the earlier text: a refused type must not fire onEndEdit with "Bob".
    EXPECT_EQ(label(), "Annab");
}

}  // namespace
