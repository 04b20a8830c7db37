/*
 * Plays whole launches of the game against a notification file on disk and checks what is left
 * scheduled. A Folder supplies the directory and the preferences that outlive a launch, while each
 * Launch builds its own world, reads the schedule from the file and runs one frame so that the
 * teasers go out. Scripted random draws fix the teaser texts. A text's character sum is its
 * notification id, which is how a launch finds an earlier one's teasers, and the later tests use
 * that id directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/time.hpp"
#include "engine/world.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "platform/notifications/notification_schedule.hpp"

namespace {

namespace fs = std::filesystem;
using game::LocalNotificationManager;

// One launch of the game: a world whose notification schedule is kept in `file`, with the
// service started from the first scene's designer data.
struct Launch {
    // The order matters: the schedule is installed before the service is added, and the address
    // lists are filled before the first frame, because that frame schedules the teasers. The draws
    // are used up in the order back-on-the-market address, city, price-drop address, price in
    // thousands, bedrooms, bathrooms. With 1, 0, 2, 55, 3, 1 that gives 2 Oak Ave, Detroit, 3 Pine
    // Rd, $55k, 3 bd and 1 ba.
    Launch(const fs::path& file, std::vector<double> draws) {
        eng::Log::setEcho(false);
        world.makeCurrent();
        random.script(std::move(draws));
        eng::Random::setCurrent(&random);
        plat::NotificationSchedule::install(world, std::make_unique<plat::NotificationSchedule>(file));
        eng::Object* o = world.createObject("LocalNotificationManager");
        notes = o->AddComponent<LocalNotificationManager>();
        // No script in these tests draws the index of the last entry, so "never" showing up in a
        // body would mean a wrong pick.
        notes->fullAddresses = {"1 Elm St Troy, NY", "2 Oak Ave Erie, PA", "3 Pine Rd Reno, NV", "never"};
        notes->basicAddresses = {"Detroit", "Austin", "never"};
        world.frame(1.0 / 30);
    }
    // The global generator points at a member, so it is reset before that member is destroyed.
    ~Launch() { eng::Random::setCurrent(nullptr); }
    plat::NotificationSchedule& schedule() { return plat::NotificationSchedule::of(world); }
    // Pending notifications are keyed by id, which depends on the text, so the bodies are sorted
    // to let tests compare them in alphabetical order.
    std::vector<std::string> bodies() {
        std::vector<std::string> out;
        for (const auto& [id, n] : schedule().pending()) out.push_back(n.body);
        std::sort(out.begin(), out.end());
        return out;
    }

    eng::World world;
    eng::Random random{3};
    LocalNotificationManager* notes;
};

// Declared before any Launch in a test, so the preferences and the directory are still there when
// a second launch starts. The process id in the name keeps parallel test runs apart, and leftovers
// under the same name are removed first.
struct Folder {
    Folder() : dir(fs::temp_directory_path() / ("fs-local-notes-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::Prefs::setCurrent(&prefs);
    }
    ~Folder() {
        eng::Prefs::setCurrent(nullptr);
        fs::remove_all(dir);
    }
    fs::path dir;
    eng::Prefs prefs;
};

TEST(LocalNotifications, EachLaunchReplacesTheLastLaunchsMarketTeasers) {
    Folder f;
    const fs::path file = f.dir / "notifications.json";
    // A notification the teasers must leave alone.
    {
        plat::NotificationSchedule kept(file);
        // Id 1 is far below the character sum of any teaser text, so no teaser can replace this
        // one by accident. The fire time of 4e9 lies far ahead, which keeps it pending through
        // both launches.
        kept.send({1, "Paint is done", 4e9, "tavrinn", "", ""});
    }
    // The lambda ends the first launch before the second begins, so the second knows the earlier
    // teasers only through the file and the preferences.
    const double start = [&] {
        Launch first(file, {1, 0, 2, 55, 3, 1});
        EXPECT_EQ(first.bodies(), (std::vector<std::string>{"Back on the market: 2 Oak Ave Erie, PA",
                                                             "New home in Detroit: $55k, 3 bd, 1 ba", "Paint is done",
                                                             "Price Drop: 3 Pine Rd Reno, NV"}));
        const double now = eng::Time::nowUtc();
        const struct {
            const char* key;
            // Seconds from the launch: 5 hours, 14 hours and 55 hours.
            double delay;
        } teasers[] = {{"newhome", 18000}, {"backonthemarket", 50400}, {"pricedrop", 198000}};
        for (const auto& t : teasers) {
            SCOPED_TRACE(t.key);
            // The preferences keep each teaser's full text under its key, and the id is worked out
            // again from that text. This is the trail the next launch follows to take the old
            // teaser back.
            const std::string text = f.prefs.getString(t.key);
            const auto& n = first.schedule().pending().at(LocalNotificationManager::GetUniqueId(text));
            // The launch has already run a frame of 1/30 s since scheduling, so the match is
            // allowed to be off by a tenth of a second.
            EXPECT_NEAR(n.fireUtc, now + t.delay, 0.1);
            EXPECT_EQ(n.channel, "tavrinn");
            EXPECT_EQ(n.smallIcon, "icon_small");
            EXPECT_EQ(n.largeIcon, "icon_large");
        }
        const auto& channels = first.schedule().channels();
        EXPECT_EQ(channels.size(), 1u);
        EXPECT_EQ(channels.at(0).id, "tavrinn");
        EXPECT_EQ(channels.at(0).name, "Default Channel");
        EXPECT_EQ(channels.at(0).importance, plat::NotificationImportance::High);
        EXPECT_EQ(channels.at(0).description, "Default notifications");
        return now;
    }();
    ASSERT_GT(start, 0);

    // The same file and preferences with other draws: the three old teasers must be gone and
    // "Paint is done" must remain.
    Launch second(file, {0, 1, 0, 89, 4, 2});
    EXPECT_EQ(second.bodies(),
              (std::vector<std::string>{"Back on the market: 1 Elm St Troy, NY", "New home in Austin: $89k, 4 bd, 2 ba",
                                        "Paint is done", "Price Drop: 1 Elm St Troy, NY"}));
    EXPECT_EQ(f.prefs.getString("newhome"), "New home in Austin: $89k, 4 bd, 2 ba");
}

TEST(LocalNotifications, AFirstLaunchTakesBackTheDefaultTeasers) {
    Folder f;
    const fs::path file = f.dir / "notifications.json";
    {
        // The preferences are empty here, so the launch has no remembered texts to go by. It must
        // take back these fixed default texts instead, found by the ids their characters add up
        // to.
        plat::NotificationSchedule earlier(file);
        for (const char* text : {"New home in Detroit: $50k-72k, 4 bd, 2 ba",
                                 "Back on the market: 453 Halifax Road Livingston, NJ 07039",
                                 "Price Drop: 42 W. Clark Lane Little Rock, AR 72209"})
            earlier.send({LocalNotificationManager::GetUniqueId(text), text, 4e9, "tavrinn", "", ""});
    }
    Launch launch(file, {0, 0, 0, 40, 2, 1});
    EXPECT_EQ(launch.bodies(),
              (std::vector<std::string>{"Back on the market: 1 Elm St Troy, NY", "New home in Detroit: $40k, 2 bd, 1 ba",
                                        "Price Drop: 1 Elm St Troy, NY"}));
}

TEST(LocalNotifications, ATextsIdIsTheSumOfItsCharactersSoAnAnagramReplacesIt) {
    const struct {
        const char* text;
        // The sum runs over UTF-16 units, not UTF-8 bytes: the two bytes C3 A9 count as the single
        // unit 0xE9, and the four-byte emoji counts as its two surrogates, 0xD83D + 0xDE00 =
        // 112189.
        int32_t id;
    } ids[] = {{"", 0}, {"A", 65}, {"ab", 97 + 98}, {"ba", 97 + 98}, {"\xC3\xA9", 0xE9},
               {"\xE2\x82\xAC", 0x20AC}, {"\xF0\x9F\x98\x80", 0xD83D + 0xDE00}};
    for (const auto& c : ids) EXPECT_EQ(LocalNotificationManager::GetUniqueId(c.text), c.id) << c.text;

    Folder f;
    Launch launch(f.dir / "notifications.json", {});
    LocalNotificationManager* notes = launch.notes;
    // Drops the teasers the launch has just scheduled, so the exact comparison below sees this
    // test's notifications alone.
    notes->ClearNotifications();
    // Both texts add up to 860 (406 for "Roof", 32 for the space, 422 for "done"), so the second
    // takes the place of the first. Lookup and cancelling go by the same id, so either text finds
    // or removes whichever is scheduled.
    notes->CreateNotification("Roof done", 9.9f, "");
    notes->CreateNotification("done Roof", 30, "ignored");
    ASSERT_EQ(launch.bodies(), (std::vector<std::string>{"done Roof"}));
    EXPECT_TRUE(notes->HasNotification("Roof done"));
    notes->CancelNotification("Roof done");
    EXPECT_FALSE(notes->HasNotification("done Roof"));
}

TEST(LocalNotifications, ANotificationFiresAtItsWholeSecondAndIsNoLongerScheduled) {
    Folder f;
    Launch launch(f.dir / "notifications.json", {});
    LocalNotificationManager* notes = launch.notes;
    notes->ClearNotifications();
    eng::Log::clear();
    const double start = eng::Time::nowUtc();
    // The delay is cut to whole seconds, not rounded: 2.9 becomes 2. No frame runs between reading
    // the clock and this call, which is why the check below can be as tight as 1e-6.
    notes->CreateNotification("Paint is done", 2.9f, "");
    // Here the id comes from the first argument rather than the body, so the amount in the text
    // can change without losing track of the notification.
    notes->CreateNotificationWithId("notify_collect_money", "You have 1,200$ to collect from your rental properties",
                                    60);
    EXPECT_NEAR(notes->scheduled().at(LocalNotificationManager::GetUniqueId("Paint is done")).fireUtc, start + 2, 1e-6);
    EXPECT_EQ(notes->scheduled().at(LocalNotificationManager::GetUniqueId("notify_collect_money")).body,
              "You have 1,200$ to collect from your rental properties");

    while (eng::Time::nowUtc() < start + 1.9) launch.world.frame(1.0 / 30);
    // Frames are 1/30 s long, so the loops stop just short of the two-second mark and then just
    // past it. Firing must both log the text and remove the entry, leaving the 60-second one.
    EXPECT_TRUE(notes->HasNotification("Paint is done"));
    EXPECT_FALSE(eng::Log::contains("Notification: Paint is done"));
    while (eng::Time::nowUtc() < start + 2.1) launch.world.frame(1.0 / 30);
    EXPECT_FALSE(notes->HasNotification("Paint is done"));
    EXPECT_TRUE(eng::Log::contains("Notification: Paint is done"));
    EXPECT_EQ(notes->scheduled().size(), 1u);

    notes->CancelNotificationById("notify_collect_money");
    EXPECT_TRUE(notes->scheduled().empty());
}

}  // namespace
