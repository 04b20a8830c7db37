// The two ad networks serving house-promotion cards from the backend's content store: the
// lists of cards, loading, showing, closing and every way a card can fail to load.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "platform/ads/ad_view.hpp"
#include "platform/ads/house_ad_manifest.hpp"
#include "platform_ads/ad_world.hpp"

namespace {

using namespace adtest;

// Besides the fields, this checks that an entry without a version reads as 1, that an unknown unit
// gives null, and that a list written out again reads back with the same cards and versions.
TEST(HouseAdManifest, AcceptsAWellFormedListAndRefusesEveryBrokenOne) {
    const auto read = [](const std::string& text, std::string* error = nullptr) {
        return plat::readHouseAdManifest(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
    };
    const auto good = read(kBannerList);
    ASSERT_TRUE(good);
    ASSERT_NE(good->find("full"), nullptr);
    EXPECT_EQ(good->find("full")->content, "card_full");
    EXPECT_EQ(good->find("full")->version, 2);
    EXPECT_EQ(good->find("banner")->version, 1);
    EXPECT_EQ(good->find("banner")->height, 10);
    EXPECT_EQ(good->find("other"), nullptr);
    const auto again = read(plat::writeHouseAdManifest(*good));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cards.size(), 2u);
    EXPECT_EQ(again->find("full")->version, 2);

    // Each text breaks the format in its own way: not an object, cards absent or of the wrong
    // type, a unit that is a number, content that climbs out of the folder, then sizes that are
    // missing, zero, too large or fractional, and a version below 1. A refusal must also fill in
    // the error.
    for (const std::string bad : {
             "", "[1]", "{\"cards\": []}", "{}", "{\"cards\": {\"u\": 3}}",
             R"({"cards": {"u": {"content": "../secret", "width": 1, "height": 1}}})",
             R"({"cards": {"u": {"content": "c", "width": 1}}})",
             R"({"cards": {"u": {"content": "c", "width": 0, "height": 5}}})",
             R"({"cards": {"u": {"content": "c", "width": 5000, "height": 5}}})",
             R"({"cards": {"u": {"content": "c", "width": 5, "height": 5, "version": 0}}})",
             R"({"cards": {"u": {"content": "c", "width": 5.5, "height": 5}}})",
         }) {
        std::string error;
        EXPECT_FALSE(read(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(HouseAds, ABannerLoadsInTheBackgroundAndIsDrawnAcrossTheBottomWhileNotHidden) {
    AdWorld w("banner");
    w.ads.initialise("banners");
    Seen seen;
    w.ads.createBanner("banner", seen.events());
    EXPECT_EQ(seen.answers(), 0);  // never inside the call
    // Visible here means wanted: creating the banner turns it on at once, while being on screen
    // also needs a loaded card.
    EXPECT_TRUE(w.ads.isBannerVisible());
    EXPECT_FALSE(w.ads.isBannerOnScreen());
    ASSERT_TRUE(w.runUntil([&] { return seen.answers() > 0; }));
    // The failure list is empty when nothing was answered as failed, so it is checked before its
    // first entry is printed.
    ASSERT_EQ(seen.loaded, 1) << (seen.failures.empty() ? "" : seen.failures[0]);

    eng::Object* card = w.view(plat::kBannerViewName)->Find("Card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetComponent<eng::Image>()->sprite.name, "card_banner");
    EXPECT_TRUE(plat::PictureStore::of(w.world).has("card_banner"));
    const eng::Rect r = eng::ui::worldRect(*card);
    // y grows downwards, so the card's lower edge lying at the reference height puts it at the
    // bottom of the screen.
    EXPECT_FLOAT_EQ(r.y + r.h, eng::ui::kReferenceHeight);
    EXPECT_FLOAT_EQ(r.w, eng::ui::kReferenceWidth);
    // The card is 64 by 10, so a width of 640 would give a height of 100.
    EXPECT_FLOAT_EQ(r.h, eng::ui::kReferenceWidth * 10 / 64);  // the card's shape at full width

    w.ads.hideBanner();
    EXPECT_FALSE(w.ads.isBannerOnScreen());
    w.ads.showBanner();
    EXPECT_TRUE(w.ads.isBannerOnScreen());

    // A hidden banner that loads stays hidden; the next one replaces the old view.
    Seen next;
    w.ads.createBanner("banner", next.events());
    w.ads.hideBanner();
    ASSERT_TRUE(w.runUntil([&] { return next.loaded == 1; }));
    w.frames(1);
    EXPECT_EQ(w.world.find(std::string("/") + plat::kBannerViewName), nullptr);
    w.ads.showBanner();
    EXPECT_TRUE(w.ads.isBannerOnScreen());
    // The second load was reported to next alone: events stay with the banner they were passed in
    // for.
    EXPECT_EQ(seen.loaded, 1);
}

// Each way a card can be missing is a load failure with the reason, and nothing is drawn.
TEST(HouseAds, ACardThatCannotBeHadFailsToLoadWithTheReason) {
    // spoil runs after AdWorld has written good files and before the network is initialised, so a
    // case differs from the working setup only by what it spoils or by the unit it asks for.
    // reason is a fragment looked for in the message, not the whole text.
    struct Case {
        const char* name;
        std::function<void(AdWorld&)> spoil;
        const char* unit;
        const char* reason;
    };
    // The last case stores a 16 by 9 picture where the list promises 9 by 16, so the message gives
    // the size found first and the size listed second.
    const std::vector<Case> cases = {
        {"no-list", [](AdWorld& w) { fs::remove(w.dir / "content" / "banners.json"); }, "full", "banners.json"},
        {"bad-list", [](AdWorld& w) { w.text("banners.json", "{\"cards\": 7}"); }, "full", "could not be read"},
        {"no-unit", [](AdWorld&) {}, "elsewhere", "no advert for unit elsewhere"},
        {"no-card", [](AdWorld& w) { fs::remove(w.dir / "content" / "card_full"); }, "full", "card_full"},
        {"broken-card", [](AdWorld& w) { loadtest::writeText(w.dir / "content" / "card_full", "FSPB?"); }, "full",
         "did not load"},
        {"wrong-size", [](AdWorld& w) { w.card("card_full", 16, 9); }, "full", "is 16x9, not 9x16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world per case, with a folder named after it, keeps one case's spoiled files out of
        // the next.
        AdWorld w(std::string("fail-") + c.name);
        c.spoil(w);
        w.ads.initialise("banners");
        Seen seen;
        w.ads.requestInterstitial(c.unit, seen.events());
        ASSERT_TRUE(w.runUntil([&] { return seen.answers() > 0; }));
        ASSERT_EQ(seen.failures.size(), 1u);
        EXPECT_NE(seen.failures[0].find(c.reason), std::string::npos) << seen.failures[0];
        EXPECT_EQ(seen.loaded, 0);
        // A failed request leaves nothing to show, so the call answers false and no full-screen
        // view appears.
        EXPECT_FALSE(w.ads.showInterstitial());
        EXPECT_EQ(w.view(plat::kFullScreenViewName), nullptr);
    }
}

TEST(HouseAds, AnInterstitialShowsOnceOverTheGameAndClosesWithItsCloseButton) {
    AdWorld w("interstitial");
    w.ads.initialise("banners");
    Seen seen;
    EXPECT_FALSE(w.ads.showInterstitial());  // none requested
    w.ads.requestInterstitial("full", seen.events());
    ASSERT_TRUE(w.runUntil([&] { return seen.answers() > 0; }));
    ASSERT_EQ(seen.loaded, 1) << (seen.failures.empty() ? "" : seen.failures[0]);

    ASSERT_TRUE(w.ads.showInterstitial());
    // Showing takes effect inside the call, but the opened event is held until the next frame.
    // Closing works the same way below: isFullScreenShowing turns false at once and closed is
    // counted one frame later.
    EXPECT_EQ(seen.opened, 0);
    w.frames(1);
    EXPECT_EQ(seen.opened, 1);
    EXPECT_TRUE(w.ads.isFullScreenShowing());
    eng::Object* view = w.view(plat::kFullScreenViewName);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Find("Card")->GetComponent<eng::Image>()->sprite.name, "card_full");
    // Drawn above every screen of the game, the close button last.
    const auto items = eng::ui::drawList(w.world);
    // back() needs at least one item, so an empty list must end the test here.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().object->name, "CloseButton");
    EXPECT_EQ(items.back().sortingOrder, plat::kFullScreenSortingOrder);

    // Press goes straight to the button without a pointer event, so this covers what closing does
    // and not where a tap lands.
    ASSERT_TRUE(view->Find("CloseButton")->GetComponent<eng::Button>()->Press());
    EXPECT_FALSE(w.ads.isFullScreenShowing());
    EXPECT_EQ(seen.closed, 0);
    // The closed view is only inactive at this point; the pointer is read before the next frame
    // runs.
    EXPECT_FALSE(view->activeInHierarchy());
    w.frames(1);
    EXPECT_EQ(seen.closed, 1);
    EXPECT_FALSE(w.ads.showInterstitial());  // used up: the next one is requested anew
}

// No request and no events are passed for videos: the network loads the first one after
// initialiseVideo and another after each close seen here, so the test polls isVideoReady instead
// of a Seen.
TEST(HouseAds, TheVideoNetworkShowsAVideoOnlyWhenOneIsReadyAndLoadsTheNextAfterItCloses) {
    AdWorld w("video");
    w.ads.initialiseVideo("videos");
    EXPECT_FALSE(w.ads.showVideo());  // still loading: skipped
    ASSERT_TRUE(w.runUntil([&] { return w.ads.isVideoReady(); }));
    ASSERT_TRUE(w.ads.showVideo());
    // Showing uses the ready video up, so readiness drops at once and returns only with the next
    // load.
    EXPECT_FALSE(w.ads.isVideoReady());
    EXPECT_EQ(w.view(plat::kFullScreenViewName)->Find("Card")->GetComponent<eng::Image>()->sprite.name, "card_video");
    w.ads.closeFullScreen();
    ASSERT_TRUE(w.runUntil([&] { return w.ads.isVideoReady(); }));
    // One video came from initialising and one from the close.
    EXPECT_EQ(w.ads.count(AdNetworks::Kind::Video), 2);

    // A network whose video cannot be had never shows one, and keeps trying at each show.
    AdWorld none("video-missing");
    // The list still names card_video; only the card itself is gone.
    fs::remove(none.dir / "content" / "card_video");
    none.ads.initialiseVideo("videos");
    // With no event to wait for, a fixed two seconds of game time, about 60 frames, give the load
    // time to fail.
    none.runFor(2);
    EXPECT_FALSE(none.ads.showVideo());
    EXPECT_FALSE(none.ads.isFullScreenShowing());
}

}  // namespace
