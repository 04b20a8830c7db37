// Player data, virtual currencies and statistics.
#include <set>

#include "backend/args.hpp"
#include "backend/json_text.hpp"
#include "backend/service.hpp"
#include "backend/text_checks.hpp"
#include "backend/validation.hpp"

namespace backend {
namespace {

// Reads and writes a player's keyed data, currency balances and statistics, all held in store_.
// Both forms of the data reply go through eachShownEntry, which decides whose entries are read and
// which may be seen, and passes them one by one to a callback. A write is checked as a whole by
// dataUpdateFrom before applyDataUpdate gives it to the store. Currency and statistic changes have
// their inputs checked here, while the store checks the resulting value and returns nothing when
// it would leave its range.
const char* permissionName(Permission p) { return p == Permission::Public ? "Public" : "Private"; }

}  // namespace

// Calls show for each entry the caller may see, along with the permission to report, which can
// differ from the stored one. A read of the caller's own data is authenticated by sessionData as
// part of the read; a read that names a player is authenticated by sessionPlayer first.
template <typename F>
void Service::eachShownEntry(const Json& args, const Caller& caller, F&& show) {
    std::optional<std::vector<std::string>> keys;
    std::optional<std::string> other;
    try {
        const Args a(args);
        keys = a.optTexts("getKeys");
        if (keys && keys->size() > settings_.maxKeysPerRead)
            throw ServiceError(ErrorCode::TooManyKeys, "at most " + std::to_string(settings_.maxKeysPerRead) + " keys");
        other = a.optText("playFabId");
    } catch (const ServiceError&) {
        sessionPlayer(caller.ticketDigest);  // a dead session is the answer before a bad argument
        // Reached only if sessionPlayer did not throw; the original argument error then goes on to
        // the caller.
        throw;
    }
    // The entry lambda captures this by reference, so it must be set before the first entry is
    // read.
    bool othersOnly = false;
    auto entry = [&](const DataEntryView& e) {
        // Personal keys an older client wrote public are private all the same.
        const bool personal = settings_.privateDataKeys.count(std::string(e.key)) > 0;
        // The override comes before the filter below, so a key in privateDataKeys is hidden from
        // other players even if it is stored as Public.
        const Permission permission = personal ? Permission::Private : e.permission;
        // Owners see their private entries too; only reads of another player are filtered.
        if (othersOnly && permission != Permission::Public) return;
        show(e, permission);
    };
    // Naming one's own id counts as an own read and takes the sessionData branch, so private
    // entries are included.
    if (other && *other != sessionPlayer(caller.ticketDigest)) {
        if (!store_.playerById(*other)) throw ServiceError(ErrorCode::AccountNotFound, "no such player");
        othersOnly = true;
        for (const auto& e : store_.readData(*other, keys)) entry(DataEntryView{e.key, e.value, e.updatedMs, e.permission});
    } else if (!store_.sessionData(caller.ticketDigest, clock_(), keys, entry)) {
        throw ServiceError(ErrorCode::NotAuthenticated, "the session ticket is unknown or expired");
    }
}

Json Service::getUserData(const Json& args, const Caller& caller) {
    Json data = Json::object();
    // The store answers each key once, in order: entries are appended, not looked up first.
    auto& entries = static_cast<std::vector<std::pair<const std::string, Json>>&>(data.get_ref<Json::object_t&>());
    eachShownEntry(args, caller, [&](const DataEntryView& e, Permission permission) {
        Json entry = Json::object();
        auto& members = static_cast<std::vector<std::pair<const std::string, Json>>&>(entry.get_ref<Json::object_t&>());
        members.reserve(3);
        // The member order is the one getUserDataText writes by hand; change both together to keep
        // the two replies alike.
        members.emplace_back("Value", std::string(e.value));
        members.emplace_back("LastUpdated", formatUtcMs(e.updatedMs));
        members.emplace_back("Permission", permissionName(permission));
        entries.emplace_back(std::string(e.key), std::move(entry));
    });
    Json reply = Json::object();
    reply.emplace("Data", std::move(data));
    return reply;
}

// The text of getUserData's reply, written from the rows as they come.
void Service::getUserDataText(const Json& args, const Caller& caller, std::string& out) {
    // The text is appended to whatever out holds. If eachShownEntry throws, this opening part is
    // already in out.
    out += R"({"Data":{)";
    bool first = true;
    // The entries of one update share their time: it is formatted once for them.
    std::int64_t stampMs = 0;
    std::string stamp;
    eachShownEntry(args, caller, [&](const DataEntryView& e, Permission permission) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, e.key);
        out += R"(:{"Value":)";
        appendJsonString(out, e.value);
        // The empty test covers the first entry, whose time could equal the initial 0. Entries
        // timed 5000, 5000 and 7000 are formatted twice, not three times.
        if (stamp.empty() || e.updatedMs != stampMs) {
            stampMs = e.updatedMs;
            stamp = formatUtcMs(stampMs);
        }
        out += R"(,"LastUpdated":")";
        out += stamp;  // digits and punctuation only: nothing to escape
        out += R"(","Permission":")";
        out += permissionName(permission);
        out += R"("})";
    });
    out += "}}";
}

// Builds and checks the whole update without writing anything, so a refused request changes no
// data.
DataUpdate Service::dataUpdateFrom(const Json& args, const Caller& caller) const {
    const Args a(args);
    // A playFabId equal to the caller's own id is accepted.
    if (auto target = a.optText("playFabId"); target && *target != caller.playerId)
        throw ServiceError(ErrorCode::InsufficientRights, "a player writes only its own data");
    DataUpdate update;
    update.nowMs = clock_();
    update.maxTotalBytes = settings_.maxTotalDataBytes;
    if (const Json* data = a.optObject("data")) {
        for (const auto& [key, value] : data->items()) {
            if (!value.is_string()) invalid("every value of data must be a string");
            update.set.emplace_back(key, value.get<std::string>());
        }
    }
    if (auto removes = a.optTexts("removeKeys")) update.remove = std::move(*removes);
    // One permission covers the whole update. For Private or no permission, update.permission
    // keeps the value DataUpdate starts with.
    if (const auto permission = a.optText("permission")) {
        if (*permission == "Public") update.permission = Permission::Public;
        else if (*permission != "Private") invalid("permission must be Public or Private");
    }
    if (update.set.empty() && update.remove.empty()) invalid("nothing to set or remove");
    // Sets and removals share one limit: 8 sets and 3 removals count as 11. Checking it first also
    // bounds the work of the key checks below.
    if (update.set.size() + update.remove.size() > settings_.maxKeysPerUpdate)
        throw ServiceError(ErrorCode::TooManyKeys,
                           "at most " + std::to_string(settings_.maxKeysPerUpdate) + " keys per update");
    std::set<std::string> seen;
    // Both loops below use this check with the same seen set, so a key that is both set and
    // removed in one update is refused as a duplicate.
    auto checkKey = [&](const std::string& key) {
        if (key.empty()) invalid("a key must not be empty");
        checkPlainText(key, "key");
        if (key.size() > settings_.maxKeyBytes)
            throw ServiceError(ErrorCode::KeyTooLong, "a key has more than " + std::to_string(settings_.maxKeyBytes) +
                                                          " bytes");
        if (!seen.insert(key).second) invalid("a key is named twice in one update");
    };
    for (const auto& [key, value] : update.set) {
        checkKey(key);
        if (!isValidUtf8(value)) invalid("a value must be text");
        // The limit counts bytes, not characters: an "é" in UTF-8 takes two.
        if (value.size() > settings_.maxValueBytes)
            throw ServiceError(ErrorCode::ValueTooLong, "the value of a key has more than " +
                                                            std::to_string(settings_.maxValueBytes) + " bytes");
    }
    for (const auto& key : update.remove) checkKey(key);
    return update;
}

void Service::applyDataUpdate(const std::string& playerId, const DataUpdate& update) {
    // The total depends on what the player already has stored, so only the store can judge it,
    // using the maxTotalBytes carried in update.
    if (store_.updateData(playerId, update) == DataUpdateResult::TooLarge)
        throw ServiceError(ErrorCode::DataTooLarge, "the player's data would pass " +
                                                        std::to_string(settings_.maxTotalDataBytes) + " bytes");
}

Json Service::updateUserData(const Json& args, const Caller& caller) {
    applyDataUpdate(caller.playerId, dataUpdateFrom(args, caller));
    return Json::object();
}

Json Service::fetchInventory(const Json& args, const Caller& caller) {
    // No argument is read; the temporary exists only for what the Args constructor does with args.
    Args{args};
    const auto stored = store_.balances(caller.playerId);
    Json currencies = Json::object();
    // The title's settings decide which currencies are listed. One without a stored balance shows
    // 0, and a stored code missing from the settings is left out.
    for (const auto& [code, start] : settings_.startingBalances) {
        const auto it = stored.find(code);
        currencies[code] = it == stored.end() ? 0 : it->second;
    }
    // Nothing in this title grants items, so the inventory is always empty.
    return Json{{"Inventory", Json::array()}, {"VirtualCurrency", currencies},
                {"VirtualCurrencyRechargeTimes", Json::object()}};
}

Json Service::addCurrency(const Json& args, const Caller& caller) { return changeCurrency(args, caller, true); }
Json Service::subtractCurrency(const Json& args, const Caller& caller) { return changeCurrency(args, caller, false); }

// The amount is given without a sign and add supplies the direction, so a negative amount cannot
// turn one operation into the other. Subtracting 30 from a balance of 10 stores -20.
Json Service::changeCurrency(const Json& args, const Caller& caller, bool add) {
    const Args a(args);
    const std::string code = a.text("currency");
    if (!settings_.startingBalances.count(code)) invalid("currency is not a currency of this title");
    const std::int64_t amount = a.integer("amount");
    // The amount is held in 64 bits, so the check sees the full number and the negation below
    // cannot overflow.
    if (amount < 0 || amount > INT32_MAX) invalid("amount must be 0 to 2147483647");
    // A balance may go below zero; the int32 range is the only bound.
    const auto balance = store_.changeBalance(caller.playerId, code, add ? amount : -amount, INT32_MIN, INT32_MAX);
    if (!balance) throw ServiceError(ErrorCode::OutOfRange, "the balance would leave the int32 range");
    return Json{{"PlayFabId", caller.playerId}, {"VirtualCurrency", code}, {"BalanceChange", add ? amount : -amount},
                {"Balance", *balance}};
}

// One currency for another in one step, so a failure between the two halves cannot take the
// one without giving the other.
Json Service::exchangeCurrency(const Json& args, const Caller& caller) {
    const Args a(args);
    const std::string from = a.text("currency"), to = a.text("toCurrency");
    for (const auto* code : {&from, &to})
        if (!settings_.startingBalances.count(*code)) invalid("currency is not a currency of this title");
    // With the same code on both sides the reply would have two balances for one currency.
    if (from == to) invalid("toCurrency must differ from currency");
    const std::int64_t amount = a.integer("amount"), toAmount = a.integer("toAmount");
    if (amount < 0 || amount > INT32_MAX || toAmount < 0 || toAmount > INT32_MAX)
        invalid("amount and toAmount must be 0 to 2147483647");
    // Both amounts are passed as non-negative numbers; their place in the call tells which is
    // taken and which is given. The pair holds the balance of from first, then that of to.
    const auto balances = store_.exchangeBalances(caller.playerId, from, amount, to, toAmount, INT32_MIN, INT32_MAX);
    if (!balances) throw ServiceError(ErrorCode::OutOfRange, "a balance would leave the int32 range");
    return Json{{"PlayFabId", caller.playerId}, {"VirtualCurrency", from},        {"Balance", balances->first},
                {"ToVirtualCurrency", to},      {"ToBalance", balances->second}};
}

Json Service::updateStatistics(const Json& args, const Caller& caller) {
    const Args a(args);
    const std::string name = a.text("statisticName");
    checkName(name, "statisticName");
    const std::int64_t value = a.integer("statisticValue");
    // The value is read as 64 bits so that one outside the range is refused here, not cut short by
    // the cast to int32 below.
    if (value < INT32_MIN || value > INT32_MAX) invalid("statisticValue must fit in 32 bits");
    const auto it = settings_.statisticAggregation.find(name);
    // A statistic with no configured aggregation uses Last.
    const Aggregation aggregation = it == settings_.statisticAggregation.end() ? Aggregation::Last : it->second;
    const auto stored =
        store_.updateStatistic(caller.playerId, name, static_cast<std::int32_t>(value), aggregation, clock_());
    // An int32 input can still fail here, because the aggregated result is what must fit. On
    // success the reply carries the stored value, which may differ from the one sent.
    if (!stored) throw ServiceError(ErrorCode::OutOfRange, "the statistic would leave the int32 range");
    return Json{{"StatisticName", name}, {"Value", *stored}};
}

}  // namespace backend
