// The crew screen as the game scene lays it out: every card wired, each ring on the card of
// the crew the suggestion names.
#include <gtest/gtest.h>

#include <set>

#include "game/renovation/crew_suggestion_popup.hpp"
#include "game/renovation/finish_task_now_popup.hpp"
#include "game/renovation/hud_manager.hpp"
#include "game/renovation/worker_highlight_handler.hpp"
#include "game/renovation/worker_manager_logic.hpp"
#include "game_ui/ui_world.hpp"

namespace {

using namespace game;

// Loads the real Gameplay scene instead of building objects in code, so a reference lost or
// misdirected in the scene data fails here even when the logic tests pass.
TEST(CrewScreenScene, EveryCardIsWiredAndEachRingSitsOnItsCrew) {
    uitest::UiWorld u;
    u.world.loadSceneNow("Gameplay");
    u.frames(2);
    eng::Object* screen = u.world.find("/Gameplay/Canvas/Crew");
    ASSERT_NE(screen, nullptr);
    auto cards = screen->GetComponentsInChildren<WorkerManagerLogic>(true);
    // A set drops duplicates, so 11 cards together with 11 distinct kinds mean that no kind has
    // two cards and none is left out.
    std::set<int> kinds;
    for (WorkerManagerLogic* c : cards) {
        kinds.insert(static_cast<int>(c->wm));
        SCOPED_TRACE(c->object().name);
        EXPECT_TRUE(c->priceText && c->hiredBadge && c->loading && c->noMoneyPopup && c->noGemsPopup && c->errorPopup);
        EXPECT_EQ(c->renovationScreen.get(), screen);
        EXPECT_TRUE(c->workshopScreen && c->crewSuggestionPopup);
    }
    EXPECT_EQ(cards.size(), 11u);
    EXPECT_EQ(kinds.size(), 11u);

    auto* h = screen->GetComponent<WorkerHighlightHandler>();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->highlights.size(), 7u);
    // Position i is the crew that ring i stands for. This order differs from the numbering of
    // WrokerManager: roofers are ring 4 here but have the value 6 as a kind, so the rings cannot
    // be matched by casting one enum to the other.
    const WrokerManager byWorker[7] = {WrokerManager::paintingcrew,       WrokerManager::floorlayers,
                                       WrokerManager::bathroomspecialist, WrokerManager::kitchenspecialist,
                                       WrokerManager::roofers,            WrokerManager::landscaper,
                                       WrokerManager::handyman};
    for (int i = 0; i < 7; ++i) {
        // An empty ring slot gives a null card, so the assertion below reports its index instead
        // of the test crashing on the missing ring.
        eng::Object* card = h->highlights[i] ? h->highlights[i]->parent() : nullptr;
        ASSERT_NE(card, nullptr) << i;
        EXPECT_EQ(card->GetComponent<WorkerManagerLogic>()->wm, byWorker[i]) << i;
    }

    auto* suggestion = u.world.find("/Gameplay/Canvas/NeedMoreWorkers")->GetComponent<CrewSuggestionPopup>();
    EXPECT_EQ(suggestion->renovationCrewScreen.get(), screen);
    HUDManager* hud = HUDManager::Instance();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->finishTaskNowPopup, nullptr);
    EXPECT_NE(hud->finishTaskNowPopup->GetComponent<FinishTaskNowPopup>(), nullptr);
    EXPECT_TRUE(hud->finishTaskPopupBodyText && hud->finishTaskPopupPriceText);
}

TEST(CrewScreenScene, WithNoHouseInProgressTheHouseButtonsDoNotReact) {
    uitest::UiWorld u;
    u.world.loadSceneNow("Gameplay");
    u.frames(2);
    // The player leaves the listing without buying.
    u.world.find("/Gameplay/Canvas/Listing")->SetActive(false);
    // Makes sure the default background is really on screen, so that the silent buttons below are
    // tested in the state without a house.
    ASSERT_TRUE(u.world.find("/Gameplay/Canvas/DefaultBG")->activeInHierarchy());
    for (const char* button : {"CrewButton", "WorkshopButton"})
        EXPECT_EQ(u.tap(std::string("/Gameplay/Canvas/") + button), "") << button;
    EXPECT_FALSE(u.world.find("/Gameplay/Canvas/Crew")->activeSelf());
    EXPECT_FALSE(u.world.find("/Gameplay/Canvas/Workshop")->activeSelf());
}

}  // namespace
