// The workshop as the game scene lays it out: a job under way and a spec at its best take the
// spec button's place, and a hold marker only ever shows on a job that is running.
#include <gtest/gtest.h>

#include "game/renovation/house_workshop_logic.hpp"
#include "game_ui/ui_world.hpp"

namespace {

using namespace game;

TEST(WorkshopScene, ARunningJobOrAMaxedSpecCoversItsButtonAndOnlyAJobCarriesAHold) {
    uitest::UiWorld u;
    u.world.loadSceneNow("Gameplay");
    u.frames(2);
    const std::string specs = "/Gameplay/Canvas/Workshop/Specs/";
    eng::Object* screen = u.world.find("/Gameplay/Canvas/Workshop");
    ASSERT_NE(screen, nullptr);
    screen->SetActive(true);
    u.frames(1);
    auto* w = screen->GetComponent<HouseWorkshopLogic>();
    ASSERT_NE(w, nullptr);
    eng::Object* tiers = u.world.find("/Gameplay/Canvas/FixUpgradePopup");
    ASSERT_NE(tiers, nullptr);

    struct Row {
        const char* name;
        eng::Object* timer;
        eng::Object* pause;
        eng::Object* max;
    };
    const Row rows[] = {
        {"Paint", w->timerPaintButton.get(), w->timerPaintButtonPasue.get(), w->paintMax.get()},
        {"Flooring", w->timerFlooringButton.get(), w->timerFlooringButtonPause.get(), w->flooringMax.get()},
        {"Bathroom", w->timerBathroomButton.get(), w->timerBathroomButtonPause.get(), w->bathroomMax.get()},
        {"Kitchen", w->timerKitchenButton.get(), w->timerKitchenButtonPause.get(), w->kitchenMax.get()},
        {"Roof", w->timerRoofButton.get(), w->timerRoofButtonPause.get(), w->roofMax.get()},
        {"Curb", w->timerCurbButton.get(), w->timerCurbButtonPause.get(), w->curbMax.get()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.timer && r.pause && r.max);
        const std::string button = specs + r.name + "/Button";
        EXPECT_FALSE(r.timer->activeSelf());
        EXPECT_EQ(u.tap(button), button);
        tiers->SetActive(false);
        u.frames(1);

        // The exterior hold sets the markers of paint, roof and curb alike, running or not.
        r.pause->SetActive(true);
        EXPECT_FALSE(r.pause->activeInHierarchy());
        r.timer->SetActive(true);
        EXPECT_TRUE(r.pause->activeInHierarchy());
        EXPECT_EQ(u.tap(button), "");
        EXPECT_FALSE(tiers->activeSelf());
        r.timer->SetActive(false);
        r.pause->SetActive(false);

        r.max->SetActive(true);
        EXPECT_EQ(u.tap(button), "");
        EXPECT_FALSE(tiers->activeSelf());
        r.max->SetActive(false);
    }
}

}  // namespace
