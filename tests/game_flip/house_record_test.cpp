// The house record: buying, its stored form, saving and restoring.
#include "house_fixture.hpp"

#include <algorithm>

#include "engine/format.hpp"

namespace flip_test {
namespace {

using eng::Json;

// A normal purchase loses a tenth of its price: 100,000 becomes 90,000. For a foreclosure or a
// short sale that result is raised by 30 %, giving 117,000. The money spent starts at the price in
// each case.
TEST_F(HouseWorld, PurchaseValueDependsOnStatus) {
    struct Case {
        houseValueStatus status;
        int expected;
    };
    for (Case c : {Case{houseValueStatus::normal, 90000}, Case{houseValueStatus::foreClosure, 117000},
                   Case{houseValueStatus::shortSale, 117000}}) {
        HouseBaseValueHolder* h = buy("hr3c2_100000", 100000, c.status);
        EXPECT_EQ(h->valueNumber, c.expected) << static_cast<int>(c.status);
        EXPECT_EQ(h->spentNumber, 100000);
        EXPECT_EQ(h->housePrice, 100000);
    }
}

// 200,000 less a tenth is a value of 180,000, and every offer has to lie between 95 % and 99 % of
// it, that is from 171,000 to 178,200. Prices are drawn at random, so the test checks the range
// and not exact figures.
TEST_F(HouseWorld, PurchaseGeneratesFourOffersAndStartsTheDeadline) {
    HouseBaseValueHolder* h = buy("hg3c2_483920", 200000);
    EXPECT_TRUE(h->isGoodCondition);  // 'g' as the second character
    ASSERT_EQ(h->OfferPrices->size(), 4u);
    ASSERT_EQ(h->BuyerRequests->size(), 4u);
    ASSERT_EQ(h->BuyerRequestsTexts->size(), 4u);
    for (int price : *h->OfferPrices) {
        EXPECT_GE(price, 171000);  // 95 % of the value 180,000
        EXPECT_LE(price, 178200);
    }
    for (auto& m : *h->BuyerRequests) {
        EXPECT_GE(m->size(), 2u);
        EXPECT_LE(m->size(), 4u);
    }
    EXPECT_TRUE(h->startMainTimer);
    EXPECT_FLOAT_EQ(h->mainTimer, 300);
    EXPECT_TRUE(notes->HasNotification("Time is up! come back and accept an offer."));
    // The panel holds the record's own lists.
    EXPECT_TRUE(panel->OfferPrices.sameAs(h->OfferPrices));
    // sameAs asks for one shared object. Equal contents would not do, since later changes on
    // either side have to be seen on the other.
    EXPECT_TRUE(panel->currentActiveWorkerManagerDic.sameAs(h->activeWorkerManagerDic));
    EXPECT_TRUE(eng::Log::contains("Generate offer success"));
}

// The second house is made as a copy of the first, so the spending, the repair amount and the
// extra time set here would travel along unless the purchase resets them.
TEST_F(HouseWorld, ANewHouseKeepsNothingOfTheHouseItIsCopiedFrom) {
    HouseBaseValueHolder* first = buy("hr3c2_100001", 100000);
    panel->UpdateSpentNumber(4000);
    first->singleRepairAmountValue = 350;
    first->isExtraTimeAdded = true;
    ASSERT_EQ(first->totalRepairsAmount, 4000);

    HouseBaseValueHolder* second = buy("hr3c2_100002", 100000);
    // Confirms that there are two records; with a single one the checks on the first house would
    // prove nothing.
    ASSERT_NE(second, first);
    EXPECT_EQ(second->totalRepairsAmount, 0);
    EXPECT_EQ(second->singleRepairAmountValue, 0);
    EXPECT_FALSE(second->isExtraTimeAdded);
    EXPECT_EQ(second->spentNumber, 100000);
    EXPECT_EQ(first->totalRepairsAmount, 4000);  // the first keeps its own
}

// Twelve purchases give the last house index 11, and the key is the id, the letter i and that
// index. Two digits make sure that the whole number is written. An id the panel does not know
// gives -1.
TEST_F(HouseWorld, StorageKeyUsesThePositionWhenAdded) {
    HouseBaseValueHolder* last = nullptr;
    for (int i = 0; i < 12; ++i) last = buy("hr1c1_4000" + std::to_string(10 + i), 20000 + i);
    EXPECT_EQ(last->houseIndex, 11);
    EXPECT_EQ(last->StorageKey(), "hr1c1_400021i11");
    EXPECT_EQ(panel->GetHouseIndex("hr1c1_400021"), 11);
    EXPECT_EQ(panel->GetHouseIndex("nobody"), -1);
}

// Follows one record along the whole path: to JSON, to the backend, back into an empty record and
// to JSON again. The names are compared as a sequence, so a member that is moved, renamed, added
// or dropped fails the test even when its value is right.
TEST_F(HouseWorld, StoredFormHasTheTableMembersInOrder) {
    HouseBaseValueHolder* h = buy("hr3c2_483920", 150000);
    h->pauseTimer = true;  // the text compared below must not move
    (*h->activeWorkerManagerDic)[WrokerManager::roofers] = true;
    // The upload first copies the maps into the flat lists that are stored, such as
    // activeWorkerManagerEnum. It has to run before the JSON is taken, or the crew set above would
    // be missing from it.
    h->UploadToPlayfab(false);
    Json j = h->ToStoredJson();

    std::vector<std::string> names;
    for (auto it = j.begin(); it != j.end(); ++it) names.push_back(it.key());
    const std::vector<std::string> expected = {
        "defaultBG", "isClonable", "isTemplate", "mainTimer", "valueNumber", "spentNumber", "houseImage",
        "housePrice", "houseAddress", "houseID", "partMultiplier", "houseIndex", "paintValue", "flooringValue",
        "bathroomValue", "kitchenValue", "roofValue", "curbValue", "isCurrentlyActive", "pauseTimer",
        "startMainTimer", "startPaintTimer", "startFlooringTimer", "startBathroomTimer", "startKitchenTimer",
        "startRoofTimer", "startCurbTimer", "paintAddedAmount", "flooringAddedAmount", "bathroomAddedAmount",
        "kitchenAddedAmount", "roofAddedAmount", "curbAddedAmount", "paintTimer", "flooringTimer", "bathroomTimer",
        "kitchenTimer", "roofTimer", "curbTimer", "totalRepairsAmount", "singleRepairAmountValue", "space",
        "openHouseScreen", "BuyerImages", "OfferPrices", "buyersImagesNames", "offer1RequestsText",
        "offer2RequestsText", "offer3RequestsText", "offer4RequestsText", "buyer1Requests", "buyer2Requests",
        "buyer3Requests", "buyer4Requests", "buyer1RequestsBool", "buyer2RequestsBool", "buyer3RequestsBool",
        "buyer4RequestsBool", "activeWorkerManagerEnum", "activeWorkerManagerBool", "miniLoading", "cam",
        "soldSign", "rentedSign", "isSold", "isGoodCondition", "WorkshopExteriorPause", "flooringPause",
        "kitchenPause", "bathroomPause", "rainyHouse", "delayCount", "isExtraTimeAdded", "isPersonalPaint",
        "isPersonalFlooring", "isPersonalBathroom", "isPersonalKitchen", "isPersonalRoof", "isPersonalCurb",
        "graySpeed"};
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(j["cam"].contains("instanceID"));
    // Crews are stored as numbers, and roofers is 6. The flags stand in a second list at the same
    // positions.
    EXPECT_EQ(j["activeWorkerManagerEnum"], Json::array({6}));
    EXPECT_EQ(j["activeWorkerManagerBool"], Json::array({true}));
    // Requests and their flags are paired by position, so the lists must be equally long.
    EXPECT_EQ(j["buyer1Requests"].size(), j["buyer1RequestsBool"].size());

    // What the backend holds is exactly this text.
    auto value = stored(h->StorageKey());
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, h->ToStoredText());
    EXPECT_TRUE(eng::Log::contains("UploadToPlayfabSuccess - success"));

    // Read back into a fresh house and rebuilt: the same offers, requests and crews.
    HouseBaseValueHolder* copy = world.createObject("Restored")->AddComponent<HouseBaseValueHolder>();
    ASSERT_TRUE(copy->OverwriteFromStoredText(*value));
    // Reading the text fills only the flat members. This call rebuilds the offers, requests and
    // crew maps from them, so it must follow the overwrite and come before any of those are
    // compared.
    copy->DeserializeJsonBuyerRequests(copy->houseIndex);
    EXPECT_EQ(*copy->OfferPrices, *h->OfferPrices);
    EXPECT_EQ(*copy->buyersImagesNames, *h->buyersImagesNames);
    EXPECT_EQ(*copy->BuyerRequestsTexts, *h->BuyerRequestsTexts);
    ASSERT_EQ(copy->BuyerRequests->size(), 4u);
    // Both handles are followed, so the maps are compared by content; the restored record has maps
    // of its own.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(*(*copy->BuyerRequests)[i], *(*h->BuyerRequests)[i]);
    EXPECT_EQ(*copy->activeWorkerManagerDic, *h->activeWorkerManagerDic);
    EXPECT_FALSE(copy->cam);  // references mean nothing in another run
    // Every member but the scene references comes back the same.
    auto plain = [](Json x) {
        for (const char* ref : {"defaultBG", "houseImage", "openHouseScreen", "BuyerImages", "miniLoading", "cam",
                                "soldSign", "rentedSign"})
            x.erase(ref);
        return x;
    };
    // The scene references are taken out on both sides, because they cannot match in a record that
    // has none.
    EXPECT_EQ(plain(copy->ToStoredJson()), plain(j));
}

// Two cases that look alike must stay apart. A request that has been met keeps its entry with the
// flag false, while an empty crew map says nothing about the crews and must not wipe the stored
// list.
TEST_F(HouseWorld, MirrorsKeepWhatAnEmptyMapCannotTell) {
    HouseBaseValueHolder* h = buy("hr3c2_1", 150000);
    // Every request met: the keys stay, with false.
    for (auto& m : *h->BuyerRequests)
        for (auto& [request, open] : *m) open = false;
    (*h->activeWorkerManagerDic)[WrokerManager::handyman] = true;
    h->UploadToPlayfab(false);
    EXPECT_FALSE(h->buyer1Requests.empty());
    for (bool open : h->buyer1RequestsBool) EXPECT_FALSE(open);

    // A save while the crew map is empty leaves the stored crews as they were.
    h->activeWorkerManagerDic->clear();
    // The list still holds the handyman from the save before, which is what the next check finds.
    h->UploadToPlayfab(false);
    EXPECT_EQ(h->activeWorkerManagerEnum, std::vector<WrokerManager>{WrokerManager::handyman});
}

// A restore takes all of the text or none of it. Of the three texts one is not JSON, one is an
// array instead of an object, and one has a usable value followed by a timer of the wrong type;
// the 5 in that last one must not be kept either.
TEST_F(HouseWorld, BadStoredTextChangesNothing) {
    HouseBaseValueHolder* h = buy("hr3c2_2", 150000);
    std::string before = h->ToStoredText();
    for (const char* bad : {"not json", "[1,2]", R"({"valueNumber": 5, "mainTimer": "soon"})"}) {
        std::string error;
        EXPECT_FALSE(h->OverwriteFromStoredText(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
        // No frame runs between the two texts, so the timers cannot make them differ.
        EXPECT_EQ(h->ToStoredText(), before) << bad;
    }
    // Absent members keep the record's values.
    ASSERT_TRUE(h->OverwriteFromStoredText(R"({"valueNumber": 5})"));
    EXPECT_EQ(h->valueNumber, 5);
    EXPECT_EQ(h->housePrice, 150000);
}

// Damaged values are mended one at a time and the rest of the record is kept, unlike text of the
// wrong form, which is refused whole.
TEST_F(HouseWorld, ImpossibleStoredTimersAndUnknownCrewsAreLoggedAndMended) {
    HouseBaseValueHolder* h = buy("hr3c2_3", 150000);
    Json j = h->ToStoredJson();
    // 42 stands between two known crews on purpose. Dropping it must drop its flag too, so that 1
    // keeps true and 6 keeps false; otherwise the flag of 42 would slide onto 6.
    j["activeWorkerManagerEnum"] = {1, 42, 6};
    j["activeWorkerManagerBool"] = {true, true, false};
    j["startPaintTimer"] = true;
    j["paintTimer"] = -5.0;
    j["flooringTimer"] = 30.0;
    j["roofTimer"] = 1e30;
    j["mainTimer"] = 1e9;
    // Remembers how long the log is, so that only lines written during the restore are searched.
    const size_t logged = eng::Log::lines().size();

    HouseBaseValueHolder* restored = newHouse();
    ASSERT_TRUE(restored->OverwriteFromStoredText(j.dump()));
    restored->DeserializeJsonBuyerRequests(restored->houseIndex);

    const WorkerManagerMap hires{{WrokerManager::paintingcrew, true}, {WrokerManager::roofers, false}};
    EXPECT_EQ(*restored->activeWorkerManagerDic, hires);
    // The timers are brought into range from both ends: -5 becomes 0, 1e30 becomes 240 and the
    // deadline of 1e9 becomes the tuned 300. The 30 is possible and has to stay, without an error
    // in the log.
    EXPECT_EQ(restored->paintTimer, 0);
    EXPECT_EQ(restored->flooringTimer, 30);
    EXPECT_EQ(restored->roofTimer, 240);  // the longest job there is
    EXPECT_EQ(restored->mainTimer, tuning->houseExpirationTimerInSeconds);
    EXPECT_EQ(restored->valueNumber, h->valueNumber);
    EXPECT_EQ(*restored->OfferPrices, *h->OfferPrices);
    std::string errors;
    for (const auto& line : eng::Log::lines(logged))
        if (line.level == eng::LogLevel::Error) errors += line.text + "\n";
    EXPECT_NE(errors.find("unknown crew kind 42"), std::string::npos) << errors;
    EXPECT_NE(errors.find("roofTimer"), std::string::npos) << errors;
    EXPECT_NE(errors.find("paintTimer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("flooringTimer"), std::string::npos) << errors;
}

// The personal-task flag lives on the panel, not in any record: a restart must find it again
// in whichever house holds the player's own job, not only in the house the view ends on.
TEST_F(HouseWorld, ARestoredPersonalJobKeepsThePlayerBusyUntilItEnds) {
    // Two houses with running jobs are saved, one worked on by the player and one by a crew. The
    // crew's is restored first and must leave the flag off, the player's second and must turn it
    // on.
    HouseBaseValueHolder* own = buy("hr3c2_7", 150000);
    own->isPersonalPaint = true;
    own->BeginSpecsTimer(SpecsTimerType::paint, 60, 25);
    HouseBaseValueHolder* crewed = buy("hr3c2_8", 150000);
    crewed->BeginSpecsTimer(SpecsTimerType::roof, 60, 25);
    const std::string ownText = own->ToStoredText(), crewedText = crewed->ToStoredText();
    // Emptying the panel stands in for a restart. The texts are taken before this, while both jobs
    // still have their full time.
    panel->activeHouses.clear();
    panel->isPersonalTaskActive = false;

    HouseBaseValueHolder* restoredCrew = newHouse();
    ASSERT_TRUE(restoredCrew->OverwriteFromStoredText(crewedText));
    restoredCrew->BeginCustom(restoredCrew->houseIndex);
    EXPECT_FALSE(panel->isPersonalTaskActive);

    HouseBaseValueHolder* restoredOwn = newHouse();
    ASSERT_TRUE(restoredOwn->OverwriteFromStoredText(ownText));
    restoredOwn->BeginCustom(restoredOwn->houseIndex);
    // The view ends on the house without the personal job, so the flag cannot be coming from the
    // house on show.
    restoredCrew->MakeThisHouseCurrent();
    EXPECT_TRUE(panel->isPersonalTaskActive);

    // 61 steps of a whole second outlast the job of 60 s. Its end must free the player even though
    // another house is current.
    frames(61, 1.0);
    EXPECT_FALSE(restoredOwn->startPaintTimer);
    EXPECT_FALSE(panel->isPersonalTaskActive);
}

TEST_F(HouseWorld, RefusedSaveIsLoggedAndTheNextSaveSendsEverything) {
    HouseBaseValueHolder* h = buy("hr3c2_3", 150000);
    // The deadline is part of the stored text, so it has to stand still for the last comparison to
    // hold.
    h->pauseTimer = true;
    // Gives the saves made by the purchase a second to go out before the fault is set, so that the
    // refusal meets the save made below.
    frames(30);
    backend.faults().add("UpdateUserData", 1123, "service unavailable");
    h->valueNumber = 4242;
    h->UploadToPlayfab(false);
    // The refusal arrives some frames later. Waiting for its log line makes sure that the stored
    // value is read after the save has failed.
    pumpUntil([] { return eng::Log::mentions("UploadToPlayfabFailed - error ", eng::LogLevel::Error); });
    EXPECT_TRUE(eng::Log::contains("UploadToPlayfabFailed - error service unavailable", eng::LogLevel::Error));
    EXPECT_EQ(h->valueNumber, 4242);  // kept in memory
    auto value = stored(h->StorageKey());
    ASSERT_TRUE(value);
    // 150,000 less a tenth, the value from the purchase: the refused save has changed nothing on
    // the backend.
    EXPECT_EQ(Json::parse(*value)["valueNumber"], 135000);

    // The fault does not hit this second save, which sends the whole record again, with the 4242
    // the first one could not deliver.
    h->UploadToPlayfab(false);
    value = stored(h->StorageKey());
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, h->ToStoredText());
}

// The key is written first and its presence checked, since it would otherwise be missing at the
// end for the wrong reason. One call has to remove it and save the house.
TEST_F(HouseWorld, SaveCanDropTheLastSoldHouse) {
    bool done = false;
    backend.call("UpdateUserData", {{"data", {{"lasthouse", "{}"}}}, {"permission", "Public"}},
                 [&](const plat::Json&) { done = true; }, nullptr);
    pumpUntil([&] { return done; });
    ASSERT_TRUE(stored("lasthouse"));
    HouseBaseValueHolder* h = buy("hr3c2_4", 150000);
    h->UploadToPlayfab(true);
    frames(5);
    EXPECT_FALSE(stored("lasthouse"));
    EXPECT_TRUE(stored(h->StorageKey()));
}

TEST_F(HouseWorld, RepricingShufflesPortraitsAndPricesNearTheValue) {
    HouseBaseValueHolder* h = buy("hr3c2_5", 250000);
    // Set by hand to a round figure, so that the limits below are easy to follow: 96.3 % and 98.7
    // % of 200,000 are 192,600 and 197,400.
    h->valueNumber = 200000;
    auto names = *h->buyersImagesNames;
    auto portraits = *h->BuyerImages;
    h->ResetOfferPrices(false);
    EXPECT_EQ(*h->buyersImagesNames, names);  // names keep their order
    // Checks only that the same portraits are still there. A shuffle may happen to give the old
    // order, so a changed order is not asked for.
    EXPECT_TRUE(std::is_permutation(h->BuyerImages->begin(), h->BuyerImages->end(), portraits.begin(),
                                    portraits.end()));
    ASSERT_EQ(h->OfferPrices->size(), 4u);
    for (int p : *h->OfferPrices) {
        EXPECT_GE(p, 192599);  // 96.3 % in single precision may land one below
        EXPECT_LE(p, 197400);
    }
}

// The 400 s away exceed the whole deadline of 300 s, so it ends at 0. The roof job loses just the
// time that passed, 900 - 400 = 500, and the paint job, with 100 s left, stops at 0 instead of
// going negative.
TEST_F(HouseWorld, AbsenceLongerThanTheDeadlineEndsItButNotTheWork) {
    HouseBaseValueHolder* h = buy("hr3c2_6", 150000);
    h->mainTimer = 250;
    h->roofTimer = 900;
    h->paintTimer = 100;
    h->ApplyTimeAway(400, tuning->houseExpirationTimerInSeconds);
    EXPECT_FLOAT_EQ(h->mainTimer, 0);
    EXPECT_FLOAT_EQ(h->roofTimer, 500);
    EXPECT_FLOAT_EQ(h->paintTimer, 0);

    // An absence shorter than the deadline is simply subtracted: 250 - 100 = 150.
    h->mainTimer = 250;
    h->ApplyTimeAway(100, tuning->houseExpirationTimerInSeconds);
    EXPECT_FLOAT_EQ(h->mainTimer, 150);
}

}  // namespace
}  // namespace flip_test
