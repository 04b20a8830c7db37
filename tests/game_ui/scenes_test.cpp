/*
 * Loads the Start and Gameplay scenes into a UiWorld and checks them as a player meets them.
 * Objects are looked up by path, and tap gives back the path of what took the click, so comparing
 * it with the path aimed at also proves that the button was visible and uncovered; an empty string
 * means that nothing took it. Results are read from active flags, stored settings and the audio
 * device's voices. The fixture loads Gameplay with the tutorial flags already set, and the listing
 * is open at that point, which several tests have to close before they can reach the bottom panel.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/scene_loader.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/sales/house_objective_logic.hpp"
#include "game/sales/transaction_logic.hpp"
#include "game/ui/bottom_panel.hpp"
#include "game/ui/object_switch.hpp"
#include "game/ui/settings_popup.hpp"
#include "game/ui/sounds_controller.hpp"
#include "ui_world.hpp"

using namespace eng;
using namespace game;

namespace {

TEST(Scenes, FirstSceneHoldsSignInLoadingAndKeepsItsManagers) {
    uitest::UiWorld u;
    ASSERT_NO_THROW(u.world.loadSceneNow("Start"));
    u.frames(2);
    EXPECT_TRUE(u.world.find("/Start/Canvas/LoginCanvas")->activeInHierarchy());
    Object* loading = u.world.find("/Start/Canvas/LoadingCanvas");
    // The assertion ends the test on a null pointer, since the next line dereferences it.
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->activeSelf());
    auto* bar = u.get<Image>("/Start/Canvas/LoadingCanvas/LoadingBar/LoadingFiller");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->type, ImageType::Filled);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0);
    EXPECT_NE(u.get<Text>("/Start/Canvas/LoadingCanvas/LoadingBar/LoadingPercentage"), nullptr);

    // These objects have to outlive the scene that brought them: after the change to Gameplay they
    // are still found at the top level, while the /Start root is gone.
    const char* managers[] = {"PlayerDataWarehouse", "PlayfabManager",       "PlayerFetchData",
                              "HousesHolderManager", "PredictionValues",     "InGameValuesHolder",
                              "PlayerRentHouseLogic", "LocalNotificationManager", "BundlesManager"};
    u.world.LoadScene("Gameplay");
    u.frames(1);
    EXPECT_EQ(u.world.find("/Start"), nullptr);
    for (const char* m : managers) EXPECT_NE(u.world.find(std::string("/") + m), nullptr) << m;

    // Coming back to the first scene keeps one of each.
    u.world.LoadScene("Start");
    u.frames(2);
    for (const char* m : managers) {
        int copies = 0;
        // The comparison adds 1 for each root of that name. Loading Start a second time brings the
        // managers along again, so a duplicate that did not remove itself would make the count 2.
        for (Object* r : u.world.roots()) copies += r->name == m;
        EXPECT_EQ(copies, 1) << m;
    }
    EXPECT_FALSE(Log::mentions("Exception", LogLevel::Error));
}

// Fixture that starts each test from a freshly loaded Gameplay scene, two frames in.
struct GameplayScene : ::testing::Test {
    uitest::UiWorld u;
    void SetUp() override {
        // A device past the tutorial, whose boxes are not what these tests look at.
        for (const char* step : {"tut_storelisting", "tut_openhouse", "tut_oh", "tut_workshop",
                                 "tut_renovationManagers", "tut_managers", "tut_HUD", "tut_rain"})
            u.prefs.setInt(step, 1);
        // The flags above are written before the load, so the scene's scripts find them from their
        // first frame on.
        u.world.loadSceneNow("Gameplay");
        u.frames(2);
    }
    // Gives the newest voice of a clip that has not been stopped, or null when there is none: the
    // loop runs through all voices and keeps overwriting its pick. A muted voice still counts,
    // which lets the tests tell muted from stopped. Callers look it up again after each step
    // instead of holding on to the pointer.
    const NullAudioDevice::Voice* voiceOf(const std::string& clip) {
        const NullAudioDevice::Voice* last = nullptr;
        for (auto& v : u.audio->voices())
            if (v.clip == clip && !v.stopped) last = &v;
        return last;
    }
};

TEST_F(GameplayScene, HoldsTheScreensFramesTopBarAndSoundService) {
    for (const char* p : {"/Gameplay/Canvas/TopBar/CashPanel/CashText", "/Gameplay/Canvas/TopBar/GemPanel/GemText",
                          "/Gameplay/Canvas/TopBar/CashPanel/CashIcon", "/Gameplay/Canvas/TopBar/GemPanel/GemIcon",
                          "/Gameplay/Canvas/HouseScreen", "/Gameplay/Canvas/Listing", "/Gameplay/Canvas/Details",
                          "/Gameplay/Canvas/Purpose", "/Gameplay/Canvas/BottomPanel", "/Gameplay/Canvas/SettingsPopup",
                          "/Gameplay/HouseCanvas/HouseImage", "/Gameplay/Camera", "/Gameplay/GameController"})
        EXPECT_NE(u.world.find(p), nullptr) << p;
    EXPECT_NE(u.get<Text>("/Gameplay/Canvas/TopBar/CashPanel/CashText"), nullptr);
    EXPECT_EQ(u.get<Image>("/Gameplay/Canvas/TopBar/GemPanel/GemIcon")->sprite.name, "icon_gem");
    // The static accessor and the scene path must lead to the same component.
    EXPECT_EQ(BottomPanel::Current(), u.get<BottomPanel>("/Gameplay/Canvas/BottomPanel"));

    SoundsController* s = SoundsController::Instance();
    ASSERT_NE(s, nullptr);
    // Each source is a reference set by the scene file, so a null here means that a link was not
    // resolved.
    for (auto* src : {s->audioSource.get(), s->musicAudioSource.get(), s->constructionAudioSource.get(),
                      s->rainAudioSource.get(), s->ambienceAudioSource.get()})
        EXPECT_NE(src, nullptr);
    EXPECT_NE(voiceOf("music"), nullptr);  // the music starts with the scene
    EXPECT_FALSE(Log::mentions("Exception", LogLevel::Error));
}

TEST_F(GameplayScene, SettingsSwitchesWorkThroughClicks) {
    const std::string popup = "/Gameplay/Canvas/SettingsPopup";
    const std::string music = popup + "/Settings/Music/MusicToggle";
    const std::string sounds = popup + "/Settings/Sounds/SoundsToggle";
    EXPECT_EQ(u.tap(music), "");  // hidden: nothing to click
    // With no house in progress the listing opens at start; the top bar stays over it.
    ASSERT_TRUE(u.world.find("/Gameplay/Canvas/Listing")->activeSelf());
    EXPECT_EQ(u.tap("/Gameplay/Canvas/TopBar/SettingsButton"), "/Gameplay/Canvas/TopBar/SettingsButton");
    ASSERT_TRUE(u.world.find(popup)->activeSelf());
    EXPECT_TRUE(u.get<Toggle>(music)->isOn);

    // The switch was on, so this tap turns it off: 0 is stored and the voice already playing is
    // muted rather than stopped. The default of -1 in getInt tells a stored 0 from a setting that
    // was never written.
    EXPECT_EQ(u.tap(music), music);
    EXPECT_EQ(u.prefs.getInt("music", -1), 0);
    EXPECT_TRUE(voiceOf("music")->muted);
    // Music has its own switch, so the effects source must stay audible here.
    EXPECT_FALSE(SoundsController::Instance()->audioSource->mute);

    EXPECT_EQ(u.tap(sounds), sounds);
    EXPECT_EQ(u.prefs.getInt("sounds", -1), 0);
    SoundsController* s = SoundsController::Instance();
    // The sounds switch covers the effects and the three ambient loops. The music source is left
    // out because the other switch governs it.
    for (auto* src : {s->audioSource.get(), s->constructionAudioSource.get(), s->rainAudioSource.get(),
                      s->ambienceAudioSource.get()})
        EXPECT_TRUE(src->mute) << src->object().name;

    // Closed and opened again, the switches show what was stored.
    u.tap(popup + "/Settings/DoneButton");
    // The popup is still active while it closes; half a second carries it past that.
    u.advance(0.5);
    EXPECT_FALSE(u.world.find(popup)->activeSelf());
    u.tap("/Gameplay/Canvas/TopBar/SettingsButton");
    EXPECT_FALSE(u.get<Toggle>(music)->isOn);
    EXPECT_FALSE(u.get<Toggle>(sounds)->isOn);
    EXPECT_EQ(u.prefs.getInt("music", -1), 0);  // showing them wrote nothing back

    // The third tap on this switch turns it on again, and the voice found is the one that was
    // muted, now audible.
    u.tap(music);
    EXPECT_EQ(u.prefs.getInt("music", -1), 1);
    EXPECT_FALSE(voiceOf("music")->muted);
}

TEST_F(GameplayScene, ScreensOpenFromTheBottomPanelAndCloseWithBack) {
    const std::string listing = "/Gameplay/Canvas/Listing";
    // No house in progress: the listing is already open and covers the panel.
    ASSERT_TRUE(u.world.find(listing)->activeSelf());
    // The button exists and is active, but the listing lies over it, so the tap reaches nothing
    // with a click handler.
    EXPECT_EQ(u.tap("/Gameplay/Canvas/BottomPanel/ListingButton"), "");
    EXPECT_EQ(u.tap(listing + "/Header/BackButton"), listing + "/Header/BackButton");
    EXPECT_FALSE(u.world.find(listing)->activeSelf());

    // With the listing closed the same tap lands, which shows that it was only covered before.
    EXPECT_EQ(u.tap("/Gameplay/Canvas/BottomPanel/ListingButton"), "/Gameplay/Canvas/BottomPanel/ListingButton");
    EXPECT_TRUE(u.world.find(listing)->activeSelf());
    EXPECT_EQ(u.tap(listing + "/Header/BackButton"), listing + "/Header/BackButton");
    EXPECT_FALSE(u.world.find(listing)->activeSelf());

    const std::string rentals = "/Gameplay/Canvas/IncomeProperty";
    EXPECT_EQ(u.tap("/Gameplay/Canvas/BottomPanel/IncomeButton"), "/Gameplay/Canvas/BottomPanel/IncomeButton");
    EXPECT_TRUE(u.world.find(rentals)->activeSelf());
    EXPECT_EQ(u.tap(rentals + "/Header/BackButton"), rentals + "/Header/BackButton");
    EXPECT_FALSE(u.world.find(rentals)->activeSelf());
}

TEST_F(GameplayScene, BackClosesThePopupOrScreenOnTop) {
    // Queues the back input and lets time run, because the input is handled in a later frame and a
    // popup needs its closing time before its active flag drops.
    auto back = [&] {
        u.world.input().queueBack();
        u.advance(0.5);  // past the popup's closing clip
    };
    const std::string listing = "/Gameplay/Canvas/Listing", settings = "/Gameplay/Canvas/SettingsPopup";
    ASSERT_TRUE(u.world.find(listing)->activeSelf());
    // Shown directly rather than through the button, so that this test depends on the layering
    // alone: settings over the listing over the game screen.
    u.get<ObjectSwitch>(settings)->Show();
    u.advance(0.5);
    back();
    EXPECT_FALSE(u.world.find(settings)->activeSelf());
    EXPECT_TRUE(u.world.find(listing)->activeSelf()) << "one layer at a time";
    back();
    EXPECT_FALSE(u.world.find(listing)->activeSelf());
    // Nothing is left on top for the third back to close, and the game screen below must not react
    // to it.
    back();
    EXPECT_TRUE(u.world.find("/Gameplay/Canvas/HouseScreen")->activeInHierarchy()) << "the game screen stays";

    // The purpose screen of a purchase has to be answered: back leaves it, and what is under it.
    const std::string purpose = "/Gameplay/Canvas/Purpose";
    u.get<ObjectSwitch>("/Gameplay/Canvas/Details")->Show();
    // RequireChoice makes the purpose screen one that must be answered. The callback is empty
    // because the test never gives an answer.
    u.get<HouseObjectiveLogic>(purpose + "/HousePurpose")->RequireChoice([](HouseObjectiveResult) {});
    u.get<ObjectSwitch>(purpose)->Show();
    u.advance(0.5);
    // The blocked back is swallowed whole: it must not fall through to Details underneath either.
    back();
    EXPECT_TRUE(u.world.find(purpose)->activeSelf());
    EXPECT_TRUE(u.world.find("/Gameplay/Canvas/Details")->activeSelf());
}

TEST_F(GameplayScene, TheTopBarShowsWhatABalanceJustChangedBy) {
    auto* wallet = u.world.createObject("PlayerDataWarehouse")->AddComponent<PlayerDataWarehouse>();
    // The opening balances are set directly and one frame passes, so the top bar takes them as its
    // starting point and shows no change for them.
    wallet->cash = 250000;
    wallet->gems = 50;
    u.frames(1);
    const std::string bar = "/Gameplay/Canvas/TopBar";
    Object* cash = u.world.find(bar + "/CashPanel/CashChange");
    Object* gems = u.world.find(bar + "/GemPanel/GemChange");
    ASSERT_TRUE(cash && gems);
    EXPECT_FALSE(cash->activeSelf()) << "nothing has changed yet";

    // Bought over the listing: the spending is seen there.
    u.world.find("/Gameplay/Canvas/Listing")->SetActive(true);
    // The call takes the new balance, not the difference. Cash goes from 250000 to 200520, shown
    // as -49,480, and gems go from 50 to 55, shown as +5.
    wallet->ChangeVirtualCurrency(CurrencyType::cash, 200520);
    wallet->ChangeVirtualCurrency(CurrencyType::gems, 55);
    u.frames(1);
    auto* spent = u.get<Text>(bar + "/CashPanel/CashChange/Amount");
    EXPECT_TRUE(cash->activeInHierarchy());
    EXPECT_EQ(spent->text, "-49,480");
    EXPECT_EQ(u.get<Text>(bar + "/GemPanel/GemChange/Amount")->text, "+5");
    EXPECT_GT(spent->color.r, spent->color.g) << "spending reads red";
    // The change labels hide themselves; two seconds are enough for both.
    u.advance(2);
    EXPECT_FALSE(cash->activeSelf());
    EXPECT_FALSE(gems->activeSelf());
}

TEST_F(GameplayScene, ThePortfolioButtonOpensThePortfolioOnceItHoldsASale) {
    // The listing is open after the load and would take the taps meant for the bottom panel.
    u.world.find("/Gameplay/Canvas/Listing")->SetActive(false);
    Object* portfolio = u.world.find("/Gameplay/Canvas/Portfolio");
    ASSERT_NE(portfolio, nullptr);
    EXPECT_FALSE(portfolio->activeSelf());
    const std::string button = "/Gameplay/Canvas/BottomPanel/PortfolioButton";
    // The button accepts the click even without a sale, but the guard behind it shows the
    // explaining popup instead of the portfolio.
    EXPECT_EQ(u.tap(button), button);
    u.advance(1);
    EXPECT_FALSE(portfolio->activeSelf());
    const std::string noSale = "/Gameplay/Canvas/PressValidation/NoSaleYetPopup";
    EXPECT_TRUE(u.world.find(noSale)->activeSelf());
    EXPECT_EQ(u.tap(noSale + "/Window/OkButton"), noSale + "/Window/OkButton");
    u.advance(1);

    // The first sale turns the row template into its row.
    u.get<TransactionLogic>("/Gameplay/Canvas/Portfolio/Sold/Scroll/Entries/Record")->isTemplate = false;
    // Same button, same tap: only the row's isTemplate flag has changed, and that alone decides
    // that the portfolio now opens.
    EXPECT_EQ(u.tap(button), button);
    u.advance(1);
    EXPECT_TRUE(portfolio->activeInHierarchy());
    EXPECT_EQ(u.tap("/Gameplay/Canvas/Portfolio/Header/BackButton"), "/Gameplay/Canvas/Portfolio/Header/BackButton");
    EXPECT_FALSE(portfolio->activeSelf());
}

TEST_F(GameplayScene, TheLeaderboardButtonOpensTheBoardsWithTheirTabs) {
    u.world.find("/Gameplay/Canvas/Listing")->SetActive(false);
    Object* board = u.world.find("/Gameplay/Canvas/Leaderboard");
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->activeSelf());
    EXPECT_EQ(u.tap("/Gameplay/Canvas/BottomPanel/LeaderboardButton"), "/Gameplay/Canvas/BottomPanel/LeaderboardButton");
    u.advance(1);
    EXPECT_TRUE(board->activeInHierarchy());
    Object* world = u.world.find("/Gameplay/Canvas/Leaderboard/Global");
    Object* friends = u.world.find("/Gameplay/Canvas/Leaderboard/Friends");
    ASSERT_TRUE(world && friends);
    // The board opens on the global tab.
    EXPECT_TRUE(world->activeSelf());
    // The tabs exclude each other: choosing one board hides the other.
    u.tap("/Gameplay/Canvas/Leaderboard/Tabs/FriendsTab");
    EXPECT_FALSE(world->activeSelf());
    EXPECT_TRUE(friends->activeSelf());
    u.tap("/Gameplay/Canvas/Leaderboard/Tabs/GlobalTab");
    EXPECT_TRUE(world->activeSelf());
    EXPECT_EQ(u.tap("/Gameplay/Canvas/Leaderboard/Header/BackButton"), "/Gameplay/Canvas/Leaderboard/Header/BackButton");
    EXPECT_FALSE(board->activeSelf());
}

}  // namespace
