/*
 * Plays animator controllers on real objects and checks the state, the animated values and the
 * events after each time step. Most tests share an icon with a badge child, driven by a small
 * controller written to the test's assets folder. A trigger or bool set on the Animator takes
 * effect in the next step, which enters the new state at clip time 0; later steps move the clip
 * on. The last tests check error messages from the parser and the controllers that ship with the
 * program.
 */
#include "engine/anim/animator.hpp"

#include "engine/anim/controller.hpp"
#include "ui_fixture.hpp"

using namespace eng;

namespace {

struct IconEnd : Component {
    int ticks = 0;
    // Destroys its own object while the Animator on that same object is delivering the event, so
    // the Animator has to cope with losing its object in the middle of an update.
    void EnterAnimationEnded() { world().Destroy(objectPtr()); }
    void Tick() { ++ticks; }
    static void describe(Describe<IconEnd>& d) {
        d.method("EnterAnimationEnded", &IconEnd::EnterAnimationEnded);
        d.method("Tick", &IconEnd::Tick);
    }
};
ENG_COMPONENT(IconEnd);

// The states cover separate needs: Pop moves a value on the icon and one on its child, Leave ends
// in an event, and Glow loops with an event halfway. The "any" transition can leave whichever
// state is current. An exitTime counts in clip lengths, so 1.0 means the end of Pop at 0.5 s.
const char* kIcon = R"({
  "parameters": {"Enter": "trigger", "Exit": "trigger", "Shown": "bool"},
  "entry": "Idle",
  "states": {
    "Idle": {},
    "Pop": {"curves": [
        {"property": "scale", "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1}]},
        {"path": "Badge", "property": "alpha", "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1, "ease": "inQuad"}]}]},
    "Leave": {"length": 0.3,
        "curves": [{"property": "position.x", "keys": [{"t": 0, "v": 0}, {"t": 0.3, "v": -300}]}],
        "events": [{"time": 0.3, "component": "IconEnd", "method": "EnterAnimationEnded"}]},
    "Glow": {"loop": true, "length": 1,
        "curves": [{"property": "fillAmount", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1}]}],
        "events": [{"time": 0.5, "component": "IconEnd", "method": "Tick"}]}
  },
  "transitions": [
    {"from": "Idle", "to": "Pop", "conditions": [{"parameter": "Enter"}]},
    {"from": "any", "to": "Leave", "conditions": [{"parameter": "Exit"}]},
    {"from": "Pop", "to": "Glow", "conditions": [{"parameter": "Shown"}], "exitTime": 1.0}
  ]
})";

struct Anim : uitest::UiWorld {
    Object* icon = nullptr;
    Object* badge = nullptr;
    Animator* anim = nullptr;
    void SetUp() override {
        UiWorld::SetUp();
        write("animators/icon.json", kIcon);
        Object* root = canvas();
        icon = panel(root, "Icon", {100, 0, 100, 100});
        icon->AddComponent<IconEnd>();
        badge = panel(icon, "Badge", {0, 0, 20, 20});
        // Added after IconEnd and Badge, which the controller's events and curves refer to.
        anim = icon->AddComponent<Animator>();
        anim->controller = "icon";
        anim->Rebind();  // the controller was named after the component woke
    }
};

TEST_F(Anim, TriggerStartsTheClipWhichTweensScaleAndChildAlpha) {
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->SetTrigger("Enter");
    step(0.1);
    EXPECT_EQ(anim->currentState(), "Pop");
    EXPECT_FALSE(anim->isTriggerSet("Enter"));  // used up
    // The step that takes the transition shows the clip at time 0 and does not advance it by 0.1
    // s.
    EXPECT_FLOAT_EQ(icon->localScale.x, 0);
    step(0.1);
    // 0.1 s of 0.5 s gives 0.2. The single value in the curve applies to both x and y.
    EXPECT_NEAR(icon->localScale.x, 0.2, 1e-5);
    EXPECT_NEAR(icon->localScale.y, 0.2, 1e-5);
    step(0.15);
    // The clip is now at 0.25 s, halfway. The linear scale gives 0.5, while inQuad squares it to
    // 0.25 for the badge.
    EXPECT_NEAR(icon->localScale.x, 0.5, 1e-5);
    EXPECT_NEAR(badge->GetComponent<Image>()->color.a, 0.25, 1e-5);  // eased in
    step(0.5);
    EXPECT_FLOAT_EQ(icon->localScale.x, 1);  // held after the last key
    EXPECT_EQ(anim->currentState(), "Pop");  // no bool yet
}

TEST_F(Anim, BoolWaitsForTheExitTimeThenLoopsWithItsEvents) {
    anim->SetTrigger("Enter");
    step(0.1);
    anim->SetBool("Shown", true);
    step(0.3);
    // The bool is already true, but at 0.3 s the clip has not reached its exit time of 0.5 s.
    EXPECT_EQ(anim->currentState(), "Pop");
    step(0.3);  // 0.6 s into a 0.5 s clip
    EXPECT_EQ(anim->currentState(), "Glow");
    // Five steps make 1.25 s, which is one full loop and 0.25 s of the next. The fill is therefore
    // 0.25, and the event at 0.5 s has fired once. The 0.1 s by which Pop overran is not carried
    // into Glow.
    for (int i = 0; i < 5; ++i) step(0.25);
    EXPECT_NEAR(icon->GetComponent<Image>()->fillAmount, 0.25, 1e-5);
    EXPECT_EQ(icon->GetComponent<IconEnd>()->ticks, 1);
    // Two more loops bring the time to 3.25 s, with events at 0.5, 1.5 and 2.5 s.
    for (int i = 0; i < 8; ++i) step(0.25);
    EXPECT_EQ(icon->GetComponent<IconEnd>()->ticks, 3);
    // Unlike a trigger, a bool is not used up by the transition that reads it.
    EXPECT_TRUE(anim->GetBool("Shown"));
}

TEST_F(Anim, EventAtTheEndOfTheClipDestroysTheIconInTheFrameItEnds) {
    // The raw pointer would dangle once the icon is destroyed; the Ref turns false instead.
    Ref<Object> ref(icon);
    anim->SetTrigger("Exit");
    step(0.1);
    EXPECT_EQ(anim->currentState(), "Leave");
    step(0.1);
    step(0.1);
    ASSERT_TRUE(ref);
    // The clip is at 0.2 s, two thirds of the way to -300, which gives -200. It is added to the
    // 100 the icon started from.
    EXPECT_NEAR(icon->localPosition.x, 100 - 200, 1e-3);  // an offset from where it stood
    step(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(Anim, ShowingAgainStartsOverAndUnscaledModeIgnoresTimeScale) {
    anim->SetTrigger("Enter");
    anim->SetBool("Shown", true);
    step(0.1);
    icon->SetActive(false);
    icon->SetActive(true);
    EXPECT_EQ(anim->currentState(), "Idle");
    // Hiding and showing resets the parameters as well as the state, so Enter has to be set again
    // below.
    EXPECT_FALSE(anim->GetBool("Shown"));

    world->clock().timeScale = 0;
    anim->SetTrigger("Enter");
    step(0.1);
    step(0.1);
    EXPECT_FLOAT_EQ(icon->localScale.x, 0);  // game time stands still
    anim->updateMode = AnimatorUpdateMode::UnscaledTime;
    step(0.1);
    // No clip time passed while the scale was 0, so this one unscaled step gives 0.1 of 0.5 s.
    EXPECT_NEAR(icon->localScale.x, 0.2, 1e-5);
}

TEST_F(Anim, MissingParametersAndControllersAreLoggedNotFatal) {
    anim->SetTrigger("Nope");
    EXPECT_TRUE(Log::mentions("parameter 'Nope' does not exist", LogLevel::Normal));
    EXPECT_FALSE(anim->GetBool("Enter"));  // a trigger is not a bool
    Object* other = world->createObject("Other");
    auto* a = other->AddComponent<Animator>();
    a->controller = "absent";
    a->Rebind();
    EXPECT_TRUE(Log::mentions("animator controller absent", LogLevel::Error));
    EXPECT_FALSE(a->hasController());
    // An Animator without a controller must get through a frame without harm.
    step();
}

TEST(AnimatorController, MalformedFilesNameWhatIsWrong) {
    struct Case {
        const char* json;
        const char* says;
    };
    // Each text has a single fault, so the expected message can only come from that one. A color
    // needs more than one number per key, which is why a plain 1 is refused.
    const Case cases[] = {
        {R"({"states": {}})", "states: expected at least one state"},
        {R"({"states": {"A": {"curves": [{"property": "rotation", "keys": [{"t": 0, "v": 1}]}]}}})", "unknown property \"rotation\""},
        {R"({"states": {"A": {"curves": [{"property": "color", "keys": [{"t": 0, "v": 1}]}]}}})", "wrong number of values for color"},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})", "no state \"B\""},
        {R"({"states": {"A": {}}, "transitions": [{"from": "any", "to": "A", "conditions": [{"parameter": "x"}]}]})", "no parameter \"x\""},
        {R"({"states": {"A": {}}, "transitions": [{"from": "any", "to": "A"}]})", "needs conditions or an exitTime"},
        {R"({"states": {"A": {"events": [{"time": 1}]}}})", "needs a component and a method"},
        {R"({"states": {"A": {"curves": [{"property": "alpha", "keys": [{"t": 0, "v": 1, "ease": "wobble"}]}]}}})", "unknown ease"},
    };
    for (auto& c : cases) {
        try {
            parseAnimatorController(Json::parse(c.json), "bad");
            // Reached only if nothing was thrown. It records a failure without ending the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace

namespace {

TEST(ShippedControllers, EveryControllerFileReads) {
    int n = 0;
    for (auto& f : std::filesystem::directory_iterator(eng::defaultAssetsDir() / "animators")) {
        if (f.path().extension() != ".json") continue;
        // Controllers are loaded by name, without folder or extension, hence the stem.
        EXPECT_NO_THROW(loadAnimatorController(eng::defaultAssetsDir(), f.path().stem().string())) << f.path();
        ++n;
    }
    // Without this, an empty folder would pass the test without checking anything.
    EXPECT_GT(n, 0);
}

TEST(ShippedControllers, PopupHasFadedOutWhenItsCloserHidesIt) {
    World w;  // the repository's assets
    Object* popup = w.createObject("Popup");
    auto* group = popup->AddComponent<CanvasGroup>();
    auto* a = popup->AddComponent<Animator>();
    a->controller = "popup";
    a->Rebind();
    // Half a second of frames is enough for the opening animation to finish and the controller to
    // settle in Shown.
    for (int i = 0; i < 10; ++i) w.frame(0.05);
    EXPECT_EQ(a->currentState(), "Shown");
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(popup->localScale.x, 1);
    a->SetTrigger("Disable");
    for (int i = 0; i < 5; ++i) w.frame(0.05);  // one frame to start, four to 0.2 s
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

}  // namespace
