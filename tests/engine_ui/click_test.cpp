/*
 * Builds small UI trees, feeds them pointer and back-key events, and checks which buttons,
 * toggles, input fields and scroll views react. The fixture makes a new world for a test, installs
 * the event system and places one button that counts its clicks. Tests add their own objects,
 * queue events and step a frame before reading the outcome, because input is handed over through
 * the world's queue. Positions are in a 1080 by 1920 screen with y growing downward. Two small
 * components at namespace scope serve as targets for calls bound by name.
 */
#include <functional>

#include "engine/ui/button.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "ui_fixture.hpp"

using namespace eng;

namespace {

// The button covers x 100 to 300 and y 100 to 200, so {200, 150} is its centre and {700, 150} is
// well outside. The tests below depend on these numbers, so moving the button means changing their
// taps too.
struct Clicks : uitest::UiWorld {
    Object* root = nullptr;
    Object* button = nullptr;
    int clicks = 0;
    ui::EventSystem* events = nullptr;

    // The base SetUp has to run first because it creates the world used here. The counter is reset
    // by hand because the table test runs SetUp many times on one fixture object. The listener
    // captures the fixture, which outlives the world that TearDown destroys.
    void SetUp() override {
        UiWorld::SetUp();
        clicks = 0;
        events = &ui::EventSystem::install(*world);
        root = canvas();
        button = panel(root, "Button", {100, 100, 200, 100});
        button->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        // The label spans the entire button, so once its text takes rays a tap hits the child, and
        // the click must still reach the button above it.
        Object* label = box(button, "Label", {0, 0, 200, 100});
        label->AddComponent<Text>()->text = "Go";
    }
};

TEST_F(Clicks, WhatAPressAndReleaseOverTheButtonDoes) {
    struct Case {
        const char* name;
        // Receives the fixture and reads root and button when it runs, so it changes the tree
        // built by the latest SetUp and not the one before it.
        std::function<void(Clicks&)> arrange;
        bool clicked;
    };
    const Case cases[] = {
        {"plain button", [](Clicks&) {}, true},
        {"through its label", [](Clicks& t) { t.button->Find("Label")->GetComponent<Text>()->raycastTarget = true; }, true},
        {"hidden", [](Clicks& t) { t.button->SetActive(false); }, false},
        {"not interactable", [](Clicks& t) { t.button->GetComponent<Button>()->interactable = false; }, false},
        {"button component disabled", [](Clicks& t) { t.button->GetComponent<Button>()->setEnabled(false); }, false},
        {"canvas switched off", [](Clicks& t) { t.root->GetComponent<Canvas>()->setEnabled(false); }, false},
        {"covered by a later panel", [](Clicks& t) { t.panel(t.root, "Cover", {0, 0, 1080, 1920}); }, false},
        {"cover that lets rays through",
         [](Clicks& t) { t.panel(t.root, "Cover", {0, 0, 1080, 1920})->GetComponent<Image>()->raycastTarget = false; }, true},
        {"cover in a group that stops nothing",
         [](Clicks& t) { t.panel(t.root, "Cover", {0, 0, 1080, 1920})->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         true},
        {"under a group that is not interactable", [](Clicks& t) { t.root->AddComponent<CanvasGroup>()->interactable = false; }, false},
        {"covered by a canvas of higher order", [](Clicks& t) { t.panel(t.canvas("Top", 3), "Dialog", {0, 0, 1080, 1920}); }, false},
        {"later canvas of lower order is underneath",
         [](Clicks& t) {
             // The first canvas is raised to 5 so that the canvas created afterwards with order 0
             // sorts beneath it. Creation order alone would suggest the opposite.
             t.root->GetComponent<Canvas>()->sortingOrder = 5;
             t.panel(t.canvas("Back", 0), "Backdrop", {0, 0, 1080, 1920});
         },
         true},
        {"earlier panel is underneath", [](Clicks& t) { t.panel(t.root, "Under", {0, 0, 1080, 1920})->SetSiblingIndex(0); }, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so the old world goes first and a new one
        // follows. Each case thus starts from an unchanged tree with no last click, and the
        // framework's own TearDown cleans up after the final case.
        TearDown();
        SetUp();
        c.arrange(*this);
        tap({200, 150});
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
        // lastClick reports the object that owns the Button, even when the hit landed on its
        // label.
        EXPECT_EQ(events->lastClick(), c.clicked ? button : nullptr);
    }
}

TEST_F(Clicks, ReleaseMustBeOverThePressedButton) {
    Object* other = panel(root, "Other", {600, 100, 200, 100});
    int otherClicks = 0;
    other->AddComponent<Button>()->onClick.AddListener([&] { ++otherClicks; });
    // Both directions are tried: a press here with the release on the other button, then the
    // reverse. Neither button may count a click, and lastClick stays null.
    tapFromTo({200, 150}, {700, 150});
    tapFromTo({700, 150}, {200, 150});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(events->lastClick(), nullptr);
    // Sliding off and back on before the release still clicks.
    world->input().queue(PointerEvent{PointerEvent::Down, 0, {150, 150}});
    world->input().queue(PointerEvent{PointerEvent::Move, 0, {250, 140}});
    world->input().queue(PointerEvent{PointerEvent::Up, 0, {160, 150}});
    // Down, move and up are all waiting when this frame runs, so a gesture that fits in one frame
    // still counts as a single click.
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events->raycast({700, 150}), other);
    // This point is inside the canvas but over no panel, so the canvas itself is not reported as a
    // hit.
    EXPECT_EQ(events->raycast({1000, 1000}), nullptr);
}

TEST_F(Clicks, DraggingTheListScrollsItInsteadOfClickingTheRow) {
    Object* view = panel(root, "View", {0, 400, 1080, 300});
    // The view is 300 high and its content 900, which leaves 600 units of travel. Position 1 shows
    // the top of the content and 0 the bottom.
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    view->AddComponent<RectMask>();
    Object* content = box(view, "Content", {0, 0, 1080, 900});
    scroll->content = content;
    scroll->verticalNormalizedPosition = 1;
    Object* row = panel(content, "Row", {0, 0, 1080, 100});
    int rowClicks = 0;
    row->AddComponent<Button>()->onClick.AddListener([&] { ++rowClicks; });
    // With the content at the top this row sits at screen y 400 + 800 = 1200, far below the view,
    // which ends at 700.
    Object* below = panel(content, "Below", {0, 800, 1080, 100});
    below->AddComponent<Button>();

    tap({500, 450});
    EXPECT_EQ(rowClicks, 1);
    // A row outside the viewport is clipped away from clicks.
    EXPECT_EQ(events->raycast({500, 1250}), nullptr);

    // Pressed on the row and dragged 300 units up of the 600 the content can travel.
    tapFromTo({500, 450}, {500, 150});
    EXPECT_EQ(rowClicks, 1);
    // 300 of 600 units is half the travel, so the position goes from 1 to 0.5 and the content's
    // top from 400 to 100. The row counted no second click because the drag took over the press.
    EXPECT_NEAR(scroll->verticalNormalizedPosition, 0.5f, 1e-4);
    EXPECT_NEAR(ui::worldRect(*content).y, 100, 0.01);
    // Past the end it stops at the bottom.
    tapFromTo({500, 690}, {500, 0});
    // The drag is 690 units long but just 300 remain, so the position is held at 0. The content's
    // top is then 400 - 600 = -200, which puts the lower row at y 600 to 700, under the point
    // tested next.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition, 0);
    EXPECT_EQ(events->raycast({500, 650}), below);
}

TEST_F(Clicks, AButtonLooksPressedOnlyWhileTheFingerHoldsItDown) {
    auto* b = button->GetComponent<Button>();
    std::vector<std::pair<std::string, bool>> told;
    events->addPressListener([&](Button& pressed, bool down) { told.push_back({pressed.object().name, down}); });
    // Steps after a single event, so the pressed state can be checked between events.
    auto finger = [&](PointerEvent::Kind k, Vec2 p) {
        world->input().queue(PointerEvent{k, 0, p});
        step();
    };
    EXPECT_FALSE(b->IsPressed());
    finger(PointerEvent::Down, {200, 150});
    EXPECT_TRUE(b->IsPressed());
    // Frames without input must not drop the press.
    step();
    step();
    EXPECT_TRUE(b->IsPressed()) << "held over several frames";
    finger(PointerEvent::Move, {700, 150});
    EXPECT_FALSE(b->IsPressed()) << "slid off";
    finger(PointerEvent::Move, {210, 160});
    EXPECT_TRUE(b->IsPressed()) << "and back on";
    b->interactable = false;
    // There is no step before this check: IsPressed reflects interactable at once. It is switched
    // back on before the release so that the click still counts.
    EXPECT_FALSE(b->IsPressed());
    b->interactable = true;
    finger(PointerEvent::Up, {210, 160});
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(clicks, 1);
    // One press, one release, however long it was held and wherever it went.
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"Button", true}, {"Button", false}}));

    // Released elsewhere: no click, but the release is still told.
    told.clear();
    // The finger lifts over empty canvas, so the pair of press and release is told while the click
    // count stays at 1.
    tapFromTo({200, 150}, {700, 150});
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(clicks, 1);

    // A button that cannot be pressed has no press to tell, nor a pressed look.
    told.clear();
    // Set before the finger goes down, unlike above, where it changed in the middle of a press.
    b->interactable = false;
    finger(PointerEvent::Down, {200, 150});
    EXPECT_FALSE(b->IsPressed());
    finger(PointerEvent::Up, {200, 150});
    EXPECT_TRUE(told.empty());
}

TEST_F(Clicks, ARowDraggedIntoAScrollIsNoLongerPressed) {
    Object* view = panel(root, "View", {0, 400, 1080, 300});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    Object* content = box(view, "Content", {0, 0, 1080, 900});
    scroll->content = content;
    Object* row = panel(content, "Row", {0, 0, 1080, 100});
    auto* rowButton = row->AddComponent<Button>();
    int released = 0;
    // !down adds 1 for a release and 0 for a press, so this counts releases alone.
    events->addPressListener([&](Button&, bool down) { released += !down; });

    world->input().queue(PointerEvent{PointerEvent::Down, 0, {500, 450}});
    step();
    EXPECT_TRUE(rowButton->IsPressed());
    // The finger travels 30 units and is still over the row, so it is the start of the drag, not
    // leaving the row, that ends the pressed look.
    world->input().queue(PointerEvent{PointerEvent::Move, 0, {500, 420}});
    step();
    EXPECT_FALSE(rowButton->IsPressed());
    EXPECT_EQ(released, 0) << "the release comes when the finger lifts";
    world->input().queue(PointerEvent{PointerEvent::Up, 0, {500, 420}});
    step();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(rowButton->IsPressed());
}

// Records the values a bound call passes in. describe publishes the method under the name that a
// MethodCall uses to find it.
struct Switchboard : Component {
    std::vector<bool> seen;
    void Set(bool on) { seen.push_back(on); }
    static void describe(Describe<Switchboard>& d) { d.method("Set", &Switchboard::Set); }
};
ENG_COMPONENT(Switchboard);

// ClosePopup and Hide do the same thing under two names, while Keep does nothing. The back tests
// bind close buttons to them by name to see which ones back will use.
struct Closer : Component {
    void ClosePopup() { object().SetActive(false); }
    void Hide() { object().SetActive(false); }
    void Keep() {}
    static void describe(Describe<Closer>& d) {
        d.method("ClosePopup", &Closer::ClosePopup);
        d.method("Hide", &Closer::Hide);
        d.method("Keep", &Closer::Keep);
    }
};
ENG_COMPONENT(Closer);

TEST_F(Clicks, BackPressesTheCloseButtonOnTop) {
    // A screen with a back button, and a popup over it whose close button closes it.
    struct Layer {
        Object* self;
        Button* close;
    };
    // Makes a full panel with a Closer and a button bound to it. The call targets the panel
    // itself, so pressing the button hides the panel together with the button.
    auto layer = [&](const char* name, Rect r, const char* method) {
        Object* o = panel(root, name, r);
        o->AddComponent<Closer>();
        Object* b = panel(o, "CloseButton", {0, 0, 100, 100});
        auto* button = b->AddComponent<Button>();
        // Stored as a named call and not as a listener, which lets a case below swap the method by
        // writing to calls[0].
        button->onClick.calls.push_back(MethodCall{o, "Closer", method, nullptr});
        return Layer{o, button};
    };
    auto back = [&] {
        world->input().queueBack();
        step();
    };
    Layer screen = layer("Screen", {0, 0, 1080, 1920}, "Hide");
    // Same canvas and same size as the screen but created later, so it lies on top.
    Layer popup = layer("Popup", {0, 0, 1080, 1920}, "ClosePopup");
    int told = 0;
    // The comparison yields 0 or 1 and is added for both the press and the release, so one back
    // press on the popup's button adds 2.
    events->addPressListener([&](Button& b, bool) { told += &b == popup.close; });

    back();
    EXPECT_FALSE(popup.self->activeSelf()) << "the popup on top closes first";
    EXPECT_TRUE(screen.self->activeSelf());
    EXPECT_EQ(told, 2) << "pressed and released, for its sounds";
    EXPECT_EQ(events->lastClick(), &popup.close->object());
    back();
    EXPECT_FALSE(screen.self->activeSelf());
    // The fixture's own button is still showing, but its listener merely counts, so back must not
    // press it.
    back();  // nothing left to close
    EXPECT_EQ(clicks, 0) << "a button that closes nothing is left alone";

    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool screenCloses;
    };
    const Case cases[] = {
        {"the popup's close button is hidden", [&] { popup.close->object().SetActive(false); }, false},
        {"the popup's close button cannot be pressed", [&] { popup.close->interactable = false; }, false},
        {"the popup's only button does something else", [&] { popup.close->onClick.calls[0].method = "Keep"; }, false},
        {"the popup covers only part of the page",
         [&] {
             // Shrunk and moved, the popup covers x 600 to 1000 and y 1000 to 1400. The screen's
             // close button at the top-left corner is then in the open, and back reaches it
             // although the popup stays up.
             popup.close->object().SetActive(false);
             popup.self->rect.size = {400, 400};
             popup.self->localPosition = {600, 1000, 0};
         },
         true},
    };
    // The cases share one tree, so everything a case may change is put back first. The button's
    // own active flag needs its own reset, since showing the popup does not undo it. A new case
    // that alters something else must have it restored here as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.self->SetActive(true);
        popup.self->SetActive(true);
        popup.close->object().SetActive(true);
        popup.close->interactable = true;
        popup.close->onClick.calls[0].method = "ClosePopup";
        popup.self->rect.size = {1080, 1920};
        popup.self->localPosition = {0, 0, 0};
        c.arrange();
        back();
        EXPECT_TRUE(popup.self->activeSelf());
        EXPECT_EQ(screen.self->activeSelf(), !c.screenCloses);
    }
}

TEST_F(Clicks, BackEndsTypingBeforeItClosesAnything) {
    Object* popup = panel(root, "Popup", {0, 0, 1080, 1920});
    popup->AddComponent<Closer>();
    auto* close = panel(popup, "CloseButton", {0, 0, 100, 100})->AddComponent<Button>();
    close->onClick.calls.push_back(MethodCall{popup, "Closer", "ClosePopup", nullptr});
    auto* in = panel(popup, "Name", {100, 800, 800, 100})->AddComponent<InputField>();
    // Starts the edit without a tap. The first back is used up by ending it, and the popup closes
    // on the second.
    in->ActivateInputField();
    world->input().queueBack();
    step();
    EXPECT_FALSE(in->isFocused());
    EXPECT_TRUE(popup->activeSelf());
    world->input().queueBack();
    step();
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(Clicks, ToggleFlipsAndTellsItsBoundMethodTheNewState) {
    Object* sw = panel(root, "Switch", {100, 600, 150, 80});
    auto* t = sw->AddComponent<Toggle>();
    Object* knob = box(sw, "Knob", {0, 0, 80, 80});
    t->graphic = knob;
    auto* board = root->AddComponent<Switchboard>();
    t->onValueChanged.calls.push_back(MethodCall{root, "Switchboard", "Set", nullptr});
    tap({150, 640});
    tap({150, 640});
    // The first value is false because a new toggle starts on. Two taps bring it back on, so the
    // knob shows again.
    EXPECT_EQ(board->seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(knob->activeSelf());
    // Updates the knob at once, with no frame in between, and does not call the bound method.
    t->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(knob->activeSelf());
    EXPECT_EQ(board->seen.size(), 2u);
}

TEST_F(Clicks, InputFieldTakesTypingUntilATapElsewhereEndsTheEdit) {
    Object* f = panel(root, "Email", {100, 800, 800, 100});
    auto* in = f->AddComponent<InputField>();
    Object* shown = box(f, "Text", {0, 0, 800, 100});
    in->textComponent = shown->AddComponent<Text>();
    Object* hint = box(f, "Placeholder", {0, 0, 800, 100});
    in->placeholder = hint->AddComponent<Text>();
    in->contentType = ContentType::Password;
    in->characterLimit = 6;
    std::vector<std::string> ended;
    in->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });

    tap({200, 850});
    // An ASSERT, because the typing and end-of-edit checks mean nothing if the tap did not give
    // the field focus.
    ASSERT_EQ(events->focusedInput(), in);
    in->AppendText("sécrets!");
    EXPECT_EQ(in->text, "sécret");  // six characters, one of them two bytes
    // The text is stored as soon as it is appended. The frame comes before the checks on what is
    // shown: one star for each character, not each byte, and no placeholder.
    step();
    EXPECT_EQ(in->textComponent->text, "******");
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(ended.empty());
    // One tap does two jobs: it ends the edit, handing over the real text and not the stars, and
    // it also clicks the button.
    tap({200, 150});  // the button
    EXPECT_EQ(ended, (std::vector<std::string>{"sécret"}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events->focusedInput(), nullptr);
}

}  // namespace
