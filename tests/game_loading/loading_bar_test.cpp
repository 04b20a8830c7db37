#include <gtest/gtest.h>

#include <cmath>

#include <regex>

#include "engine/format.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/loading_filler.hpp"
#include "loading_world.hpp"

using namespace loadtest;

namespace {

const char* kBar = "/Start/Canvas/LoadingCanvas/LoadingBar/LoadingFiller";
const char* kLabel = "/Start/Canvas/LoadingCanvas/LoadingBar/LoadingPercentage";

// A new player at level 0 with four houses to predict: four bundles make the whole bar.
// Each address arrives a second late, so the bar catches up with every bundle.
TEST(LoadingBar, StopsAtEachQuarterUntilTheNextBundleArrivesThenLoadsGameplay) {
    Options o;
    o.housesToPredict = 4;
    o.bundlesThreshold = 4;
    o.barSeconds = 2;
    LoadingWorld w(freshDir("quarters"), o);
    w.addLevels(1, 1);
    w.backend.faults().add("GetAssetBundleURL", 0, "", 4, 1.0);
    w.signInAndLoad();

    ASSERT_TRUE(w.runUntil([&] { return !w.bundles()->playfabAssetPaths.empty(); }));
    EXPECT_EQ(w.bundles()->playfabAssetPaths.size(), 4u);
    EXPECT_TRUE(w.shown("/Start/Canvas/LoginCanvas"));
    w.runUntil([&] { return w.shown("/Start/Canvas/LoadingCanvas"); }, 0.6);
    EXPECT_TRUE(w.shown("/Start/Canvas/LoadingCanvas"));
    EXPECT_FALSE(w.shown("/Start/Canvas/LoginCanvas"));

    auto* bar = w.world.find(kBar)->GetComponent<eng::Image>();
    auto* label = w.world.find(kLabel)->GetComponent<eng::Text>();
    const float labelStart = label->object().localPosition.x;
    const float barWidth = eng::ui::worldRect(bar->object()).w / eng::ui::worldScale(bar->object());
    const float step = 100.0f / 30 / 2;  // one frame's worth of bar
    // Bundles decode side by side, so two may land in one frame: the bar then stops at the
    // later quarter only.
    for (float quarter : {25.0f, 50.0f, 75.0f}) {
        if (w.bundles()->progressAdditions > quarter) continue;
        ASSERT_TRUE(w.runUntil([&] { return w.bundles()->progressAdditions >= quarter && !w.loading()->beginLoading; }))
            << quarter;
        if (w.bundles()->progressAdditions >= 100) break;
        const float stoppedAt = w.loading()->percentage;
        EXPECT_FLOAT_EQ(stoppedAt, w.bundles()->progressAdditions);
        EXPECT_EQ(std::fmod(stoppedAt, 25.0f), 0.0f);
        EXPECT_EQ(label->text, eng::formatF0(stoppedAt) + "%");
        // The label rides the end of the fill.
        EXPECT_NEAR(label->object().localPosition.x - labelStart, barWidth * bar->fillAmount, 0.5f);
        // Still waiting a while later, as long as the next bundle is not here.
        w.frames(10);
        if (w.bundles()->progressAdditions == stoppedAt) {
            EXPECT_FLOAT_EQ(w.loading()->percentage, stoppedAt);
            EXPECT_FLOAT_EQ(bar->fillAmount * 100, stoppedAt);
        }
        EXPECT_EQ(w.world.sceneName(), "Start");
    }

    // The label shows whole percentages only, and "Gameplay" loads in the frame the bar fills:
    // the last frame of the first scene had less than one step to go.
    std::vector<std::string> labels;
    float lastFill = 0;
    ASSERT_TRUE(w.runUntil([&] {
        if (w.world.sceneName() == "Gameplay") return true;
        labels.push_back(label->text);
        lastFill = bar->fillAmount;
        return false;
    }));
    EXPECT_GT(lastFill + step / 100, 1.0f);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "100%");
    int last = -1;
    for (const auto& text : labels) {
        ASSERT_TRUE(std::regex_match(text, std::regex("[0-9]+%"))) << text;
        const int value = std::stoi(text);
        EXPECT_GE(value, last);
        EXPECT_LE(value, 100);
        last = value;
    }
    EXPECT_EQ(w.houses()->houseIndexer.size(), 4u);
}

// A long frame (a hitch while loading) must not carry the bar past the bundles that are here.
TEST(LoadingBar, ALongFrameStopsAtTheBundlesThatArrived) {
    Options o;
    o.housesToPredict = 4;
    o.bundlesThreshold = 4;
    LoadingWorld w(freshDir("hitch"), o);
    w.addLevels(1, 1);
    w.backend.faults().add("GetAssetBundleURL", 0, "", 1, 0);
    w.backend.faults().add("GetAssetBundleURL", 0, "", 3, 30.0);  // the rest come much later
    w.signInAndLoad();
    ASSERT_TRUE(w.runUntil([&] { return w.bundles()->progressAdditions == 25; }));
    w.world.frame(5.0);
    EXPECT_FLOAT_EQ(w.loading()->percentage, 25);
    EXPECT_EQ(w.world.sceneName(), "Start");
    ASSERT_TRUE(w.reachedGameplay(120));
}

TEST(LoadingFiller, FillsInTwoAndAHalfSecondsFadesAndStartsAgain) {
    LoadingWorld w(freshDir("filler"));
    eng::Object* o = w.world.createObject("Busy");
    o->SetActive(false);
    auto* image = o->AddComponent<eng::Image>();
    image->type = eng::ImageType::Filled;
    image->fillAmount = 0.7f;
    image->color.a = 0.3f;
    auto* filler = o->AddComponent<game::LoadingFiller>();
    filler->orangeLoading = eng::Ref<eng::Image>(image);
    o->SetActive(true);
    EXPECT_FLOAT_EQ(image->fillAmount, 0);
    EXPECT_FLOAT_EQ(image->color.a, 1);

    w.frames(74);  // 2.47 s
    EXPECT_LT(image->fillAmount, 1);
    w.frames(2);
    EXPECT_FLOAT_EQ(image->fillAmount, 1);
    w.frames(15);  // half a second of fading
    EXPECT_NEAR(image->color.a, 1 - 0.9f * 15 / 30, 0.04f);
    EXPECT_FLOAT_EQ(image->fillAmount, 1);
    w.runUntil([&] { return image->fillAmount < 1; }, 2);
    EXPECT_LT(image->fillAmount, 0.05f);
    EXPECT_FLOAT_EQ(image->color.a, 1);
}

}  // namespace
