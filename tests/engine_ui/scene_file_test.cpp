/*
 * Writes scene and animator files into the fixture's assets folder, loads them, and checks that
 * the values and named method bindings in them reach live components. The first test loads one
 * scene with many component types and operates it by taps and direct calls. The second loads small
 * broken scenes and checks that the error names the fault. Files have to be written before
 * loadSceneNow is called.
 */
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/scene_loader.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "ui_fixture.hpp"

using namespace eng;

namespace {

// Target for the bindings in the scenes. Its methods all append a line to one list, so a single
// comparison shows which ran, in what order and with what argument. They cover a value from the
// control (a bool or the typed text) and a fixed argument stored in the scene.
struct Settings : Component {
    std::vector<std::string> seen;
    void ToggleSounds(bool on) { seen.push_back(on ? "sounds on" : "sounds off"); }
    void Open(std::string which) { seen.push_back("open " + which); }
    void Name(std::string typed) { seen.push_back("name " + typed); }
    // The names given here are the ones the JSON must use under "method". A name not published
    // here makes the load fail, as the second test shows.
    static void describe(Describe<Settings>& d) {
        d.method("ToggleSounds", &Settings::ToggleSounds);
        d.method("Open", &Settings::Open);
        d.method("Name", &Settings::Name);
    }
};
ENG_COMPONENT(Settings);

using SceneFiles = uitest::UiWorld;

TEST_F(SceneFiles, ScreensBuiltFromSceneFilesWork) {
    // The single transition leaves from any state when the Disable trigger is set, so no path
    // between named states is needed.
    write("animators/popup.json", R"({"parameters": {"Disable": "trigger"}, "states": {"Open": {}, "Closed": {}},
        "transitions": [{"from": "any", "to": "Closed", "conditions": [{"parameter": "Disable"}]}]})");
    // Bindings name their target by its path from the scene root, together with a component and a
    // method. The toggle starts off and the camera effect disabled, so that the checks below can
    // tell loaded values apart from ones that were ignored.
    write("scenes/Main.json", R"({"objects": [
      {"name": "Camera", "components": [{"type": "GrayscaleEffect", "enabled": false, "rampOffset": 1}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 2}, {"type": "Settings"}],
       "children": [
         {"name": "Sounds", "rect": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 0, "y": 0}, "pivot": {"x": 0, "y": 0},
                                     "size": {"x": 200, "y": 100}},
          "components": [{"type": "Image", "color": {"r": 1, "g": 0.5, "b": 0, "a": 1}, "imageType": "Filled"},
                         {"type": "Toggle", "isOn": false,
                          "onValueChanged": [{"target": "/Canvas", "component": "Settings", "method": "ToggleSounds"}]}]},
         {"name": "Shop", "position": {"x": 0, "y": 300},
          "components": [{"type": "Image", "sprite": "gem_icon", "fillMethod": "Radial360", "fillAmount": 0.5},
                         {"type": "Button", "onClick": [{"target": "/Canvas", "component": "Settings", "method": "Open", "argument": "shop"}]},
                         {"type": "Animator", "controller": "popup", "updateMode": "UnscaledTime"}],
          "children": [{"name": "Label", "components": [{"type": "Text", "text": "<b>Buy</b>", "alignment": "MiddleCenter", "fontSize": 48}]}]},
         {"name": "Name", "components": [{"type": "InputField", "characterLimit": 12, "contentType": "EmailAddress",
                                          "onEndEdit": [{"target": "/Canvas", "component": "Settings", "method": "Name"}]}]},
         {"name": "List", "components": [{"type": "ScrollRect", "content": "/Canvas/List/Rows", "horizontal": false,
                                          "verticalNormalizedPosition": 0}],
          "children": [{"name": "Rows", "components": [{"type": "VerticalLayoutGroup", "spacing": 8, "padding": {"top": 4},
                                                        "childAlignment": "UpperCenter"},
                                                       {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}]}]},
         {"name": "Rain", "components": [{"type": "ParticleEffect", "kind": "rain", "emissionRate": 80},
                                         {"type": "AudioSource", "clip": "rain", "loop": true, "playOnAwake": true}]}
       ]}
    ]})");
    world->loadSceneNow("Main");
    // Installed once the scene is in place and before the first tap, whose result is read from it.
    auto& events = ui::EventSystem::install(*world);
    auto* settings = world->find("/Canvas")->GetComponent<Settings>();

    auto* image = world->find("/Canvas/Sounds")->GetComponent<Image>();
    EXPECT_EQ(image->type, ImageType::Filled);
    EXPECT_EQ(image->color, (Color{1, 0.5f, 0, 1}));
    // The Sounds object covers 0 to 200 by 0 to 100, so this is its centre. It was loaded as off,
    // so the tap reports "sounds on".
    tap({100, 50});
    EXPECT_EQ(events.lastClick(), world->find("/Canvas/Sounds"));

    Object* shop = world->find("/Canvas/Shop");
    EXPECT_EQ(shop->GetComponent<Image>()->fillMethod, FillMethod::Radial360);
    EXPECT_EQ(shop->GetComponent<Image>()->sprite, Picture("gem_icon"));
    EXPECT_EQ(shop->Find("Label")->GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);
    // Shop has no rect in the file, so its centre is asked for here instead of being written as
    // numbers. The tap logs "open shop", the argument stored in the binding.
    tap(ui::worldRect(*shop).center());
    EXPECT_EQ(shop->GetComponent<Animator>()->currentState(), "Open");
    shop->GetComponent<Animator>()->SetTrigger("Disable");
    // The trigger is only recorded when set; the state is read after a frame has let the animator
    // follow it.
    step();
    EXPECT_EQ(shop->GetComponent<Animator>()->currentState(), "Closed");

    // Sets the text and ends the edit in one call, so the bound method runs. The limit of 12
    // characters cuts the address to "someone@exam".
    world->find("/Canvas/Name")->GetComponent<InputField>()->EnterText("someone@example.com");
    EXPECT_EQ(settings->seen, (std::vector<std::string>{"sounds on", "open shop", "name someone@exam"}));

    EXPECT_FALSE(world->find("/Camera")->GetComponent<GrayscaleEffect>()->enabled());
    EXPECT_TRUE(world->find("/Canvas/Rain")->GetComponent<ParticleEffect>()->isPlaying());
    EXPECT_TRUE(world->find("/Canvas/Rain")->GetComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(world->find("/Canvas/List/Rows")->GetComponent<VerticalLayoutGroup>()->padding.top, 4);

    // A copy keeps the scene's calls.
    Object* copy = world->Instantiate(*shop, world->find("/Canvas"));
    // Pressed directly, not by a tap. The last entry before this was the typed name, so finding
    // "open shop" at the end shows that the copy's own binding ran.
    copy->GetComponent<Button>()->Press();
    EXPECT_EQ(settings->seen.back(), "open shop");
}

TEST_F(SceneFiles, BadValuesAndBindingsFailToLoadNamingThem) {
    // component is one component's JSON, and says is a piece of text the error message has to
    // contain.
    struct Case {
        const char* component;
        const char* says;
    };
    // The cases cover an enum name that does not exist, an enum number beyond the last value, a
    // method that was never published, a method whose argument the button cannot supply, and a
    // misspelt field. Loading must reject them, so a bad binding does not wait for a press to show
    // itself.
    const Case cases[] = {
        {R"({"type": "Text", "alignment": "Middle"})", "unknown value \"Middle\""},
        {R"({"type": "Image", "fillMethod": 7})", "out of range"},
        {R"({"type": "Toggle", "onValueChanged": [{"target": "/Canvas", "component": "Settings", "method": "Nope"}]})",
         "unknown method Settings.Nope"},
        {R"({"type": "Button", "onClick": [{"target": "/Canvas", "component": "Settings", "method": "ToggleSounds"}]})",
         "taking no argument"},
        {R"({"type": "Canvas", "sortOrder": 1})", "unknown field"},
    };
    int n = 0;
    for (auto& c : cases) {
        // Every case gets its own scene name, Bad0, Bad1 and so on, so no load can pick up an
        // earlier case's file.
        std::string name = "Bad" + std::to_string(n++);
        // The component under test is placed in a child of an object named Canvas that carries
        // Settings. The bindings' target therefore exists, and what fails is the method or value
        // being tried.
        write("scenes/" + name + ".json", std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Settings"}],
            "children": [{"name": "Thing", "components": [)") + c.component + "]}]}]}");
        // A load that succeeds is recorded as a failure and the loop goes on. An exception of
        // another type is not caught here and fails the test.
        try {
            world->loadSceneNow(name);
            ADD_FAILURE() << "loaded " << c.component;
        } catch (const SceneError& e) {
            // Searches for a fragment, so the message may say more around it. The full message is
            // printed when the fragment is missing.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
