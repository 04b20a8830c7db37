// Rental records: the stored form, loading damaged text, the list and its look-ups.
#include <nlohmann/json.hpp>

#include "rental_fixture.hpp"

namespace rental_test {
namespace {

// Fills a record for the round trip below but leaves houseLevel, houseColor and repairCost at
// their defaults, so the written form of unset members is seen too.
RentHouse everyMemberSet() {
    RentHouse r;
    r.houseId = "hg3c2_123456";
    r.housePrice = 150000;
    r.houseStyle = HouseStyleEnum::TwoStory;
    r.bedroomCount = "3";
    r.bathRoomCount = "2";
    r.houseSpace = "1,250";
    r.houseAddress = "12 Elm Street";
    r.paymentPerMonth = 825;
    r.leaseTerm = 2;
    r.status = RentHouseStatus::IS_EMERGENCY_REPAIR;
    r.collectPayment = 1650;
    r.emergencyEvt = RentHouseEvent::E_WATER_DRIP;
    r.emergencyCost = 4100;
    r.valueChange = RentHouseValueChange::DOWN;
    r.rent_startTime = 1798675200;
    // Two years of twelve months at 1,000 s a month: 2 x 12 x 1,000 = 24,000 s after the start,
    // which makes the stored end 1798699200.
    r.rent_endTime = 1798675200 + 24000;
    // From here to rent_endFixEmergencyTime the times are small and all different, so a reader
    // that put one of them into another's member would change the text compared at the end.
    r.rent_pastDueTime = 3;
    r.rent_nextEventTime = 4;
    r.rent_nextValueChangeTime = 5;
    r.rent_lastCollected = 6;
    r.rent_nextCollected = 7;
    r.rent_startEvictTime = 8;
    r.rent_endEvictTime = 9;
    r.rent_emergencyEndContractTime = 10;
    r.rent_startFixEmergencyTime = 11;
    r.rent_endFixEmergencyTime = 12;
    r.buyPrice = 150000;
    r.totalEarn = -300;
    r.emergencyEvents = {4, 7, 2};
    return r;
}

TEST(RentalStorage, TheStoredFormHasTheEnvelopeAndTheMembersInOrderWithNumbersForEnums) {
    RentalWorld w("rent-form");
    w.rentals->RentHouses = {everyMemberSet()};
    const std::string text = w.rentals->GetSaveData();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // ordered_json keeps the members as they stand in the text. Plain json would sort them by
    // name, and the order check below would say nothing about what was written.
    const auto j = nlohmann::ordered_json::parse(text);
    ASSERT_EQ(j.size(), 1u);
    ASSERT_EQ(j["rentHouses"].size(), 1u);
    const auto& r = j["rentHouses"][0];
    std::vector<std::string> names;
    for (const auto& [k, v] : r.items()) names.push_back(k);
    // The order is part of the stored form, so a member added to the record has to be entered here
    // at the place where it is written.
    const std::vector<std::string> expected{
        "houseId", "housePrice", "houseStyle", "bedroomCount", "bathRoomCount", "houseSpace", "houseAddress",
        "houseLevel", "houseColor", "paymentPerMonth", "leaseTerm", "status", "collectPayment", "emergencyEvt",
        "emergencyCost", "valueChange", "rent_startTime", "rent_endTime", "rent_pastDueTime", "rent_nextEventTime",
        "rent_nextValueChangeTime", "rent_lastCollected", "rent_nextCollected", "rent_startEvictTime",
        "rent_endEvictTime", "rent_emergencyEndContractTime", "rent_startFixEmergencyTime",
        "rent_endFixEmergencyTime", "buyPrice", "repairCost", "totalEarn", "emergencyEvents"};
    EXPECT_EQ(names, expected);
    // The numbers are what gets stored, so renumbering an enumerator would make records already
    // saved load with another meaning.
    EXPECT_EQ(r["houseStyle"], 1);
    EXPECT_EQ(r["status"], 6);
    EXPECT_EQ(r["emergencyEvt"], 6);
    EXPECT_EQ(r["valueChange"], 2);
    EXPECT_EQ(r["rent_endTime"], 1798699200);
    EXPECT_EQ(r["emergencyEvents"], nlohmann::json::parse("[4,7,2]"));
    // everyMemberSet() does not touch these two, yet they are written out as 0 instead of being
    // left out.
    EXPECT_EQ(r["houseLevel"], 0);
    EXPECT_EQ(r["repairCost"], 0);

    // And back, every member as it was.
    w.rentals->RentHouses.clear();
    w.rentals->LoadData(text);
    ASSERT_EQ(w.rentals->RentHouses.size(), 1u);
    // Comparing the record texts covers the stored members in one go, whichever of them went
    // wrong.
    EXPECT_EQ(eng::toRecordText(w.rentals->RentHouses[0]), eng::toRecordText(everyMemberSet()));
    EXPECT_TRUE(w.rentals->IsDataLoaded());
}

TEST(RentalStorage, MissingMembersKeepTheirDefaultsAndUnknownOnesAreIgnored) {
    RentalWorld w("rent-missing");
    // The first record lacks most members and has an unknown one, the second is an empty object,
    // and the envelope itself carries an unknown member.
    w.rentals->LoadData(R"({"rentHouses":[{"houseId":"a","paymentPerMonth":500,"tenantMood":"happy"},{}],"extra":1})");
    ASSERT_EQ(w.rentals->RentHouses.size(), 2u);
    const RentHouse& a = w.rentals->RentHouses[0];
    EXPECT_EQ(a.houseId, "a");
    EXPECT_EQ(a.paymentPerMonth, 500);
    // IS_RENTED is number 0, so a record without a status loads as a let house and not as FREE.
    EXPECT_EQ(a.status, RentHouseStatus::IS_RENTED);
    EXPECT_EQ(a.leaseTerm, 0);
    EXPECT_TRUE(a.emergencyEvents.empty());
    // An empty object is not damage: it stays in the list as a record with an empty id.
    EXPECT_EQ(w.rentals->RentHouses[1].houseId, "");
}

TEST(RentalStorage, TextWithoutTheListOrNotJsonKeepsTheListAndSavesNothing) {
    RentalWorld w("rent-nolist");
    w.addRental("kept");
    // storedRentals() settles the world before reading, so the save made by addRental is over when
    // the updates are counted on the next line.
    const std::string stored = w.storedRentals();
    const size_t updates = w.g.client.of("UpdateUserData").size();
    // An object without the list, text that is no JSON, an array at the top, and a rentHouses that
    // is a number: four ways to have no list to read.
    for (const char* text : {R"({"somethingElse":[]})", "not json at all", "[1,2]", R"({"rentHouses":7})"}) {
        // Reset in each round, so that the check below proves this text set the flag and not the
        // one before it. Unreadable text still ends the loading.
        w.rentals->isDataLoaded = false;
        w.rentals->LoadData(text);
        EXPECT_TRUE(w.rentals->IsDataLoaded()) << text;
        ASSERT_EQ(w.rentals->RentHouses.size(), 1u) << text;
        EXPECT_EQ(w.rentals->RentHouses[0].houseId, "kept");
    }
    EXPECT_TRUE(eng::Log::mentions("Stored rentals unreadable", eng::LogLevel::Error));
    EXPECT_EQ(w.g.client.of("UpdateUserData").size(), updates);
    EXPECT_EQ(w.storedRentals(), stored);
}

// Each entry is judged by itself, so a bad one costs its own record and not the list. Of the
// eleven entries, the first good1 and good2 remain, in their stored order.
TEST(RentalStorage, ADamagedRecordIsLeftOutAndTheOthersLoad) {
    RentalWorld w("rent-damaged");
    w.rentals->LoadData(R"({"rentHouses":[
        {"houseId":"good1","status":0},
        {"houseId":"status","status":9},
        {"houseId":"event","emergencyEvt":12},
        {"houseId":"events","emergencyEvents":[1,0]},
        {"houseId":"negative","rent_endTime":-5},
        {"houseId":"huge","rent_nextCollected":9000000000000000000},
        {"houseId":"beyond","rent_startTime":99999999999999999999},
        {"houseId":"kind","paymentPerMonth":"a lot"},
        7,
        {"houseId":"good1","status":1},
        {"houseId":"good2","status":7}]})");
    std::vector<std::string> ids;
    for (const auto& r : w.rentals->RentHouses) ids.push_back(r.houseId);
    EXPECT_EQ(ids, (std::vector<std::string>{"good1", "good2"}));
    EXPECT_EQ(w.rentals->RentHouses[0].status, RentHouseStatus::IS_RENTED);  // the first of the two kept
    // The log names the reason for a refusal. 9000000000000000000 still fits a signed 64-bit
    // integer, so it is refused by the range rule and not by overflow, and 0 is no emergency when
    // it stands inside emergencyEvents.
    for (const char* why : {"unknown status 9", "unknown emergency 12", "unknown emergency 0 in emergencyEvents",
                            "time out of range -5", "time out of range 9000000000000000000", "a second record of good1"})
        EXPECT_TRUE(eng::Log::mentions(why, eng::LogLevel::Error)) << why;
}

TEST(RentalRecords, ARentalPurchaseRecordIsFreeAndSavedAtOnce) {
    RentalWorld w("rent-add");
    // The price is given once and is stored as both housePrice and buyPrice. No house object is
    // needed to make the record.
    w.rentals->AddRentHouse("hr3c2_000001", 3, 95000, "3", "2", "1,250", "4 Oak Lane", false);
    const auto stored = nlohmann::json::parse(w.storedRentals())["rentHouses"];
    ASSERT_EQ(stored.size(), 1u);
    const auto& r = stored[0];
    EXPECT_EQ(r["houseId"], "hr3c2_000001");
    // 1 is FREE: the record waits for a tenant, which is why its monthly payment is still 0
    // although the lease term is already stored.
    EXPECT_EQ(r["status"], 1);
    EXPECT_EQ(r["paymentPerMonth"], 0);
    EXPECT_EQ(r["leaseTerm"], 3);
    EXPECT_EQ(r["housePrice"], 95000);
    EXPECT_EQ(r["buyPrice"], 95000);
    EXPECT_EQ(r["houseStyle"], 1);
    EXPECT_EQ(r["bathRoomCount"], "2");
    EXPECT_EQ(r["houseAddress"], "4 Oak Lane");
    EXPECT_FALSE(w.rentals->IsDataLoaded());  // adding is not loading
}

TEST(RentalRecords, OnlyAHouseThatHadATenantAndWasNotAbandonedCountsAsRented) {
    RentalWorld w("rent-rented");
    const std::pair<RentHouseStatus, bool> cases[] = {
        {RentHouseStatus::IS_RENTED, true},
        {RentHouseStatus::FREE, false},
        {RentHouseStatus::PAST_DUE, true},
        {RentHouseStatus::IS_EVICT, true},
        {RentHouseStatus::IS_ENDED, true},
        {RentHouseStatus::NEED_EMERGENCY_REPAIR, true},
        {RentHouseStatus::IS_EMERGENCY_REPAIR, true},
        {RentHouseStatus::TENANT_BREAK_LEASE, false},
    };
    // The reference stays usable through the loop because no record is added or removed after this
    // line.
    RentHouse& r = w.addRental("h1");
    for (auto [status, rented] : cases) {
        r.status = status;
        EXPECT_EQ(w.rentals->HasAnyOneRentedThisHouse("h1"), rented) << static_cast<int>(status);
        // Being for rent depends on the record being there, so it holds in all eight states, FREE
        // and TENANT_BREAK_LEASE included.
        EXPECT_TRUE(w.rentals->IsThisHouseForRent("h1"));
    }
    // Ids are compared with their case: H1 is not h1.
    EXPECT_FALSE(w.rentals->IsThisHouseForRent("H1"));
    EXPECT_FALSE(w.rentals->HasAnyOneRentedThisHouse("unknown"));
    EXPECT_EQ(w.rentals->GetRentHouse("unknown"), nullptr);
}

TEST(RentalRecords, InfoRowsAndProfitReadTheHouseRecord) {
    RentalWorld w("rent-info");
    // A house without a rental record. It has a base value holder but no rent info, and it must
    // not appear among the rows.
    w.house("sale", 50000, 50000);
    w.house("a", 130000, 120000);  // 20,000 spent beyond the price
    w.house("b", 90000, 100000);
    w.addRental("a").totalEarn = 5000;
    // Taken after the last record is added, so the list does not grow while the reference is in
    // use.
    RentHouse& b = w.addRental("b");
    b.totalEarn = 110000;
    b.paymentPerMonth = 550;

    const auto info = w.rentals->GetRentHouseInfo("a");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->spendValue, 120000);
    EXPECT_EQ(info->totalValue, 130000);
    // What was spent beyond the purchase price: 120,000 - 100,000 = 20,000. House b was spent on
    // for exactly its price, so its repair cost is 0.
    EXPECT_EQ(info->repairValue, 20000);
    EXPECT_EQ(info->earnValue, 5000);
    EXPECT_EQ(info->bathroomCount, "2");
    EXPECT_FALSE(w.rentals->GetRentHouseInfo("sale"));
    EXPECT_FALSE(w.rentals->GetRentHouseInfo("unknown"));
    EXPECT_EQ(w.rentals->GetAllRentHouseInfos().size(), 2u);
    EXPECT_EQ(w.rentals->GetHouseBaseValueHolder("sale")->valueNumber, 50000);
    EXPECT_EQ(w.rentals->GetHouseBaseValueHolder("nope"), nullptr);

    // The list starts with one blank row to show that fetching replaces what is there: two rows
    // come back, not three.
    std::vector<RentHousePortfolio> rows{RentHousePortfolio{}};
    w.rentals->FetchRentHousePortfolioList(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].houseId, "b");
    EXPECT_EQ(rows[1].repairCost, 0);
    EXPECT_EQ(rows[1].monthlyIncome, 550);
    EXPECT_EQ(rows[1].totalEarn, 110000);

    // (5,000 − 100,000 − 20,000) + (110,000 − 100,000 − 0) + a former rental's 1,000
    RentHousePortfolio former;
    former.totalEarn = 1000;
    w.rentals->RentHousePreviousPortfolios.push_back(former);
    // That is -115,000 + 10,000 + 1,000 = -104,000. Former rentals add their earnings to the sum
    // of the current ones.
    EXPECT_EQ(w.rentals->GetRentHousePortfolioTotalProfit(), -104000);
}

TEST(RentalRecords, GhostsAreRemovedAndSavedOnlyWhenThereAreAny) {
    RentalWorld w("rent-ghosts");
    w.house("a");
    w.addRental("a");
    w.addRental("ghost1");
    w.addRental("ghost2");
    // The three records added above have saved themselves, so those updates must be through before
    // the count is taken.
    w.g.settle();
    size_t updates = w.g.client.of("UpdateUserData").size();
    w.rentals->ClearGhostHouses();
    ASSERT_EQ(w.rentals->RentHouses.size(), 1u);
    EXPECT_EQ(w.rentals->RentHouses[0].houseId, "a");
    // Two ghosts go, but the list is saved once, after the removal, and not once per ghost.
    EXPECT_EQ(w.g.client.of("UpdateUserData").size(), updates + 1);
    // Neither a pass that finds no ghost nor the removal of an unknown id may cause a save.
    w.rentals->ClearGhostHouses();
    w.rentals->RemoveHouseFromRent("unknown");
    EXPECT_EQ(w.g.client.of("UpdateUserData").size(), updates + 1);
    w.rentals->RemoveHouseFromRent("a");
    EXPECT_EQ(nlohmann::json::parse(w.storedRentals())["rentHouses"].size(), 0u);
}

// The fraction is cut off, not rounded: 1,000 gives 5.5 and so 5, and 181 gives 0.9955 and so 0.
// With 200,000 the product has to reach 1,100 in full, since a value just below it would be cut to
// 1,099.
TEST(RentalRecords, RentIsPointFiftyFivePercentOfTheValueInSinglePrecision) {
    const std::pair<int32_t, int32_t> cases[] = {{200000, 1100}, {123456, 679}, {1000, 5}, {181, 0}, {0, 0}};
    for (auto [value, rent] : cases) EXPECT_EQ(PlayerRentHouseLogic::GetRentMoneyFromBasedValue(value), rent) << value;
}

}  // namespace
}  // namespace rental_test
