#pragma once
// The device's notification service as the game sees it: notifications scheduled under an
// explicit id, replaced by a later one of the same id, cancelled by id or all at once, and
// kept in a file of the data folder so they survive a restart. A notification falls due at
// its fire time while the game runs: it is written to the log and handed to the desktop's
// notification service where one runs.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace plat {

enum class NotificationImportance : int32_t { Min = 0, Low = 1, Default = 2, High = 3 };

struct NotificationChannel {
    std::string id;
    std::string name;
    NotificationImportance importance = NotificationImportance::Default;
    std::string description;
};

struct ScheduledNotification {
    int32_t id = 0;
    std::string body;
    double fireUtc = 0;  // seconds since 1970-01-01 UTC
    std::string channel;
    std::string smallIcon;
    std::string largeIcon;
};

// Shows what falls due; the desktop's notification service is one.
class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    virtual void show(const NotificationChannel& channel, const ScheduledNotification& n) = 0;
};

class NotificationSchedule {
public:
    NotificationSchedule();  // in memory only
    // Kept in `file`; what it holds is read now. A file that cannot be read is logged and
    // set aside, and the schedule starts empty.
    explicit NotificationSchedule(std::filesystem::path file);
    ~NotificationSchedule();  // writes what is not kept yet
    NotificationSchedule(const NotificationSchedule&) = delete;
    NotificationSchedule& operator=(const NotificationSchedule&) = delete;

    // The world's schedule: the one installed as its service, else a new one in memory.
    // Either way it delivers at the end of each frame on the world's clock.
    static NotificationSchedule& of(eng::World& world);
    // Installs `schedule` as the world's, delivering at the end of each frame.
    static NotificationSchedule& install(eng::World& world, std::unique_ptr<NotificationSchedule> schedule);

    void setPresenter(std::unique_ptr<NotificationPresenter> presenter) { presenter_ = std::move(presenter); }

    void registerChannel(NotificationChannel channel);  // replaces one of the same id
    // Schedules `n`, replacing a scheduled one of the same id.
    void send(ScheduledNotification n);
    void cancel(int32_t id);
    void cancelAll();
    // Scheduled and not yet due at `nowUtc`.
    bool isScheduled(int32_t id, double nowUtc) const;

    // Scheduled ones by id, due ones included until they are delivered.
    const std::map<int32_t, ScheduledNotification>& pending() const { return pending_; }
    const std::vector<NotificationChannel>& channels() const { return channels_; }

    // Delivers every notification due by `nowUtc`, earliest first, and drops it; answers how many.
    size_t deliverDue(double nowUtc);
    // Writes the schedule to its file if it changed; false when that failed.
    bool flush();

private:
    void load();
    void findNextDue();
    void changed();

    std::filesystem::path file_;
    std::map<int32_t, ScheduledNotification> pending_;
    std::vector<NotificationChannel> channels_;
    std::unique_ptr<NotificationPresenter> presenter_;
    double nextDue_ = 0;  // earliest fire time, 0 when nothing is scheduled
    bool unsaved_ = false;
    bool failureLogged_ = false;
};

}  // namespace plat
