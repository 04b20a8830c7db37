/*
 * Checks what happens around a popup as it opens and closes. ScreenHelper counts the open screens
 * in a total shared by all its instances and hides or shows the ad banner through the AdBanner
 * service. ClosingScript plays the closing animation before it hides its popup, and it enables,
 * resets and disables the scroll views inside. The tests switch objects on and off and advance
 * time, since part of the work is done only after a delay.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "game/ui/ad_banner.hpp"
#include "game/ui/closing_script.hpp"
#include "game/ui/screen_helper.hpp"
#include "ui_world.hpp"

using namespace eng;
using namespace game;

namespace {

// Keeps the calls in order, so a test can check how often the banner was asked for and not just
// its last state.
struct RecordingBanner : AdBanner {
    std::vector<std::string> calls;
    void ShowBanner() override { calls.push_back("show"); }
    void HideBanner() override { calls.push_back("hide"); }
};

TEST(ScreenHelper, TheBannerComesBackOnlyWhenTheLastScreenCloses) {
    uitest::UiWorld u;
    RecordingBanner banner;
    u.world.setServiceRef<AdBanner>(&banner);
    // The count is static and may not be 0 when the test starts, so the checks are relative to
    // this value.
    const int before = ScreenHelper::ScreensOpen();
    Object* listing = u.world.createObject("Listing");
    listing->AddComponent<ScreenHelper>();
    Object* store = u.world.createObject("Store");
    store->AddComponent<ScreenHelper>();
    EXPECT_EQ(ScreenHelper::ScreensOpen(), before + 2);
    // Each opening screen hides the banner again, even if it is hidden already, which gives two
    // calls for two screens.
    EXPECT_EQ(banner.calls, (std::vector<std::string>{"hide", "hide"}));

    listing->SetActive(false);
    EXPECT_EQ(ScreenHelper::ScreensOpen(), before + 1);
    EXPECT_EQ(banner.calls.size(), 2u);  // one screen is still open
    store->SetActive(false);
    EXPECT_EQ(ScreenHelper::ScreensOpen(), before);
    EXPECT_EQ(banner.calls.back(), "show");
    EXPECT_EQ(banner.calls.size(), 3u);

    // Destroying an open screen closes it too.
    listing->SetActive(true);
    // Opening the screen again has just added a "hide", so a "show" at the end of the list can
    // only come from this destruction.
    u.world.Destroy(listing);
    u.frames(1);
    EXPECT_EQ(ScreenHelper::ScreensOpen(), before);
    EXPECT_EQ(banner.calls.back(), "show");
}

struct ClosingScriptTest : ::testing::Test {
    uitest::UiWorld u;
    Object* popup = nullptr;
    ClosingScript* closer = nullptr;
    ScrollRect *current = nullptr, *tabbed = nullptr;
    void SetUp() override {
        popup = u.world.createObject("Popup");
        // Kept inactive while the parts are linked, so each test decides when the popup opens and
        // the script wakes with its references set.
        popup->SetActive(false);
        auto* anim = popup->AddComponent<Animator>();
        anim->controller = "popup";
        closer = popup->AddComponent<ClosingScript>();
        current = u.world.createObject("List", popup)->AddComponent<ScrollRect>();
        tabbed = u.world.createObject("Tabs", popup)->AddComponent<ScrollRect>();
        closer->currentScrollRect = Ref<ScrollRect>(current);
        closer->tabbedScrollRect = Ref<ScrollRect>(tabbed);
    }
};

TEST_F(ClosingScriptTest, ClosingPlaysTheWayOutThenHides) {
    popup->SetActive(true);
    // Lets the opening finish, so that the closing starts from a popup at rest.
    u.advance(0.5);
    closer->ClosePopup();
    u.frames(1);
    EXPECT_TRUE(popup->GetComponent<Animator>()->IsInState("Close"));
    EXPECT_TRUE(popup->activeSelf());
    u.advance(0.1);
    EXPECT_TRUE(popup->activeSelf());
    // Together with the step before this makes 0.25 s. The popup is still up after 0.1 s and gone
    // by now, so it hides somewhere between the two.
    u.advance(0.15);
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(ClosingScriptTest, ScrollViewsStartAtTheLeftAfterOpeningAndStopWhenHidden) {
    // The positions are away from 0 and the views are switched off, so both the reset and the
    // enabling are visible changes.
    current->horizontalNormalizedPosition = 0.7f;
    tabbed->horizontalNormalizedPosition = 0.4f;
    current->setEnabled(false);
    tabbed->setEnabled(false);
    popup->SetActive(true);
    u.frames(1);
    EXPECT_FLOAT_EQ(current->horizontalNormalizedPosition, 0.7f);  // not before 0.1 s
    u.advance(0.15);
    EXPECT_TRUE(current->enabled() && tabbed->enabled());
    EXPECT_FLOAT_EQ(current->horizontalNormalizedPosition, 0);
    EXPECT_FLOAT_EQ(tabbed->horizontalNormalizedPosition, 0);

    // Hidden directly, without ClosePopup() and without running a frame: the views have to be
    // disabled by the hiding itself.
    popup->SetActive(false);
    EXPECT_FALSE(current->enabled());
    EXPECT_FALSE(tabbed->enabled());

    // Without a tabbed view, only the main one is touched.
    closer->tabbedScrollRect = nullptr;
    // Enabled by hand, because the hiding above switched it off. It has to stay on through a whole
    // opening and closing to show that the script no longer reaches it.
    tabbed->setEnabled(true);
    popup->SetActive(true);
    u.advance(0.15);
    popup->SetActive(false);
    EXPECT_TRUE(tabbed->enabled());
}

}  // namespace
