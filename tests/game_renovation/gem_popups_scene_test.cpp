// The extra-time popup and the gem confirmation dialog as the game scene has them: wired to
// what they open, and their buttons reaching the component.
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "game/renovation/add_time_popup.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/renovation/custom_gem_reduction_logic.hpp"
#include "game_ui/ui_world.hpp"

namespace {

using namespace game;

TEST(GemPopupsScene, BothPopupsAreWiredAndTheirBuyButtonsAskForGems) {
    uitest::UiWorld u;
    u.world.loadSceneNow("Gameplay");
    u.frames(2);
    const std::string canvas = "/Gameplay/Canvas";
    eng::Object* noGems = u.world.find(canvas + "/NoGemsPopup");
    ASSERT_NE(noGems, nullptr);

    auto* addTime = u.get<AddTimePopup>(canvas + "/AddTimePopup");
    ASSERT_NE(addTime, nullptr);
    EXPECT_EQ(u.get<CurrentActiveHouses>(canvas + "/HouseScreen")->addTime.get(), &addTime->object());
    EXPECT_GT(addTime->secondsToAdd, 0);
    EXPECT_TRUE(addTime->priceText && addTime->successPopup && addTime->loading && addTime->errorPopup);
    EXPECT_EQ(addTime->noGemsPopup.get(), noGems);
    EXPECT_EQ(addTime->openHouseScreen.get(), u.world.find(canvas + "/OpenHouse"));

    // No wallet has gems yet: either buy button ends at the no-gems popup.
    addTime->object().SetActive(true);
    u.advance(1);
    EXPECT_EQ(addTime->priceText->text, "4");
    EXPECT_EQ(u.tap(canvas + "/AddTimePopup/Window/YesButton"), canvas + "/AddTimePopup/Window/YesButton");
    EXPECT_TRUE(noGems->activeSelf());
    noGems->SetActive(false);
    addTime->object().SetActive(false);

    auto* dialog = u.get<CustomGemReductionLogic>(canvas + "/GemConfirmPopup");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->text_title && dialog->text_content && dialog->updateRect);
    dialog->SetTitle("Break lease").SetContent("Do you want to break the lease?").SetGemCost(3);
    dialog->object().SetActive(true);
    u.advance(1);
    EXPECT_EQ(u.tap(canvas + "/GemConfirmPopup/Window/YesButton"), canvas + "/GemConfirmPopup/Window/YesButton");
    EXPECT_TRUE(noGems->activeSelf());
    EXPECT_TRUE(dialog->object().activeSelf());
}

}  // namespace
