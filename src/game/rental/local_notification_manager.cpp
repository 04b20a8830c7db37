/*
 * Turns texts into device notifications and passes them to the notification schedule of the
 * component's world, which holds the pending ones. The id of each is computed from a string, so no
 * table of ids is kept and a caller can cancel with the string alone. At start the teasers of the
 * previous launch are cancelled through their texts in the local settings, then new ones are
 * drawn, stored and scheduled. The public calls all end in the same schedule, so clearing it
 * removes the teasers too.
 */
#include "game/rental/local_notification_manager.hpp"

#include <cmath>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/time.hpp"
#include "engine/world.hpp"

namespace game {

namespace {

// One market teaser: the settings key that holds its last text, the text assumed when nothing is
// stored, and the delay in seconds. The three delays come to 5, 14 and 55 hours after the start.
struct Teaser {
    const char* key;
    const char* fallback;
    double delay;
};
// The text scheduled last is kept under its key, so the next launch can take it back.
constexpr Teaser kNewHome{"newhome", "New home in Detroit: $50k-72k, 4 bd, 2 ba", 18000};
constexpr Teaser kBackOnTheMarket{"backonthemarket", "Back on the market: 453 Halifax Road Livingston, NJ 07039", 50400};
constexpr Teaser kPriceDrop{"pricedrop", "Price Drop: 42 W. Clark Lane Little Rock, AR 72209", 198000};

constexpr const char* kSmallIcon = "icon_small";
constexpr const char* kLargeIcon = "icon_large";

// Decodes UTF-8 and adds up the UTF-16 code units (a character past U+FFFF is two).
int32_t utf16Sum(const std::string& s) {
    // Unsigned, so that a long text wraps around instead of overflowing a signed number. Order
    // does not count in a sum: "ab" and "ba" both give 195.
    uint32_t sum = 0;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t n = 1;
        // Each length test also checks that the whole sequence fits in the string. A sequence cut
        // off at the end falls through and its lead byte is counted as it stands, so the loop does
        // not read past the end.
        if (c >= 0xF0 && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            // The masks keep the payload bits and also drop the sign bits a negative char brings
            // along: the bytes C3 A9 give 3 * 64 + 41 = 233.
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            n = 2;
        }
        if (cp > 0xFFFF) {
            // Splits the character into its surrogate pair: U+1F600 leaves 0xF600, which adds
            // 0xD83D and 0xDE00 to the sum.
            cp -= 0x10000;
            sum += 0xD800u + (cp >> 10);
            sum += 0xDC00u + (cp & 0x3FFu);
        } else {
            sum += cp;
        }
        i += n;
    }
    return static_cast<int32_t>(sum);
}

}  // namespace

void LocalNotificationManager::Awake() { ClaimInstance(this); }

void LocalNotificationManager::Start() {
    scheduleTeasers();
    schedule().registerChannel({default_channel, "Default Channel", plat::NotificationImportance::High,
                                "Default notifications"});
}

void LocalNotificationManager::scheduleTeasers() {
    // Must come before the new texts are stored, as the old ones are the only way back to the old
    // ids. It also comes before the check for addresses, so old teasers are withdrawn even when no
    // new ones can be made.
    for (const Teaser& t : {kNewHome, kBackOnTheMarket, kPriceDrop})
        CancelNotification(eng::Prefs::GetString(t.key, t.fallback));
    if (fullAddresses.empty() || basicAddresses.empty()) {
        eng::Log::info("LocalNotificationManager: no addresses for the market teasers");
        return;
    }
    // The last entry of each list is never drawn.
    const auto pick = [](const std::vector<std::string>& list) {
        // Returns a copy of the entry. The upper bound is left out of the draw: a list of three
        // gives index 0 or 1.
        return list[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list.size()) - 1))];
    };
    // Binding the returned copies to const references keeps them alive until the function ends.
    const std::string& back = pick(fullAddresses);
    const std::string& place = pick(basicAddresses);
    const std::string& drop = pick(fullAddresses);
    // In thousands, from 40 to 89. Bedrooms run from 2 to 4 and bathrooms from 1 to 2, because the
    // upper bounds are left out.
    const int price = eng::Random::Range(40, 90);
    const int bedrooms = eng::Random::Range(2, 5);
    const int bathrooms = eng::Random::Range(1, 3);
    const std::string newHome = "New home in " + place + ": $" + std::to_string(price) + "k, " +
                                std::to_string(bedrooms) + " bd, " + std::to_string(bathrooms) + " ba";
    const std::string backOnTheMarket = "Back on the market: " + back;
    const std::string priceDrop = "Price Drop: " + drop;
    // What is stored must match the scheduled text to the letter, since the next launch computes
    // the id to cancel from it.
    eng::Prefs::SetString(kNewHome.key, newHome);
    eng::Prefs::SetString(kBackOnTheMarket.key, backOnTheMarket);
    eng::Prefs::SetString(kPriceDrop.key, priceDrop);
    schedule(GetUniqueId(newHome), newHome, kNewHome.delay);
    schedule(GetUniqueId(backOnTheMarket), backOnTheMarket, kBackOnTheMarket.delay);
    schedule(GetUniqueId(priceDrop), priceDrop, kPriceDrop.delay);
}

int32_t LocalNotificationManager::GetUniqueId(const std::string& text) { return utf16Sum(text); }

plat::NotificationSchedule& LocalNotificationManager::schedule() const {
    return plat::NotificationSchedule::of(world());
}

void LocalNotificationManager::schedule(int32_t id, std::string body, double delaySeconds) {
    plat::ScheduledNotification n;
    n.id = id;
    n.body = std::move(body);
    // The delay becomes a fixed UTC time here, counted in seconds from this call.
    n.fireUtc = eng::Time::nowUtc() + delaySeconds;
    n.channel = default_channel;
    n.smallIcon = kSmallIcon;
    n.largeIcon = kLargeIcon;
    schedule().send(std::move(n));
}

void LocalNotificationManager::CreateNotification(std::string _notificationBody, float _notificationDelay,
                                                  std::string category) {
    // The id is taken before the body is moved away. The delay loses its fraction: 90.7 becomes 90
    // seconds.
    const int32_t id = GetUniqueId(_notificationBody);
    schedule(id, std::move(_notificationBody), std::trunc(static_cast<double>(_notificationDelay)));
}

void LocalNotificationManager::CreateNotificationWithId(std::string id, std::string body, int timeDelay) {
    // The id comes from the caller's string and not from the body, so a new body under the same
    // string keeps the id. Cancel it with that string, not with the text shown.
    schedule(GetUniqueId(id), std::move(body), timeDelay);
}

bool LocalNotificationManager::HasNotification(const std::string& _notificationBody) {
    return schedule().isScheduled(GetUniqueId(_notificationBody), eng::Time::nowUtc());
}

void LocalNotificationManager::CancelNotification(const std::string& _notificationBody) {
    schedule().cancel(GetUniqueId(_notificationBody));
}

void LocalNotificationManager::CancelNotificationById(const std::string& id) { schedule().cancel(GetUniqueId(id)); }

void LocalNotificationManager::ClearNotifications() { schedule().cancelAll(); }

const std::map<int32_t, plat::ScheduledNotification>& LocalNotificationManager::scheduled() const {
    return schedule().pending();
}

void LocalNotificationManager::describe(eng::Describe<LocalNotificationManager>& d) {
    using L = LocalNotificationManager;
    d.field("fullAddresses", &L::fullAddresses);
    d.field("basicAddresses", &L::basicAddresses);
    d.method("CreateNotification", &L::CreateNotification);
    d.method("CreateNotificationWithId", &L::CreateNotificationWithId);
    d.method("HasNotification", &L::HasNotification);
    d.method("CancelNotification", &L::CancelNotification);
    d.method("CancelNotificationById", &L::CancelNotificationById);
    d.method("ClearNotifications", &L::ClearNotifications);
}

ENG_COMPONENT(LocalNotificationManager);

}  // namespace game
