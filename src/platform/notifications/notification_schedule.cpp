/*
 * Holds channels and pending notifications, mirrors them to a JSON file and hands over those that
 * are due. Changes only alter memory and mark it unsaved; the frame-end handler then delivers and
 * flushes, so many changes in one frame cost one write. The earliest due time is kept beside the
 * map, so it must be recomputed whenever the map changes. There is no locking, so the calls must
 * come from one thread.
 */
#include "platform/notifications/notification_schedule.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/atomic_file.hpp"
#include "engine/json_text.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"

namespace plat {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormat = 1;

json toJson(const NotificationChannel& c) {
    return {{"id", c.id}, {"name", c.name}, {"importance", static_cast<int32_t>(c.importance)},
            {"description", c.description}};
}

json toJson(const ScheduledNotification& n) {
    return {{"id", n.id},           {"body", n.body},           {"fireUtc", n.fireUtc},
            {"channel", n.channel}, {"smallIcon", n.smallIcon}, {"largeIcon", n.largeIcon}};
}

// Throws on a member of the wrong kind; a missing one keeps its default.
NotificationChannel channelFrom(const json& j) {
    NotificationChannel c;
    // The id has no default: at throws when it is missing, and load then sets the whole file
    // aside.
    c.id = j.at("id").get<std::string>();
    c.name = j.value("name", "");
    // Clamped before the cast, so a stored 7 is read as 3 and a stored -1 as 0.
    c.importance = static_cast<NotificationImportance>(
        std::clamp(j.value("importance", static_cast<int32_t>(NotificationImportance::Default)), 0, 3));
    c.description = j.value("description", "");
    return c;
}

// Id, body and fireUtc are required and throw when missing; the other three fall back to empty.
ScheduledNotification notificationFrom(const json& j) {
    ScheduledNotification n;
    n.id = j.at("id").get<int32_t>();
    n.body = j.at("body").get<std::string>();
    n.fireUtc = j.at("fireUtc").get<double>();
    n.channel = j.value("channel", "");
    n.smallIcon = j.value("smallIcon", "");
    n.largeIcon = j.value("largeIcon", "");
    return n;
}

}  // namespace

NotificationSchedule::NotificationSchedule() = default;

NotificationSchedule::NotificationSchedule(fs::path file) : file_(std::move(file)) { load(); }

// Saves changes made after the last frame end. A failed write is caught in flush, so it does not
// throw out of the destructor.
NotificationSchedule::~NotificationSchedule() { flush(); }

// Falls back to a schedule without a file, so callers work in a world where none was installed;
// its entries live in memory only.
NotificationSchedule& NotificationSchedule::of(eng::World& world) {
    if (auto* s = world.service<NotificationSchedule>()) return *s;
    return install(world, std::make_unique<NotificationSchedule>());
}

NotificationSchedule& NotificationSchedule::install(eng::World& world, std::unique_ptr<NotificationSchedule> schedule) {
    // Must be asked before setService, after which a schedule is always present. Without the test
    // each install would add another frame-end handler.
    const bool first = world.service<NotificationSchedule>() == nullptr;
    NotificationSchedule& s = world.setService(std::move(schedule));
    // One handler serves whichever schedule is installed by then.
    if (first)
        world.onFrameEnd([&world] {
            if (auto* current = world.service<NotificationSchedule>()) {
                current->deliverDue(world.clock().wallUtc());
                current->flush();
            }
        });
    return s;
}

void NotificationSchedule::load() {
    std::error_code ec;
    // Removes what an interrupted save may have left behind; the real file is untouched by that.
    fs::remove(eng::atomicTempPath(file_), ec);
    if (!fs::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        const json j = eng::parseJsonText<json>(text.str());
        for (const json& c : j.at("channels")) registerChannel(channelFrom(c));
        for (const json& n : j.at("notifications")) {
            ScheduledNotification read = notificationFrom(n);
            // If an id occurs twice in the file, the later entry wins.
            pending_[read.id] = std::move(read);
        }
    } catch (const std::exception& e) {
        // The fault may come after some entries were read, so both containers are emptied rather
        // than left half filled.
        pending_.clear();
        channels_.clear();
        const fs::path aside(file_.string() + ".corrupt");
        // Moved away so that the next save does not overwrite the unusable file.
        fs::rename(file_, aside, ec);
        eng::Log::error(fmt::format("Notifications: {} is unusable ({}); set aside as {}, starting empty",
                                    file_.string(), e.what(), aside.string()));
    }
    findNextDue();
    // registerChannel has set the flag while reading; what came from the file need not be written
    // back.
    unsaved_ = false;
}

// 0 stands for nothing pending. Example: times 300, 120 and 200 leave nextDue_ at 120.
void NotificationSchedule::findNextDue() {
    nextDue_ = 0;
    for (const auto& [id, n] : pending_)
        if (nextDue_ == 0 || n.fireUtc < nextDue_) nextDue_ = n.fireUtc;
}

void NotificationSchedule::changed() {
    unsaved_ = true;
    findNextDue();
}

// A known id is replaced in place and keeps its position. Due times are not affected, so the flag
// is set directly instead of through changed.
void NotificationSchedule::registerChannel(NotificationChannel channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
    if (it != channels_.end())
        *it = std::move(channel);
    else
        channels_.push_back(std::move(channel));
    unsaved_ = true;
}

// An id that is already pending is replaced, so sending again moves the notification to its new
// time.
void NotificationSchedule::send(ScheduledNotification n) {
    const int32_t id = n.id;
    pending_[id] = std::move(n);
    changed();
}

void NotificationSchedule::cancel(int32_t id) {
    if (pending_.erase(id)) changed();
}

void NotificationSchedule::cancelAll() {
    if (pending_.empty()) return;
    pending_.clear();
    changed();
}

// The exact opposite of the <= test in deliverDue: one whose time has come no longer counts, even
// before the frame end delivers it.
bool NotificationSchedule::isScheduled(int32_t id, double nowUtc) const {
    auto it = pending_.find(id);
    return it != pending_.end() && it->second.fireUtc > nowUtc;
}

size_t NotificationSchedule::deliverDue(double nowUtc) {
    // Lets a frame with nothing due leave without walking the map. With nextDue_ at 120, a time of
    // 119.5 returns 0 and 120 delivers.
    if (pending_.empty() || nextDue_ > nowUtc) return 0;
    std::vector<ScheduledNotification> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.fireUtc <= nowUtc) {
            due.push_back(std::move(it->second));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Equal times keep the order in which they were taken from the map.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.fireUtc < b.fireUtc; });
    // Comes before the presenter is called, so map and due time already agree when outside code
    // runs.
    changed();
    for (const auto& n : due) {
        eng::Log::info("Notification: " + n.body);
        if (!presenter_) continue;
        auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == n.channel; });
        // A notification whose channel was never registered is still shown, with that id and
        // default settings.
        NotificationChannel unregistered;
        unregistered.id = n.channel;
        presenter_->show(it != channels_.end() ? *it : unregistered, n);
    }
    return due.size();
}

// True also when there was nothing to write or the schedule has no file.
bool NotificationSchedule::flush() {
    if (!unsaved_ || file_.empty()) return true;
    json j{{"format", kFormat}, {"channels", json::array()}, {"notifications", json::array()}};
    for (const auto& c : channels_) j["channels"].push_back(toJson(c));
    for (const auto& [id, n] : pending_) j["notifications"].push_back(toJson(n));
    try {
        eng::writeAtomically(file_, j.dump(2));
    } catch (const std::exception& e) {
        // Kept in memory; the next change tries again.
        if (!failureLogged_) eng::Log::error(fmt::format("Notifications: save failed: {}", e.what()));
        failureLogged_ = true;
        // Cleared although nothing was saved; otherwise every frame end would try the failing
        // write again.
        unsaved_ = false;
        return false;
    }
    failureLogged_ = false;
    unsaved_ = false;
    return true;
}

}  // namespace plat
