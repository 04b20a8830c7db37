/*
 * Exercises the currency and statistics calls through the service, once per store in kStores. Each
 * test signs in a device, sends operations with that session's ticket, and then checks both the
 * reply and a fresh read, so a refusal that still changed something would show. Amounts and totals
 * are pushed to the edges of a signed 32-bit integer, where a malformed argument and a total that
 * no longer fits give different error codes.
 */
#include "service_fixture.hpp"

namespace backend::testing {
namespace {

class Currencies : public ServiceTest {
protected:
    // GoogleTest builds a new fixture object for each test, so this login runs again every time,
    // after the ServiceTest base has been constructed.
    Session me = device("dev-me");
    Json balances() { return ok("FetchPlayerInventoryAndCurrencies", {}, me.ticket); }
};
INSTANTIATE_TEST_SUITE_P(Stores, Currencies, kStores, storeName);

TEST_P(Currencies, NewPlayersStartWithTheTitleBalances) {
    const Json r = balances();
    EXPECT_EQ(r["VirtualCurrency"], (Json{{"CH", 250000}, {"GM", 50}}));
    EXPECT_EQ(r["Inventory"], Json::array());
}

TEST_P(Currencies, AddAndSubtractAnswerTheNewBalance) {
    EXPECT_EQ(ok("AddUserCurrency", {{"amount", 5}, {"currency", "GM"}}, me.ticket)["Balance"], 55);
    // Balances may go below zero: 250000 - 250001 is accepted and answers -1.
    EXPECT_EQ(ok("SubtractUserCurrency", {{"amount", 250001}, {"currency", "CH"}}, me.ticket)["Balance"], -1);
    // Zero is a valid amount and leaves the balance at 55; only negative amounts are refused.
    const Json r = ok("SubtractUserCurrency", {{"amount", 0}, {"currency", "GM"}}, me.ticket);
    EXPECT_EQ(r["VirtualCurrency"], "GM");
    EXPECT_EQ(r["Balance"], 55);
    EXPECT_EQ(balances()["VirtualCurrency"], (Json{{"CH", -1}, {"GM", 55}}));
}

TEST_P(Currencies, RefusalsChangeNothing) {
    struct Case {
        const char* op;
        Json args;
        int code;
    };
    // Order matters, because the cases share one player. The second succeeds, marked by code 0,
    // and takes CH to -2147233647; only from there does the same subtraction fall below the 32-bit
    // minimum in the third.
    const Case cases[] = {
        {"AddUserCurrency", {{"amount", 2147483647}, {"currency", "GM"}}, kOutOfRange},
        {"SubtractUserCurrency", {{"amount", 2147483647}, {"currency", "CH"}}, 0},  // -2147233647 still fits
        {"SubtractUserCurrency", {{"amount", 2147483647}, {"currency", "CH"}}, kOutOfRange},
        {"AddUserCurrency", {{"amount", -5}, {"currency", "GM"}}, kInvalidParams},
        {"AddUserCurrency", {{"amount", 2147483648LL}, {"currency", "GM"}}, kInvalidParams},
        {"AddUserCurrency", {{"amount", 5}, {"currency", "XX"}}, kInvalidParams},
        {"AddUserCurrency", {{"amount", 1.5}, {"currency", "GM"}}, kInvalidParams},
        {"AddUserCurrency", {{"currency", "GM"}}, kInvalidParams},
    };
    for (const auto& c : cases) EXPECT_EQ(fails(c.op, c.args, me.ticket), c.code) << c.op << " " << c.args.dump();
    EXPECT_EQ(balances()["VirtualCurrency"], (Json{{"CH", 250000 - 2147483647LL}, {"GM", 50}}));

    // Right up to the maximum is allowed; one past it is not.
    ok("AddUserCurrency", {{"amount", 2147483647 - 50}, {"currency", "GM"}}, me.ticket);
    // GM went from 50 to exactly 2147483647 in the call before, so adding 1 is the smallest step
    // that overflows.
    EXPECT_EQ(fails("AddUserCurrency", {{"amount", 1}, {"currency", "GM"}}, me.ticket), kOutOfRange);
    EXPECT_EQ(balances()["VirtualCurrency"]["GM"], 2147483647);
}

// Both halves of an exchange happen together: a refused half leaves the other undone.
TEST_P(Currencies, AnExchangeMovesBothCurrenciesOrNeither) {
    const Json r = ok("ExchangeUserCurrency", {{"amount", 10}, {"currency", "GM"}, {"toAmount", 20000}, {"toCurrency", "CH"}},
                      me.ticket);
    EXPECT_EQ(r["Balance"], 40);
    EXPECT_EQ(r["ToVirtualCurrency"], "CH");
    EXPECT_EQ(r["ToBalance"], 270000);

    struct Case {
        Json args;
        int code;
    };
    // In the first case the GM half alone would work (40 - 10 = 30), but 270000 + 2147483647
    // overflows CH. GM still being 40 afterwards shows that neither half was kept.
    const Case refused[] = {
        {{{"amount", 10}, {"currency", "GM"}, {"toAmount", 2147483647}, {"toCurrency", "CH"}}, kOutOfRange},
        {{{"amount", 10}, {"currency", "GM"}, {"toAmount", 5}, {"toCurrency", "GM"}}, kInvalidParams},
        {{{"amount", 10}, {"currency", "GM"}, {"toAmount", 5}, {"toCurrency", "XX"}}, kInvalidParams},
        {{{"amount", 10}, {"currency", "GM"}, {"toAmount", -5}, {"toCurrency", "CH"}}, kInvalidParams},
        {{{"amount", 10}, {"currency", "GM"}, {"toCurrency", "CH"}}, kInvalidParams},
    };
    for (const auto& c : refused) EXPECT_EQ(fails("ExchangeUserCurrency", c.args, me.ticket), c.code) << c.args.dump();
    EXPECT_EQ(balances()["VirtualCurrency"], (Json{{"CH", 270000}, {"GM", 40}}));
}

// Profit is replaced, so 500 then -20 leaves -20, while SoldHouses adds up, so 1 and 1 give 2.
TEST_P(Currencies, StatisticsKeepTheLastValueOrAccumulate) {
    ok("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", 500}}, me.ticket);
    ok("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", -20}}, me.ticket);
    ok("UpdatePlayerStatistics", {{"statisticName", "SoldHouses"}, {"statisticValue", 1}}, me.ticket);
    ok("UpdatePlayerStatistics", {{"statisticName", "SoldHouses"}, {"statisticValue", 1}}, me.ticket);
    const auto stats = store->statisticsOf(me.playerId);
    EXPECT_EQ(stats, (std::vector<std::pair<std::string, std::int32_t>>{{"Profit", -20}, {"SoldHouses", 2}}));

    // The value sent fits in 32 bits, but the sum 2 + 2147483647 does not, hence out of range
    // rather than invalid.
    EXPECT_EQ(fails("UpdatePlayerStatistics", {{"statisticName", "SoldHouses"}, {"statisticValue", 2147483647}},
                    me.ticket),
              kOutOfRange);
    EXPECT_EQ(fails("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", 2147483648LL}}, me.ticket),
              kInvalidParams);
    EXPECT_EQ(fails("UpdatePlayerStatistics", {{"statisticName", "Pro'fit"}, {"statisticValue", 1}}, me.ticket),
              kInvalidParams);
    // Index 1 is SoldHouses, as in the list compared above; the refused addition left it at 2.
    EXPECT_EQ(store->statisticsOf(me.playerId)[1].second, 2);
}

}  // namespace
}  // namespace backend::testing
