/*
 * Drives GenerateHouse and BeginGameScene through a ListingScene and checks the listing entries
 * that come out. Scene-start entries take their keys from the prediction buffer, while a
 * replacement gets its level and colour from the bought key or from the last generated one and is
 * completed once its picture is delivered through AddHouse. Tests with exact numbers script the
 * random source, so the order of the draws is itself part of what they pin down. The address test
 * runs on seeded draws instead and asserts what must hold for each seed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "market_scene.hpp"

namespace market_test {
namespace {

// Inputs and expected results for one scene-start entry. specs needs six values in the order
// given, because generateOne puts them into the draw list as they stand and a missing one would
// shift bedrooms, bathrooms and space.
struct PriceCase {
    const char* key;
    int bedrooms, bathrooms, space;
    std::vector<double> specs;  // paint, flooring, bathroom, kitchen, roof, curb
    float partMultiplier;
    int32_t price;
};

// One scene-start entry of a predicted key, with every draw scripted: address, the house ID's
// digits, the six specs, bedrooms, bathrooms, space.
HouseAttributesLogic* generateOne(ListingScene& s, const PriceCase& c, int idDigits = 104233) {
    // Registered before generating, so the entry is already complete when GenerateHouse returns
    // and callers can read its price at once.
    s.pictureFor(c.key);
    s.prediction->predictedValuesBuffer = {c.key};
    // The leading 1 picks the second address of the scene's pool, "4 Oak Lane". The digits end up
    // after the underscore of the house ID, as in "hg3c2_104233".
    std::vector<double> draws{1, static_cast<double>(idDigits)};
    draws.insert(draws.end(), c.specs.begin(), c.specs.end());
    draws.insert(draws.end(), {static_cast<double>(c.bedrooms), static_cast<double>(c.bathrooms),
                               static_cast<double>(c.space)});
    s.g.random.script(draws);
    s.gc->GenerateHouse(true, "", -1);
    // A number left over means fewer values were drawn than scripted, so the results would not
    // belong to the intended draws.
    EXPECT_EQ(s.g.random.pendingScripted(), 0u);
    // Null when no entry was made; callers assert on the result before using it.
    return s.gc->temp ? s.gc->temp->GetComponent<HouseAttributesLogic>() : nullptr;
}

// Each spec counts in whole steps of four. Going from 10 to 89 lifts a spec from 2 steps to 22,
// and six specs times 20 steps times the multiplier 200 is 24,000, exactly the gap between 42,460
// and 66,460.
TEST(HouseGeneration, PricesFollowTheFormulaInWholeQuarters) {
    const PriceCase cases[] = {
        {"hg3c2", 3, 2, 1250, {50, 41, 77, 10, 64, 30}, 450, 122925},
        {"hr1c1", 2, 1, 1000, {10, 10, 10, 10, 10, 10}, 200, 42460},
        {"hr1c1", 2, 1, 1000, {11, 11, 11, 11, 11, 11}, 200, 42460},  // 11 is two quarters, not 2.75
        {"hg1c1", 2, 1, 1000, {89, 89, 89, 89, 89, 89}, 200, 66460},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.price));
        // A new scene per case, so no price, key or address from the case before can influence the
        // next one.
        ListingScene s("gen-price");
        HouseAttributesLogic* e = generateOne(s, c);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->price, c.price);
        EXPECT_FLOAT_EQ(e->partMultiplier, c.partMultiplier);
        EXPECT_EQ(e->houseID, std::string(c.key) + "_104233");
        EXPECT_EQ(e->houseImage->sprite.name, c.key);
        EXPECT_EQ(s.gc->allhousePrices.back(), c.price);
        EXPECT_TRUE(s.prediction->predictedValuesBuffer.empty());
    }
}

TEST(HouseGeneration, AnEntryShowsWhatWasDrawn) {
    ListingScene s("gen-labels");
    HouseAttributesLogic* e = generateOne(s, {"hg3c2", 3, 2, 1250, {50, 41, 77, 10, 64, 30}, 450, 122925});
    ASSERT_TRUE(e);
    // The template is inactive, so a copy has to be switched on before the player can see it.
    EXPECT_TRUE(e->object().activeSelf());
    EXPECT_EQ(e->housePrice->text, "122,925");
    EXPECT_EQ(e->bedroomsCount->text, "3bd");
    EXPECT_EQ(e->BathroomsCount->text, "2ba");
    EXPECT_EQ(e->houseSpace->text, "1,250 sqft");
    EXPECT_EQ(e->houseAddress->text, "4 Oak Lane");
    EXPECT_TRUE(e->houseStyleOneStory->activeSelf());
    EXPECT_FALSE(e->houseStyleTwoStories->activeSelf());
    EXPECT_FALSE(e->foreclosureBanner->activeSelf());
    EXPECT_FALSE(e->shortsaleBanner->activeSelf());
    EXPECT_EQ(e->space, 1250);
    EXPECT_EQ(e->hvs, houseValueStatus::normal);
    // Same order as the scripted specs; two values swapped during generation would show up here by
    // index.
    const float specs[] = {e->paintValue, e->flooringValue, e->bathroomValue, e->kitchenValue, e->roofValue, e->curbValue};
    const float expected[] = {50, 41, 77, 10, 64, 30};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(specs[i], expected[i]) << i;
}

TEST(HouseGeneration, AfterANormalPurchaseCheaperEntriesArePricedJustAbove) {
    ListingScene s("gen-raise");
    s.gc->isNeedToRaisePrices = true;
    s.gc->lastHousePrice = 100000;
    s.pictureFor("hr1c1");
    s.prediction->predictedValuesBuffer = {"hr1c1", "hg3c2"};
    // The twelfth number is drawn just because the formula price is below the last purchase:
    // 100,000 + 777 gives 100,777.
    s.g.random.script({0, 111111, 10, 10, 10, 10, 10, 10, 2, 1, 1000, 777});
    s.gc->GenerateHouse(true, "", -1);
    EXPECT_EQ(s.gc->temp->GetComponent<HouseAttributesLogic>()->price, 100777);  // 42,460 by the formula
    // One dearer than the last purchase keeps its own price.
    s.pictureFor("hg3c2");
    // Eleven numbers this time. 122,925 is already above 100,000, so no raise is drawn, and the
    // pendingScripted check below confirms that the lists were used up.
    s.g.random.script({0, 222222, 50, 41, 77, 10, 64, 30, 3, 2, 1250});
    s.gc->GenerateHouse(true, "", -1);
    EXPECT_EQ(s.gc->temp->GetComponent<HouseAttributesLogic>()->price, 122925);
    EXPECT_EQ(s.g.random.pendingScripted(), 0u);
}

TEST(HouseGeneration, TheSceneStartBatchTakesThePredictedKeysAndStopsWhenTheyRunOut) {
    ListingScene s("gen-batch");
    for (const char* k : {"hg2c1", "hr4c3"}) s.pictureFor(k);
    s.prediction->predictedValuesBuffer = {"hg2c1", "hr4c3"};
    s.gc->BeginGameScene();
    const auto shown = s.shownEntries();
    ASSERT_EQ(shown.size(), 2u);  // three asked for, two predicted
    EXPECT_EQ(shown[0]->houseID.substr(0, 6), "hg2c1_");
    EXPECT_EQ(shown[1]->houseID.substr(0, 6), "hr4c3_");
    // The last key taken, "hr4c3", leaves its level 4 and colour 3 behind as the starting point
    // for later replacements.
    EXPECT_EQ(s.gc->lastHouseLevel, 4);
    EXPECT_EQ(s.gc->lastHouseColor, 3);
    EXPECT_TRUE(eng::Log::mentions("no predicted house left", eng::LogLevel::Error));
}

// One replacement: the bought house, the wallet's load level and the last generated level and
// colour, then the expected new level and colour. inBoughtPlace tells whether the entry goes to
// the index passed in or to the end.
struct StepCase {
    const char* name;
    const char* bought;
    int loadLevel, lastLevel, lastColor;
    int level, color;
    bool inBoughtPlace;
};

// A bought level at or below the load level keeps its level and steps the bought colour, with 4
// wrapping to 1. Above the load level the step starts from the last generated house instead: 9
// with colour 2 becomes 9 with colour 3, and 9 with colour 4 becomes 10 with colour 1.
TEST(HouseGeneration, ReplacementsFollowTheStepRuleOnceThePredictionIsUsedUp) {
    const StepCase cases[] = {
        {"same level, next colour, bought place", "hr5c4_500000", 6, 9, 2, 5, 1, true},
        {"same level, colour after 2", "hg5c2_500000", 6, 9, 2, 5, 3, true},
        {"above load level: next colour of the last", "hg7c2_500000", 6, 9, 2, 9, 3, false},
        {"above load level: next level after colour 4", "hg7c2_500000", 6, 9, 4, 10, 1, false},
        {"never above the top level", "hg20c1_500000", 6, 20, 4, 20, 1, false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        ListingScene s("gen-step");
        s.g.wallet->levelHouseGeneration = c.loadLevel;
        s.gc->lastHouseLevel = c.lastLevel;
        s.gc->lastHouseColor = c.lastColor;
        for (const char* k : {"hg1c1", "hg1c2", "hg1c3"}) s.pictureFor(k);
        s.prediction->predictedValuesBuffer = {"hg1c1", "hg1c2", "hg1c3"};
        const int savedLevel = c.lastLevel, savedColor = c.lastColor;
        s.gc->BeginGameScene();
        // BeginGameScene overwrites both fields with those of the last predicted key, so the
        // case's values are put back before the replacement is generated.
        s.gc->lastHouseLevel = savedLevel;
        s.gc->lastHouseColor = savedColor;
        ASSERT_EQ(s.shownEntries().size(), 3u);

        s.g.random.script({1});  // condition: "g"
        s.gc->GenerateHouse(false, c.bought, 2);
        EXPECT_EQ(s.gc->houselevel, c.level);
        EXPECT_EQ(s.gc->houseColor, c.color);
        EXPECT_EQ(s.gc->houseCondition, "g");
        EXPECT_TRUE(s.gc->isNeedToRaisePrices);
        if (c.inBoughtPlace) {
            // The hidden template is child 0 and the three starting entries are children 1 to 3,
            // so index 2 is the place passed in and index 4 is the end of the list.
            EXPECT_EQ(s.gc->temp->GetSiblingIndex(), 2);
        } else {
            EXPECT_EQ(s.gc->temp->GetSiblingIndex(), 4);
            EXPECT_EQ(s.gc->lastHouseLevel, c.level);
            EXPECT_EQ(s.gc->lastHouseColor, c.color);
        }
        // The entry waits for its picture; its arrival completes it.
        EXPECT_EQ(s.gc->temp->GetComponent<HouseAttributesLogic>()->price, 0);
        // No case's key is among the three registered above, so the entry has to wait for this
        // delivery. The remaining draws are not scripted, which is why the price is only checked
        // to be above zero.
        const std::string key = "hg" + std::to_string(c.level) + "c" + std::to_string(c.color);
        s.pictures->AddHouse(eng::Picture(key), key, true);
        auto* e = s.gc->temp->GetComponent<HouseAttributesLogic>();
        EXPECT_GT(e->price, 0);
        EXPECT_EQ(e->houseID.substr(0, key.size() + 1), key + "_");
        EXPECT_EQ(e->houseImage->sprite.name, key);
    }
}

TEST(HouseGeneration, AtTheTopLevelColoursCycleFromTheRandomStart) {
    ListingScene s("gen-top");
    s.g.wallet->level = 20;
    // The first replacement takes the colour after this one, hence 4, and the next wraps to 1.
    s.gc->colorMaxHouse = 3;
    for (int c = 1; c <= 4; ++c) s.pictureFor("hg20c" + std::to_string(c));
    std::vector<int> colours;
    for (int i = 0; i < 5; ++i) {
        // The same bought key is passed each time, yet the colours advance, so the bought colour
        // plays no part at this level.
        s.gc->GenerateHouse(false, "hg20c1_500000", 1);
        EXPECT_EQ(s.gc->houselevel, 20);
        EXPECT_EQ(s.gc->houseCondition, "g");
        colours.push_back(s.gc->houseColor);
        const std::string key = "hg20c" + std::to_string(s.gc->houseColor);
        s.pictures->AddHouse(eng::Picture(key), key, true);
        EXPECT_TRUE(s.prediction->predictedValuesBuffer.empty());
    }
    EXPECT_EQ(colours, (std::vector<int>{4, 1, 2, 3, 4}));
}

// No two houses on show share an address, whatever the draws: a full listing of six, the
// houses in progress, and the replacement that takes the last address left.
TEST(HouseGeneration, EveryHouseOnShowHasItsOwnAddress) {
    // Eight addresses: six go to the listing and one to the house in progress, which leaves
    // exactly one free.
    const std::vector<std::string> pool{"12 Elm Street", "4 Oak Lane",   "301 Birch Road", "77 Maple Avenue",
                                        "9 Cedar Court", "150 Willow Way", "28 Aspen Drive", "6 Harbor View"};
    const std::vector<std::string> keys{"hg1c1", "hg1c2", "hg1c3", "hg1c4", "hr2c1", "hr2c2"};
    for (uint64_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ListingScene s("gen-address");
        s.g.random.seed(seed);
        s.gc->addressPool = pool;
        s.tuning->numberOfHousesToPredict = 6;
        // Placed before the scene starts, so the batch already has to avoid this address.
        s.addHouse("hg3c1_100000")->houseAddress = "4 Oak Lane";
        for (const std::string& k : keys) s.pictureFor(k);
        s.prediction->predictedValuesBuffer = keys;
        s.gc->BeginGameScene();

        std::vector<std::string> shown;
        for (auto* e : s.shownEntries()) shown.push_back(e->houseAddress->text);
        ASSERT_EQ(shown.size(), 6u);
        std::vector<std::string> all = shown;
        all.push_back("4 Oak Lane");
        // Sorting brings equal addresses together, so adjacent_find reports any duplicate.
        std::sort(all.begin(), all.end());
        EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << ::testing::PrintToString(shown);

        // One address is left for the next entry; after that the pool is shared again.
        std::vector<std::string> left;
        for (const std::string& a : pool)
            if (std::find(all.begin(), all.end(), a) == all.end()) left.push_back(a);
        ASSERT_EQ(left.size(), 1u);
        // The first pass must yield the one free address. By the second pass all eight are in use,
        // so the empty string stands for "any address from the pool".
        for (const std::string& expected : {left[0], std::string()}) {
            s.gc->GenerateHouse(false, "hg1c1_500000", 0);
            // The condition is drawn at random here, so the key is rebuilt from the controller's
            // fields rather than written out.
            const std::string key = "h" + s.gc->houseCondition + std::to_string(s.gc->houselevel) + "c" +
                                    std::to_string(s.gc->houseColor);
            s.pictureFor(key);
            s.pictures->AddHouse(eng::Picture(key), key, true);
            const std::string got = s.gc->temp->GetComponent<HouseAttributesLogic>()->houseAddress->text;
            if (!expected.empty()) EXPECT_EQ(got, expected);
            else EXPECT_NE(std::find(pool.begin(), pool.end(), got), pool.end()) << got;
        }
    }
}

}  // namespace
}  // namespace market_test
