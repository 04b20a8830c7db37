/*
 * Tests what happens between the player's state and the pictures to fetch: which house keys are
 * predicted, how pictures are looked up by those keys, how the value gauge moves, and which tuning
 * values are accepted. Each test builds its own LoadingWorld, sets public fields on its components
 * directly and then calls one method or runs frames. Random draws are scripted where an exact key
 * or id is expected. A key reads as "h", a condition letter, the level, "c" and the colour, so
 * "hr12c3" is condition r, level 12, colour 3.
 */
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/market/house_specs_applier.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "loading_world.hpp"

using namespace loadtest;
using game::PredictionValues;

namespace {

// Builds the expected keys with PictureKey itself, so the table tests the choice and order of
// levels and colours. The spelling of a key is pinned by the literals elsewhere, such as "hr1c1".
std::vector<std::string> keys(const std::string& cond, std::vector<std::pair<int, int>> levelColors) {
    std::vector<std::string> out;
    for (auto [l, c] : levelColors) out.push_back(PredictionValues::PictureKey(cond, l, c));
    return out;
}

// Every draw scripted as 1: colour 1 for the levels at or below the player's, condition
// index 1 ("r") everywhere, so the keys show which levels and colours were chosen.
TEST(Prediction, PicksTheLevelsAroundThePlayerUpToTheLookAhead) {
    struct Case {
        int level, housesToPredict;
        std::vector<std::string> owned;
        std::vector<std::string> expected;
    };
    // Level 3 with six houses gives levels 1, 2 and 3 in one colour each, then level 4 in colours
    // 1 to 3 to reach six. When "hr2c1" is already owned its place is refilled, so level 4 goes on
    // to colour 4. At level 19 with twelve houses, the ten levels 10 to 19 leave two places, both
    // taken by level 20.
    const Case cases[] = {
        {0, 4, {}, keys("r", {{1, 1}, {1, 2}, {1, 3}, {1, 4}})},
        {0, 6, {}, keys("r", {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}})},
        {3, 6, {}, keys("r", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}})},
        // Keys already fetched first are not predicted again.
        {3, 6, {"hr2c1"}, keys("r", {{1, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}, {4, 4}})},
        // Ten levels at most below, and none above once the look-ahead is full.
        {12, 6, {}, keys("r", {{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}})},
        // Nothing above the top level.
        {19, 12, {}, keys("r", {{10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1},
                                 {19, 1}, {20, 1}, {20, 2}})},
        {20, 12, {}, keys("r", {{11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1},
                                 {20, 1}})},
    };
    for (const Case& c : cases) {
        LoadingWorld w(freshDir("predict"));
        w.wallet()->level = c.level;
        w.tuning()->numberOfHousesToPredict = c.housesToPredict;
        w.bundles()->PriorityPlayfabAssetPaths = c.owned;
        // The script holds 64 draws while the longest expected list has twelve keys. The buffer is
        // compared whole, so the order of the keys counts as well as their choice.
        w.random.script(std::vector<double>(64, 1));
        w.prediction()->Predict();
        EXPECT_EQ(w.prediction()->predictedValuesBuffer, c.expected) << "level " << c.level;
        // Matters most at levels 19 and 20, where the look-ahead asks for more houses than the
        // levels above can supply.
        EXPECT_FALSE(eng::Log::mentions("out of range", eng::LogLevel::Error));
    }
}

// One predicted key is followed by the rented house's key, cut at the underscore: "hg9c3_111111"
// becomes "hg9c3". The vacant house is both free and in the list fetched first, and its key stays
// out.
TEST(Prediction, RentedHousesJoinTheBufferUnlessAlreadyFirst) {
    LoadingWorld w(freshDir("rentals"));
    auto* rentals = w.world.createObject("PlayerRentHouseLogic")->AddComponent<game::PlayerRentHouseLogic>();
    game::RentHouse rented, vacant;
    rented.houseId = "hg9c3_111111";
    rented.status = game::RentHouseStatus::IS_RENTED;
    vacant.houseId = "hr4c2_222222";
    vacant.status = game::RentHouseStatus::FREE;
    rentals->RentHouses = {rented, vacant};
    w.bundles()->PriorityPlayfabAssetPaths = {"hr4c2"};
    w.tuning()->numberOfHousesToPredict = 1;
    w.random.script(std::vector<double>(8, 1));
    w.prediction()->Predict();
    EXPECT_EQ(w.prediction()->predictedValuesBuffer, (std::vector<std::string>{"hr1c1", "hg9c3"}));
}

TEST(Prediction, ReadsAndConsumesTheBufferFromTheFront) {
    LoadingWorld w(freshDir("buffer"));
    PredictionValues& p = *w.prediction();
    using VT = PredictionValues::ValueType;
    // An empty buffer yields an empty string instead of failing.
    EXPECT_EQ(p.GetPredictedValues(VT::level), "");
    p.predictedValuesBuffer = {"hr12c3", "hg1c4"};
    // Reading does not consume: three reads in a row all take their part from "hr12c3". The level
    // is taken with all its digits.
    EXPECT_EQ(p.GetPredictedValues(VT::level), "12");
    EXPECT_EQ(p.GetPredictedValues(VT::color), "3");
    EXPECT_EQ(p.GetPredictedValues(VT::condition), "r");
    // A value outside the enumeration is answered with an empty string, even though the buffer has
    // entries.
    EXPECT_EQ(p.GetPredictedValues(static_cast<VT>(7)), "");
    EXPECT_TRUE(eng::Log::contains("hr12c3"));  // each extraction logs what it read
    // Removes the front entry in spite of its name, so the next reads come from "hg1c4".
    p.FlushLastElement();
    EXPECT_EQ(p.GetPredictedValues(VT::level), "1");
    EXPECT_EQ(p.GetPredictedValues(VT::condition), "g");
    p.FlushLastElement();
    // The third flush meets an empty buffer, since only two keys were put in, and must leave it
    // empty.
    p.FlushLastElement();
    EXPECT_TRUE(p.predictedValuesBuffer.empty());
}

TEST(PictureIndex, LooksUpByKeyAndMintsHouseIds) {
    LoadingWorld w(freshDir("index"));
    game::HousesHolderManager& h = *w.houses();
    // The space and the line break around the key are trimmed before it is stored, which is why
    // the lookup of "hg3c2" below finds this picture.
    h.AddHouse(eng::Picture("hg3c2"), " hg3c2\n", false);
    h.AddHouse(eng::Picture("other"), "hg3c2", false);  // the first picture of a key stays
    h.AddHouse(eng::Picture("hg12c3"), "hg12c3", false);
    h.AddHouse(eng::Picture("hr7c2"), "hr7c2", false);
    EXPECT_EQ(h.houseIndexer.at("hg3c2").name, "hg3c2");

    // The scripted draw becomes the suffix of the id, giving "hg3c2_104233". GetHouse mints the
    // id, and GetHouseID then returns the same one.
    w.random.script({104233});
    EXPECT_EQ(h.GetHouse(game::HouseCondition::Good, 3, 2).name, "hg3c2");
    EXPECT_EQ(h.currentHouseID, "hg3c2_104233");
    EXPECT_EQ(h.GetHouseID(), "hg3c2_104233");
    EXPECT_FALSE(h.GetHouse(game::HouseCondition::Ruined, 3, 2));  // not downloaded
    // A lookup that finds no picture still mints an id. Only the prefix and the length are checked
    // here: six characters of "hr3c2_" and six digits make 12.
    EXPECT_EQ(h.currentHouseID.substr(0, 6), "hr3c2_");
    EXPECT_EQ(h.currentHouseID.size(), 12u);

    // A full house id works as a lookup key, because the part from the underscore on is ignored.
    EXPECT_EQ(h.GetHouse("hr7c2_104233").name, "hr7c2");
    EXPECT_FALSE(h.GetHouse("hg9c9_104233"));
    // The ruined id is turned into the good look of the same level and colour, so "hr12c3_500000"
    // finds "hg12c3".
    EXPECT_EQ(h.GetGoodHouseCondition("hr12c3_500000").name, "hg12c3");
    EXPECT_TRUE(eng::Log::contains("GetGoodHouseCondition:hg12c3"));
}

// Builds a small gauge by hand under the scene's canvas. The bar is 500 wide and the marker starts
// at x -250, so a fill of f puts the marker at -250 + 500 * f. The component's references are set
// before the first frame runs.
struct Gauge : ::testing::Test {
    LoadingWorld w{freshDir("gauge")};
    eng::Object* bar = nullptr;
    eng::Object* marker = nullptr;
    game::HouseSpecsApplier* gauge = nullptr;
    void SetUp() override {
        eng::Object* canvas = w.world.find("/Start/Canvas");
        eng::Object* root = w.world.createObject("Gauge", canvas);
        bar = w.world.createObject("Filler", root);
        bar->rect.size = {500, 40};
        auto* image = bar->AddComponent<eng::Image>();
        image->type = eng::ImageType::Filled;
        image->fillAmount = 0;
        marker = w.world.createObject("Marker", root);
        marker->localPosition = {-250, 0, 0};
        auto* letter = w.world.createObject("Status", root)->AddComponent<eng::Text>();
        letter->text = "D";
        gauge = root->AddComponent<game::HouseSpecsApplier>();
        gauge->filler = eng::Ref<eng::Image>(image);
        gauge->status = eng::Ref<eng::Text>(letter);
        gauge->gauge = eng::Ref<eng::Object>(marker);
        w.frames(1);
    }
    std::string letter() const { return gauge->status->text; }
};

TEST_F(Gauge, GradeLettersByValue) {
    const std::pair<float, const char*> cases[] = {{12, "D"}, {25, "D"}, {25.5f, "S"}, {50, "S"},
                                                   {50.5f, "I"}, {75, "I"}, {76, "H"}, {98, "H"}};
    for (auto [value, expected] : cases) {
        gauge->ApplyCurrentValues(value);
        EXPECT_EQ(letter(), expected) << value;
        EXPECT_FLOAT_EQ(gauge->fillerConvertedValue, value * 0.01f);
    }
    // Relies on the loop having ended at 98, which left H showing. A value of 0 treated like the
    // other low values would turn the letter to D.
    gauge->ApplyCurrentValues(0);
    EXPECT_EQ(letter(), "H");  // 0 and below keep the letter
    gauge->ApplyCurrentValues(-4);
    EXPECT_EQ(letter(), "H");
}

TEST_F(Gauge, FillsOverFillingSpeedWithTheMarkerAtTheEndAndResetsWhenHidden) {
    // The speed is the time in seconds that a full bar takes, so a larger number fills more
    // slowly. A frame of 1/30 s adds 1/60 to the fill.
    gauge->fillingSpeed = 2;
    gauge->ApplyCurrentValues(64);
    EXPECT_TRUE(gauge->beginFilling);
    ASSERT_TRUE(w.runUntil([&] { return !gauge->beginFilling; }, 3));
    const float fill = gauge->filler->fillAmount;
    EXPECT_GE(fill, 0.64f);
    EXPECT_LT(fill, 0.64f + 1.0f / 30 / 2 + 1e-5f);  // at most one frame's step past the target
    // The marker follows the actual fill, including any overshoot. At a fill of exactly 0.64 it
    // would stand at x 70.
    EXPECT_NEAR(marker->localPosition.x, -250 + 500 * fill, 0.01f);
    // About 1.28 s: 0.64 of a bar that fills in 2 s.
    EXPECT_NEAR(w.world.clock().time, 1.0 / 30 * 2 + 1.28, 0.1);

    // No frame runs between hiding the gauge and the checks, so the reset has to happen within
    // SetActive itself.
    gauge->object().SetActive(false);
    EXPECT_FALSE(gauge->beginFilling);
    EXPECT_FLOAT_EQ(gauge->filler->fillAmount, 0);
    EXPECT_EQ(letter(), "D");
    EXPECT_FLOAT_EQ(marker->localPosition.x, -250);
}

TEST(Tuning, TheSceneValuesMeetWhatTheCodeExpects) {
    LoadingWorld w(freshDir("tuning"));
    EXPECT_TRUE(w.tuning()->ConstraintProblems().empty());
    EXPECT_FALSE(eng::Log::mentions("InGameValuesHolder:", eng::LogLevel::Error));

    // Four fields are given unacceptable values and four problems come back, so the check carries
    // on after the first one it finds.
    game::InGameValuesHolder bad;
    bad.maxHouseLevel = 25;
    bad.numberOfHousesToPredict = 0;
    bad.houseSpecsStandardMax = 20;
    bad.addedValueOnRepair = 1.5f;
    EXPECT_EQ(bad.ConstraintProblems().size(), 4u);
}

TEST(Tuning, DeveloperSwitchesClearSettingsOrCredentials) {
    // Runs once with each switch on and the other off. Clearing the settings removes every
    // preference set here but leaves the secrets, while clearing the credentials removes Email and
    // two secrets but leaves "music". DeviceId survives both.
    for (bool settings : {true, false}) {
        LoadingWorld w(freshDir("switches"));
        eng::Prefs::SetInt("music", 1);
        eng::Prefs::SetString("Email", "ann@example.com");
        w.secrets->set("Password", "s3cret-pass");
        w.secrets->set("LTFBToken2", "token");
        w.secrets->set("DeviceId", "device");
        eng::Object* o = w.world.createObject("Developer");
        // The object is inactive while the component is added, so both switches are set before the
        // holder wakes and acts on them.
        o->SetActive(false);
        auto* t = o->AddComponent<game::InGameValuesHolder>();
        t->deletePlayerPrefs = settings;
        t->deleteLoginCredentals = !settings;
        // A second holder would remove itself; this one stands alone as the game's would.
        w.world.Destroy(&w.tuning()->object());
        // Lets the removal of the scene's holder take effect before the new one is activated.
        w.frames(1);
        o->SetActive(true);
        w.frames(1);
        EXPECT_EQ(eng::Prefs::HasKey("music"), !settings);
        EXPECT_FALSE(eng::Prefs::HasKey("Email"));
        EXPECT_EQ(w.secrets->has("Password"), settings);
        EXPECT_EQ(w.secrets->has("LTFBToken2"), settings);
        EXPECT_TRUE(w.secrets->has("DeviceId"));
    }
}

}  // namespace
