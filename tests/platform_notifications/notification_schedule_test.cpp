/*
 * Checks how a notification schedule keeps, delivers and reloads what it is given. The tests pass
 * the time in as a plain number, so delivery is exercised without waiting for a real clock.
 * Notifications go in through send, wait in pending under their id, and leave by being cancelled
 * or by deliverDue, which hands them to a presenter. A schedule built on a file path writes itself
 * out on flush, and the next one built on that path reads it back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log.hpp"
#include "platform/notifications/notification_schedule.hpp"

namespace {

namespace fs = std::filesystem;
using plat::NotificationChannel;
using plat::NotificationImportance;
using plat::NotificationSchedule;
using plat::ScheduledNotification;

struct Shown {
    std::string channel, channelName, body;
};

// The schedule takes ownership of its presenter, so the record lives in a vector owned by the
// test. That vector must outlive the schedule, which is why the test declares it first.
class RecordingPresenter final : public plat::NotificationPresenter {
public:
    explicit RecordingPresenter(std::vector<Shown>& out) : out_(out) {}
    void show(const NotificationChannel& c, const ScheduledNotification& n) override {
        out_.push_back({c.id, c.name, n.body});
    }

private:
    std::vector<Shown>& out_;
};

ScheduledNotification note(int32_t id, std::string body, double at) {
    return {id, std::move(body), at, "tavrinn", "icon_small", "icon_large"};
}

// The process id and the name keep parallel runs and tests apart. Removing the folder first clears
// leftovers from an earlier process that had the same id.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("fs-notes-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(NotificationSchedule, WhatIsScheduledSurvivesARestartWithItsChannel) {
    const fs::path dir = scratch("restart");
    const fs::path file = dir / "notifications.json";
    {
        NotificationSchedule s(file);
        s.registerChannel({"tavrinn", "Default Channel", NotificationImportance::High, "Default notifications"});
        s.send(note(1, "Paint is done", 1000.5));
        s.send(note(2, "Offers are waiting", 2000));
        s.send(note(1, "Paint is done again", 3000));  // same id: replaces
        s.send(note(3, "Gone", 4000));
        s.cancel(3);
        s.cancel(99);  // unknown: nothing happens
        ASSERT_TRUE(s.flush());
    }
    NotificationSchedule again(file);
    // Ids 1, 2 and 3 were sent and 3 was cancelled, so two remain. The at() calls below look up by
    // id, not by position.
    ASSERT_EQ(again.pending().size(), 2u);
    const ScheduledNotification& first = again.pending().at(1);
    EXPECT_EQ(first.body, "Paint is done again");
    EXPECT_EQ(first.fireUtc, 3000);
    EXPECT_EQ(first.channel, "tavrinn");
    EXPECT_EQ(first.smallIcon, "icon_small");
    EXPECT_EQ(first.largeIcon, "icon_large");
    EXPECT_EQ(again.pending().at(2).body, "Offers are waiting");
    ASSERT_EQ(again.channels().size(), 1u);
    EXPECT_EQ(again.channels()[0].name, "Default Channel");
    EXPECT_EQ(again.channels()[0].importance, NotificationImportance::High);
    EXPECT_EQ(again.channels()[0].description, "Default notifications");

    again.cancelAll();
    again.flush();
    EXPECT_TRUE(NotificationSchedule(file).pending().empty());
    fs::remove_all(dir);
}

TEST(NotificationSchedule, DueNotificationsAreShownOnceEarliestFirstAndLogged) {
    eng::Log::setEcho(false);
    eng::Log::clear();
    std::vector<Shown> shown;
    NotificationSchedule s;
    s.setPresenter(std::make_unique<RecordingPresenter>(shown));
    s.registerChannel({"tavrinn", "Default Channel", NotificationImportance::High, ""});
    s.send(note(1, "Later", 100));
    s.send(note(2, "Sooner", 50));
    s.send(note(3, "Much later", 200));
    ScheduledNotification elsewhere = note(4, "On no channel", 60);
    elsewhere.channel = "other";
    s.send(elsewhere);

    EXPECT_EQ(s.deliverDue(49), 0u);
    EXPECT_TRUE(s.isScheduled(1, 99));
    EXPECT_FALSE(s.isScheduled(1, 100));  // due: no longer waiting
    // A time equal to now counts as due: 50, 60 and 100 go out and 200 stays. The note for 60 was
    // sent last but is shown second.
    EXPECT_EQ(s.deliverDue(100), 3u);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].body, "Sooner");
    EXPECT_EQ(shown[0].channelName, "Default Channel");
    EXPECT_EQ(shown[1].channel, "other");
    EXPECT_EQ(shown[1].channelName, "");
    EXPECT_EQ(shown[2].body, "Later");
    EXPECT_TRUE(eng::Log::contains("Notification: Sooner"));
    EXPECT_EQ(s.deliverDue(150), 0u);
    ASSERT_EQ(s.pending().size(), 1u);
    EXPECT_TRUE(s.isScheduled(3, 150));
    // Id 1 was dropped on delivery, so even a time before its 100 finds nothing waiting.
    EXPECT_FALSE(s.isScheduled(1, 0));
}

TEST(NotificationSchedule, AnUnusableFileIsSetAsideAndTheScheduleStartsEmpty) {
    eng::Log::setEcho(false);
    const fs::path dir = scratch("corrupt");
    const fs::path file = dir / "notifications.json";
    // The texts fail at different depths: no JSON, a missing notifications list, an id of the
    // wrong type, and entries that lack most of their fields.
    for (const char* text : {"not json", R"({"channels":[]})", R"({"channels":[],"notifications":[{"id":"x"}]})",
                             R"({"channels":[{"id":"a"}],"notifications":[{"id":1,"body":"b"}]})"}) {
        SCOPED_TRACE(text);
        eng::Log::clear();
        // Without this, the check for the set-aside file could pass on the one from the round
        // before.
        fs::remove(dir / "notifications.json.corrupt");
        // The temporary stream closes at the end of the statement, so the text is written before
        // the schedule reads it.
        std::ofstream(file) << text;
        NotificationSchedule s(file);
        EXPECT_TRUE(s.pending().empty());
        EXPECT_TRUE(s.channels().empty());
        EXPECT_TRUE(eng::Log::mentions("is unusable"));
        EXPECT_TRUE(fs::exists(dir / "notifications.json.corrupt"));
        EXPECT_FALSE(fs::exists(file));
    }
    fs::remove_all(dir);
}

}  // namespace
