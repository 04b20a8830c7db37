/*
 * Tests a slider with discrete steps and two helpers that put off layout rebuilds. The slider
 * tests send pointer input at screen positions and compare the selection, the fill, the handle and
 * the change events. The layout tests count the rebuilds marked on an object, before and after a
 * frame has run. In both helpers a change only leaves a request behind, which a later frame turns
 * into a single mark.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/content_fitter_helper.hpp"
#include "game/ui/fixed_text.hpp"
#include "game/ui/ui_dragger.hpp"
#include "ui_world.hpp"

using namespace eng;
using namespace game;

namespace {

// A 400 wide slider centred on the screen, with split 4.
struct SliderTest : ::testing::Test {
    // The 60 wide handle sits at the fill's end, held 30 inside each end of the track.
    static float handleAt(int chosen) { return std::clamp(400 * (chosen / 4.0f) - 200, -170.0f, 170.0f); }
    uitest::UiWorld u;
    UIDragger* slider = nullptr;
    Object* handle = nullptr;
    Image* fill = nullptr;
    std::vector<int> changes;
    // Screen x of the slider's left edge: the centre at 540 less half of its 400 width gives 340.
    const float left = 540 - 200;
    void SetUp() override {
        Object* canvas = u.world.createObject("Canvas");
        canvas->AddComponent<Canvas>();
        Object* o = u.world.createObject("Slider", canvas);
        // Kept inactive until the split, the references and the listener are in place. The first
        // selection is made when the slider is shown, so a listener added later would miss its
        // event.
        o->SetActive(false);
        o->rect.size = {400, 60};
        o->AddComponent<Image>();
        slider = o->AddComponent<UIDragger>();
        slider->split = 4;
        fill = u.world.createObject("Fill", o)->AddComponent<Image>();
        handle = u.world.createObject("Handle", o);
        handle->rect.size = {60, 60};
        slider->fill = Ref<Image>(fill);
        slider->handle = Ref<Object>(handle);
        slider->OnSelectionChanged.AddListener([this](int n) { changes.push_back(n); });
        o->SetActive(true);
        u.frames(1);
    }
};

TEST_F(SliderTest, ShowingItSelectsTheFirstChoice) {
    EXPECT_EQ(slider->currentSelected, 1);
    // Showing the slider raises exactly one event, for choice 1.
    EXPECT_EQ(changes, (std::vector<int>{1}));
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
    // With choice 1 of 4 the fill ends at 400 * 0.25 - 200 = -100, well inside the limits, so no
    // clamping applies.
    EXPECT_FLOAT_EQ(handle->localPosition.x, handleAt(1));
}

TEST_F(SliderTest, ATapPicksTheNearestChoiceWithHalvesToEven) {
    struct Case {
        float share;  // of the width, from the left edge
        int chosen;
    };
    // The share times the split is rounded: 0.3 gives 1.2 and so 1, 0.45 gives 1.8 and so 2. At a
    // half the even neighbour wins, so 2.5 goes down to 2 and 3.5 up to 4.
    const Case cases[] = {
        {0.75f, 3}, {0.0f, 1} /* 0 is clamped up */, {1.0f, 4}, {0.625f, 2} /* 2.5 */, {0.875f, 4} /* 3.5 */,
        {0.3f, 1}, {0.45f, 2},
    };
    for (const Case& c : cases) {
        u.tapAt({left + 400 * c.share, 960});
        EXPECT_EQ(slider->currentSelected, c.chosen) << c.share;
        EXPECT_FLOAT_EQ(fill->fillAmount, c.chosen / 4.0f) << c.share;
        EXPECT_FLOAT_EQ(handle->localPosition.x, handleAt(c.chosen)) << c.share;
        EXPECT_EQ(changes.back(), c.chosen);
    }
}

TEST_F(SliderTest, DraggingFollowsTheFingerAndSettingClamps) {
    // Pressed 10 from the left edge, the pointer then moves without a release. At 200 of 400 it
    // stands at half the track, which is choice 2.
    u.world.input().queue({PointerEvent::Down, 0, {left + 10, 960}});
    u.frames(1);
    u.world.input().queue({PointerEvent::Move, 0, {left + 200, 960}});
    u.frames(1);
    EXPECT_EQ(slider->currentSelected, 2);
    u.world.input().queue({PointerEvent::Move, 0, {left + 900, 960}});  // past the end
    u.frames(1);
    EXPECT_EQ(slider->currentSelected, 4);
    u.world.input().queue({PointerEvent::Up, 0, {left + 900, 960}});
    u.frames(1);

    slider->SetCurrentLeaseTerm(9);
    EXPECT_EQ(slider->currentSelected, 4);
    // At choice 4 the handle's centre is held at 170, so its right edge is 170 + 30 = 200, the
    // track's own edge. The 0.01 allows for float rounding.
    const Rect track = ui::worldRect(slider->object()), knob = ui::worldRect(*handle);
    EXPECT_LE(knob.x + knob.w, track.x + track.w + 0.01f);
    slider->SetCurrentLeaseTerm(-3);
    EXPECT_EQ(slider->currentSelected, 1);
}

// A label with a FixedText inside a layout row. The first frame is run in SetUp, and the tests
// compare with a count taken afterwards, so marks made while starting up do not matter.
struct FixedTextTest : ::testing::Test {
    uitest::UiWorld u;
    Object* group = nullptr;
    Object* label = nullptr;
    FixedText* fixed = nullptr;
    void SetUp() override {
        group = u.world.createObject("Row");
        group->AddComponent<HorizontalLayoutGroup>();
        label = u.world.createObject("Price", group);
        label->AddComponent<Text>();
        fixed = label->AddComponent<FixedText>();
        u.frames(1);
    }
    int marks() const { return LayoutRebuilder::markedRebuilds(group); }
};

TEST_F(FixedTextTest, ANewTextRelaysTheGroupOutOneFrameLater) {
    const int before = marks();
    fixed->text("$125,000");
    EXPECT_EQ(label->GetComponent<Text>()->text, "$125,000");
    EXPECT_EQ(fixed->text(), "$125,000");
    // The text is replaced at once but the row is not marked yet; that waits for the next frame.
    EXPECT_EQ(marks(), before);
    u.frames(1);
    EXPECT_EQ(marks(), before + 1);
    u.frames(3);
    // The request is used up by its one rebuild, so idle frames add nothing.
    EXPECT_EQ(marks(), before + 1);
}

TEST_F(FixedTextTest, AChangeWhileHiddenIsLaidOutWhenShown) {
    const int before = marks();
    label->SetActive(false);
    fixed->text("Sold");
    u.frames(2);
    EXPECT_EQ(marks(), before);
    // While the label is hidden the request stays pending instead of being lost, and showing the
    // label carries it out once.
    EXPECT_TRUE(fixed->rebuildPending);
    label->SetActive(true);
    u.frames(2);
    EXPECT_EQ(marks(), before + 1);
    EXPECT_FALSE(fixed->rebuildPending);
}

TEST(ContentFitterHelper, MarksItsOwnRectangleOnceForABurstOfChanges) {
    uitest::UiWorld u;
    Object* o = u.world.createObject("Content");
    auto* helper = o->AddComponent<ContentFitterHelper>();
    u.frames(1);
    // Two requests within one frame end in a single mark, and a request in a later frame counts
    // again, which makes 2 in the end.
    helper->MarkRebuild();
    helper->MarkRebuild();
    EXPECT_EQ(LayoutRebuilder::markedRebuilds(o), 0);
    u.frames(1);
    EXPECT_EQ(LayoutRebuilder::markedRebuilds(o), 1);
    helper->MarkRebuild();
    u.frames(1);
    EXPECT_EQ(LayoutRebuilder::markedRebuilds(o), 2);
}

}  // namespace
