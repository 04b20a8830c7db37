// The work strip: one icon per kind, the managers that come with a crew, idle managers
// leaving, the rebuild for the house on screen, the icons' own looks.
#include <gtest/gtest.h>

#include "game/renovation/current_active_houses.hpp"
#include "platform/web/picture_store.hpp"
#include "game_market_buy/market_scene.hpp"
#include "work_strip.hpp"

namespace renovation_test {
namespace {

using namespace game;
using market_test::MarketScene;
using WM = WrokerManager;

// A market scene with a work strip on its canvas. shown() flattens the strip into one string, so a
// single comparison covers order, kind, personal mark and handyman job. hire() sets the hire flags
// directly, which by itself puts no icon on the strip; an icon has to come from a later strip
// call.
struct StripScene : MarketScene {
    explicit StripScene(const std::string& name, bool withPhoto = false) : MarketScene(name) {
        // The folder and file have to exist before the gateway loads the photo from them. Its
        // size, 50 by 40, is what the photo test reads back from the picture store.
        if (withPhoto) {  // the photo kept from an earlier social sign-in
            std::filesystem::create_directories(g.dir / "data" / "Save");
            gametest::writeFile(g.dir / "data" / "Save" / "FBME", gametest::pngBytes(50, 40));
            EXPECT_TRUE(g.gateway->LoadTextureFromFile("FBME"));
        }
        strip = makeWorkStrip(w, canvas, g.dir / "assets");
        w.frame(1.0 / 30);
    }

    // The strip left to right: kind, "*" for the personal icon, the handyman's job.
    std::string shown() const {
        // Indexed by the numeric value of WrokerManager, so the order must follow that enum; a new
        // kind without an entry would read past the end.
        static const char* names[] = {"handyman",  "paintingcrew",   "floorlayers",       "kitchenspecialist",
                                      "bathroomspecialist", "landscaper", "roofers", "projectmanager",
                                      "generalcontractor", "landscapearch", "arch"};
        // Indexed by HandyManType in the same way; an icon without a handyman job gets no suffix.
        static const char* jobs[] = {"/flooring", "/bathroom", "/kitchen", ""};
        std::string out;
        for (WrokerManagerHUD* i : strip->icons()) {
            if (!out.empty()) out += " ";
            out += names[static_cast<int>(i->ht)];
            out += i->isPersonal ? "*" : "";
            out += jobs[static_cast<int>(i->hmt)];
        }
        return out;
    }
    // Looked up on each call, because the panel's current house changes when a test moves between
    // houses.
    HouseBaseValueHolder* house() const { return panel->currentHouseBaseValueHolderScript.get(); }
    void hire(const std::vector<WM>& kinds) {
        for (WM k : kinds) (*panel->currentActiveWorkerManagerDic)[k] = true;
    }

    HUDManager* strip;
};

TEST(WorkStrip, HoldsOneIconPerKindAndOnePersonalIcon) {
    StripScene s("strip-once");
    s.addHouse("hg3c1_100001");
    // The panel brings a house on screen in delayed steps; 1.5 seconds lets them finish before the
    // strip is touched, so that its own rebuild does not disturb the icons.
    s.g.runFor(1.5);
    s.strip->UpdateWorkerManager(WM::paintingcrew, false, HandyManType::none);
    s.strip->UpdateWorkerManager(WM::paintingcrew, false, HandyManType::none);
    EXPECT_FALSE(s.strip->IsThereAnyPersonalTasks());
    s.strip->UpdateWorkerManager(WM::roofers, true, HandyManType::none);
    EXPECT_TRUE(s.panel->isPersonalTaskActive);
    EXPECT_TRUE(s.strip->IsThereAnyPersonalTasks());
    s.strip->UpdateWorkerManager(WM::landscaper, true, HandyManType::none);  // a second personal task
    s.strip->UpdateWorkerManager(WM::roofers, false, HandyManType::none);   // the personal icon is of that kind
    // Five calls leave two icons: the repeated painting crew, the second personal task and the
    // roofers already shown as personal add nothing.
    EXPECT_EQ(s.shown(), "paintingcrew roofers*");
    EXPECT_EQ(s.strip->GetActiveHUDElementsCount(), 2);
    EXPECT_TRUE(s.g.logged("HUDUPDATE"));

    WrokerManagerHUD* personal = s.strip->icons()[1];
    EXPECT_EQ(personal->WorkerManagerSprite->sprite.name, "hud_personal");
    // With no grey picture set, a held personal icon can show just its first suspended element,
    // which the icon test further down relies on.
    EXPECT_FALSE(personal->SuspendedWrokerManagerSprite->sprite);
    WrokerManagerHUD* crew = s.strip->icons()[0];
    EXPECT_EQ(crew->WorkerManagerSprite->sprite.name, "hud_paint");
    EXPECT_EQ(crew->SuspendedWrokerManagerSprite->sprite.name, "hud_paint_grey");
}

TEST(WorkStrip, HiredManagersComeWithTheirCrewAndLeaveWhenItsWorkEnds) {
    StripScene s("strip-managers");
    HouseBaseValueHolder* h = s.addHouse("hg3c1_100001");
    s.g.runFor(1.5);
    // This goes through the panel's own hiring call, which records the hire as well as showing the
    // icon; the last check of the test reads that record.
    for (WM m : {WM::projectmanager, WM::generalcontractor, WM::arch}) s.panel->UpdateWorkerManagers(m);
    EXPECT_EQ(s.shown(), "projectmanager generalcontractor arch");
    WrokerManagerHUD* pm = s.strip->icons()[0];
    EXPECT_TRUE(pm->isManager);
    EXPECT_FALSE(pm->button->interactable);
    EXPECT_FALSE(pm->timerBackground->activeSelf());
    s.g.runFor(1.5);  // no crew at work: gone within about a second
    EXPECT_EQ(s.shown(), "");

    h->BeginSpecsTimer(SpecsTimerType::kitchen, 4, 10);
    // One call for the crew also brings the three hired managers, placed after it in a fixed
    // order.
    s.strip->UpdateWorkerManager(WM::kitchenspecialist, false, HandyManType::none);
    EXPECT_EQ(s.shown(), "kitchenspecialist projectmanager generalcontractor arch");
    // 4.2 seconds is just past the 4 second job, early enough that the crew's done icon and its
    // managers are still on the strip.
    s.g.runFor(4.2);  // the job is done; its icon shows so, then leaves
    ASSERT_EQ(s.strip->GetActiveHUDElementsCount(), 4);
    EXPECT_TRUE(s.strip->icons()[0]->doneElements[0]->activeSelf());
    s.g.runFor(3.0);
    EXPECT_EQ(s.shown(), "");
    EXPECT_TRUE(s.panel->IsWorkerManagerActive(WM::arch));  // the hire stays
}

TEST(WorkStrip, ACrewsManagersStopAtTheFirstOneAlreadyShown) {
    StripScene s("strip-manager-order");
    s.addHouse("hg3c1_100001");
    s.g.runFor(1.5);
    s.hire({WM::projectmanager, WM::generalcontractor, WM::arch, WM::landscapearch});
    // The architect is put up first, so that the landscaper's call meets a manager who is already
    // there.
    s.strip->UpdateWorkerManager(WM::arch, false, HandyManType::none);
    s.strip->UpdateWorkerManager(WM::landscaper, false, HandyManType::none);
    // The landscaper adds the project manager and the general contractor, then reaches the
    // architect already shown and stops. The landscape architect comes after that point and is
    // left out, although hired.
    EXPECT_EQ(s.shown(), "arch landscaper projectmanager generalcontractor");
}

TEST(WorkStrip, IdleManagersLeaveByWhatIsStillWorking) {
    struct Case {
        std::vector<WM> crews;
        const char* left;
    };
    // The project manager and general contractor stay in all four cases. Kitchen work also keeps
    // the architect, and landscaping keeps both the architect and the landscape architect.
    const std::vector<Case> cases{
        {{WM::landscaper}, "landscaper projectmanager generalcontractor arch landscapearch"},
        {{WM::kitchenspecialist}, "kitchenspecialist projectmanager generalcontractor arch"},
        {{WM::roofers}, "roofers projectmanager generalcontractor"},
        {{WM::handyman}, "handyman/kitchen projectmanager generalcontractor"},
    };
    for (const Case& c : cases) {
        StripScene s("strip-idle");
        HouseBaseValueHolder* h = s.addHouse("hg3c1_100001");
        s.g.runFor(1.5);
        // 600 seconds far outlasts the 1.5 second run, so no crew finishes and what leaves the
        // strip is idle managers.
        h->BeginSpecsTimer(SpecsTimerType::kitchen, 600, 10);
        h->BeginSpecsTimer(SpecsTimerType::roof, 600, 10);
        h->BeginSpecsTimer(SpecsTimerType::curb, 600, 10);
        // The kitchen job is passed for whichever crew is up, but it shows for the handyman alone:
        // the specialist's entry has no job suffix.
        for (WM k : c.crews) s.strip->UpdateWorkerManager(k, false, HandyManType::handymanKitchen);
        // Nobody is hired in this test, so the crew's call brings no managers and they are put up
        // one by one.
        for (WM m : {WM::projectmanager, WM::generalcontractor, WM::arch, WM::landscapearch})
            s.strip->UpdateWorkerManager(m, false, HandyManType::none);
        s.g.runFor(1.5);
        EXPECT_EQ(s.shown(), c.left);
    }
}

TEST(WorkStrip, ASwitchRebuildsTheStripFromTheHiresAndTimers) {
    struct Case {
        const char* name;
        std::vector<WM> hires;
        std::vector<std::pair<SpecsTimerType, int>> work;
        const char* shown;
    };
    using S = SpecsTimerType;
    // In the first case the kitchen and bathroom go to their specialists, which leaves flooring to
    // the handyman; the managers follow the first crew placed. Work without a hired crew becomes
    // the personal icon, as with curb in the fourth case. With roof and paint both uncovered there
    // is still one personal icon, for paint. In the last case the crew without work gets no icon,
    // while the hired manager does.
    const std::vector<Case> cases{
        {"handyman beside two specialists",
         {WM::handyman, WM::kitchenspecialist, WM::bathroomspecialist, WM::projectmanager, WM::generalcontractor},
         {{S::flooring, 90}, {S::bathroom, 90}, {S::kitchen, 90}},
         "kitchenspecialist projectmanager generalcontractor bathroomspecialist handyman/flooring"},
        {"handyman alone", {WM::handyman}, {{S::flooring, 90}}, ""},
        {"no crew", {}, {{S::roof, 50}, {S::paint, 20}}, "paintingcrew*"},
        {"crew and personal", {WM::paintingcrew}, {{S::paint, 20}, {S::curb, 30}}, "paintingcrew landscaper*"},
        {"idle crew, manager", {WM::landscaper, WM::landscapearch}, {}, "landscapearch"},
    };
    for (const Case& c : cases) {
        StripScene s("strip-switch");
        HouseBaseValueHolder* h = s.addHouse("hg3c1_100001");
        s.g.runFor(1.5);
        s.hire(c.hires);
        for (auto [spec, seconds] : c.work) h->BeginSpecsTimer(spec, seconds, 10);
        // Hires and timers are both in place before this call, since the rebuild reads them
        // together. No icon was put up by hand, so the result comes from the rebuild alone.
        s.strip->HouseSwitchUpdate(s.panel->currentActiveWorkerManagerDic);
        EXPECT_EQ(s.shown(), c.shown) << c.name;
    }
}

TEST(WorkStrip, MovingToAnotherHouseShowsOnlyThatHousesWork) {
    StripScene s("strip-move");
    HouseBaseValueHolder* first = s.addHouse("hg3c1_100001");
    s.addHouse("hg3c2_100002");
    s.g.runFor(1.5);
    // The house added last is the one on screen, so the hire and the roof job below belong to it.
    ASSERT_EQ(s.currentID(), "hg3c2_100002");
    s.hire({WM::roofers});
    s.house()->BeginSpecsTimer(SpecsTimerType::roof, 600, 10);
    s.strip->UpdateWorkerManager(WM::roofers, false, HandyManType::none);
    (*first->activeWorkerManagerDic)[WM::paintingcrew] = true;
    // Hire and timer are set straight on the first house while it is off screen, with no call to
    // the strip. Its icon can therefore appear only through the rebuild after the move.
    first->BeginSpecsTimer(SpecsTimerType::paint, 600, 10);

    s.gc->PreviousButton();
    // The roof job still has almost 600 seconds left, so StopTimer is set here because the icon is
    // being sent away, not because its work ended.
    for (WrokerManagerHUD* i : s.strip->icons()) EXPECT_TRUE(i->StopTimer);
    s.g.runFor(0.9);
    EXPECT_EQ(s.shown(), "");  // gone, and not rebuilt before the panel's delayed steps
    // 0.9 and 0.6 make up the 1.5 seconds that the other tests allow for a house to come on
    // screen.
    s.g.runFor(0.6);
    ASSERT_EQ(s.currentID(), "hg3c1_100001");
    EXPECT_EQ(s.shown(), "paintingcrew");

    s.gc->NextButton();
    s.g.runFor(1.5);
    EXPECT_EQ(s.shown(), "roofers");
}

TEST(WorkStrip, ThePersonalIconShowsThePlayersPhotoWhenOneIsLoaded) {
    StripScene s("strip-photo", true);
    s.strip->UpdateWorkerManager(WM::paintingcrew, true, HandyManType::none);
    // The loaded photo takes the place of the "hud_personal" picture that the first test expects.
    EXPECT_EQ(s.strip->icons()[0]->WorkerManagerSprite->sprite.name, "FBME");
    // The renderer draws a name from the pictures that arrived while the game runs.
    const plat::StoredPicture* drawn = plat::PictureStore::of(s.w).find("FBME");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->png, s.g.gateway->profilePicture.bytes);
    EXPECT_EQ(drawn->width, 50);
    EXPECT_EQ(drawn->height, 40);
}

TEST(WorkIcon, CountsDownGreysWhileItsWorkIsHeldAndLeavesWhenDone) {
    StripScene s("icon-life");
    HouseBaseValueHolder* h = s.addHouse("hg3c1_100001");
    s.g.runFor(1.5);
    // 65 seconds is 1 minute and 5, with the seconds padded to two digits. The label still reads
    // "1:05" after a tenth of a second, so the started second counts in full.
    h->BeginSpecsTimer(SpecsTimerType::paint, 65, 10);
    h->BeginSpecsTimer(SpecsTimerType::roof, 30, 10);
    s.hire({WM::roofers});
    s.strip->UpdateWorkerManager(WM::paintingcrew, true, HandyManType::none);
    s.strip->UpdateWorkerManager(WM::roofers, false, HandyManType::none);
    // The icons stand in the order of the two calls above. These pointers hold until the icons
    // leave, so they are not read after the last run.
    WrokerManagerHUD* personal = s.strip->icons()[0];
    WrokerManagerHUD* roofers = s.strip->icons()[1];
    s.g.runFor(0.1);
    EXPECT_EQ(personal->timerText->text, "1:05");

    s.gc->isRaining = true;
    s.g.runFor(0.1);
    // Without a grey picture only the first suspended element shows.
    EXPECT_TRUE(personal->suspendedElement[0]->activeSelf());
    EXPECT_FALSE(personal->suspendedElement[1]->activeSelf());
    EXPECT_TRUE(roofers->suspendedElement[1]->activeSelf());
    EXPECT_FALSE(roofers->timerBackground->activeSelf());
    s.gc->isRaining = false;
    s.g.runFor(0.1);
    EXPECT_FALSE(roofers->suspendedElement[0]->activeSelf());
    EXPECT_TRUE(roofers->timerBackground->activeSelf());

    // Short of the delay roll at 40 s.
    h->paintTimer = 2;
    h->roofTimer = 2;
    // Half a second past the end of both jobs: long enough for the done look, too short for the
    // icon to have left.
    s.g.runFor(2.5);
    EXPECT_EQ(personal->timerText->text, "0:00");
    EXPECT_TRUE(personal->doneElements[0]->activeSelf());
    EXPECT_FALSE(personal->activeElements[0]->activeSelf());
    s.g.runFor(1.5);
    // The flag is cleared when the personal job ends; while it stood, a second personal task would
    // be turned away.
    EXPECT_FALSE(s.panel->isPersonalTaskActive);
    EXPECT_EQ(s.shown(), "");
}

}  // namespace
}  // namespace renovation_test
