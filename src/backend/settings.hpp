#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace backend {

// How a statistic update combines with the stored value.
enum class Aggregation { Last, Sum };

// How hard password hashing works. Interactive is what players get; Minimum exists so the
// test suite does not spend seconds per sign-up.
enum class PasswordHashStrength { Interactive, Minimum };

// Title settings and safe bounds. Every bound here is checked before anything is written.
struct ServiceSettings {
    std::string titleId = "flipstead";

    // Balances every new account starts with: enough cash for a first house.
    std::map<std::string, std::int32_t> startingBalances{{"CH", 250000}, {"GM", 50}};

    // "SoldHouses" is sent as 1 per sale, so it accumulates; everything else keeps the last value.
    std::map<std::string, Aggregation> statisticAggregation{{"SoldHouses", Aggregation::Sum}};

    std::size_t maxKeysPerUpdate = 16;              // keys set plus keys removed in one update
    std::size_t maxKeyBytes = 128;
    std::size_t maxValueBytes = 256 * 1024;
    std::size_t maxTotalDataBytes = 4 * 1024 * 1024;  // keys and values of one player together
    std::size_t maxLeaderboardRows = 100;
    std::size_t minDisplayNameChars = 1;
    std::size_t maxDisplayNameChars = 25;
    std::size_t minPasswordChars = 6;
    std::size_t maxPasswordChars = 100;
    std::size_t maxPushTextChars = 1000;
    std::size_t maxKeysPerRead = 100;
    std::size_t maxPushMessagesPerPoll = 50;
    std::size_t maxUrlBytes = 2048;
    std::size_t maxDeviceIdBytes = 256;

    std::int64_t sessionLifetimeSeconds = 24 * 3600;
    std::int64_t socialTokenLifetimeSeconds = 60 * 24 * 3600;
    std::int64_t recoveryTokenLifetimeSeconds = 3600;
    // A change sent again under the same request key within this time is answered with the
    // reply it had, instead of being made twice (a client resends when a reply is lost).
    std::int64_t keptReplySeconds = 24 * 3600;
    std::size_t maxRequestKeyBytes = 64;

    // Failed e-mail sign-ins allowed within the window, for one account and for one caller
    // address; past either, sign-ins are refused until enough failures have left the window.
    // Zero turns a limit off.
    std::size_t maxFailedSignInsPerAccount = 5;
    std::size_t maxFailedSignInsPerAddress = 20;
    std::int64_t failedSignInWindowSeconds = 15 * 60;

    // Personal data: only the owner reads these keys, whatever permission they were written with.
    std::set<std::string> privateDataKeys{"Email", "Facebook Email"};

    PasswordHashStrength passwordHashStrength = PasswordHashStrength::Interactive;
    // Argon2id work per password; zero takes the values of passwordHashStrength.
    unsigned long long passwordOpsLimit = 0;
    std::size_t passwordMemLimit = 0;

    // Where content files live; their download URLs point here.
    std::filesystem::path contentDir;
    std::string defaultCatalogVersion = "main";
    // Sender of the password-recovery mails written to the outbox.
    std::string mailFrom = "no-reply@flipstead.invalid";
    // When set, push polls must name this application id.
    std::string pushAppId;
    // The key the purchase store signs its receipts with; empty takes no receipts.
    std::string receiptKey;
    std::size_t maxReceiptBytes = 4096;
};

}  // namespace backend
