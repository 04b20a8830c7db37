/*
 * Shows notifications through libnotify from one worker thread, so the caller does not wait for
 * the bus. The worker first probes the session bus; show meanwhile copies jobs into a queue
 * guarded by a mutex. If a service is found the worker presents the jobs in order, otherwise it
 * drops them and marks the presenter unavailable for good. Destruction discards what is still
 * queued and joins the worker.
 */
#include "platform/notifications/desktop_notifications.hpp"

#include <libnotify/notify.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/log.hpp"

namespace plat {
namespace {

namespace fs = std::filesystem;

constexpr const char* kServiceName = "org.freedesktop.Notifications";
// Applies to each call; the probe makes up to two, so it can wait about two seconds for replies.
constexpr int kProbeTimeoutMs = 1000;

// Without an address GIO would try to launch a bus of its own; a missing bus means no service.
bool sessionBusConfigured() {
    // A variable that is set but empty counts as unset. The fallback looks for a "bus" entry in
    // the runtime folder.
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

// On true the caller owns *out and must unref it; on false it is null. A floating args is consumed
// by the call. Passing the expected type makes GDBus refuse a reply of another shape, so the
// callers can unpack without checking.
bool busAnswers(GDBusConnection* bus, const char* method, GVariant* args, const GVariantType* type, GVariant** out) {
    GError* error = nullptr;
    *out = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, args, type, G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, &error);
    if (error) g_error_free(error);
    return *out != nullptr;
}

// Someone serves notifications on the session bus now, or the bus would start one.
bool serviceReachable() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return false;
    }
    // The game goes on when the desktop session's bus goes away under it.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    bool found = false;
    GVariant* reply = nullptr;
    if (busAnswers(bus, "NameHasOwner", g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(b)"), &reply)) {
        // Must be a gboolean, not a bool: g_variant_get writes a whole int through the pointer.
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        found = owned;
    }
    if (!found && busAnswers(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), &reply)) {
        GVariantIter* names = nullptr;
        const gchar* name = nullptr;
        g_variant_get(reply, "(as)", &names);
        // With "&s" the name points into the reply and is not freed per item, so the reply may be
        // released only after the loop.
        while (g_variant_iter_loop(names, "&s", &name))
            if (std::string(name) == kServiceName) found = true;
        g_variant_iter_free(names);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return found;
}

// Everything above Low is normal. Critical is never used, as desktops tend to keep such
// notifications on screen until they are dismissed.
NotifyUrgency urgencyOf(NotificationImportance importance) {
    switch (importance) {
        case NotificationImportance::Min:
        case NotificationImportance::Low:
            return NOTIFY_URGENCY_LOW;
        default:
            return NOTIFY_URGENCY_NORMAL;
    }
}

class DesktopNotifications final : public NotificationPresenter {
public:
    DesktopNotifications(std::string appName, fs::path iconDir)
        : appName_(std::move(appName)), iconDir_(std::move(iconDir)), worker_([this] { run(); }) {}

    // A job already being presented is finished before join returns; those still waiting are
    // dropped.
    ~DesktopNotifications() override {
        {
            // Setting the flag under the lock keeps the worker from testing its condition, missing
            // the wake-up and sleeping on while join waits.
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        worker_.join();
    }

    // Before the probe has finished, jobs are simply queued; its outcome decides whether they are
    // shown or dropped.
    void show(const NotificationChannel& channel, const ScheduledNotification& n) override {
        {
            std::lock_guard lock(mutex_);
            if (unavailable_ || stopping_) return;
            jobs_.push_back({channel, n});
        }
        wake_.notify_one();
    }

private:
    struct Job {
        NotificationChannel channel;
        ScheduledNotification notification;
    };

    void run() {
        // The order matters: without a configured bus GIO is not touched, and libnotify starts
        // only when a service was found.
        const bool ready = sessionBusConfigured() && serviceReachable() && notify_init(appName_.c_str());
        if (!ready) {
            eng::Log::info("Notifications: no desktop notification service; notifications go to the log only");
            // Flag and clear share one lock, so no job can slip in between and stay queued with
            // nobody to take it.
            std::lock_guard lock(mutex_);
            unavailable_ = true;
            jobs_.clear();
            return;
        }
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // Released before the slow call to the desktop; otherwise show would block on it.
            lock.unlock();
            present(job);
        }
        notify_uninit();
    }

    // Empty means no icon, whether none was named or the file is missing. The path is made
    // absolute because the service is another process with its own working folder.
    std::string iconPath(const std::string& name) const {
        if (name.empty()) return "";
        std::error_code ec;
        const fs::path p = iconDir_ / (name + ".png");
        return fs::exists(p, ec) ? fs::absolute(p, ec).string() : "";
    }

    void present(const Job& job) {
        const std::string icon = iconPath(job.notification.smallIcon);
        // A notification without a title reads under the game's name, as on a phone.
        NotifyNotification* n = notify_notification_new(appName_.c_str(), job.notification.body.c_str(),
                                                         icon.empty() ? nullptr : icon.c_str());
        notify_notification_set_urgency(n, urgencyOf(job.channel.importance));
        // The hint takes over the floating variant, so there is nothing to unref here.
        if (const std::string image = iconPath(job.notification.largeIcon); !image.empty())
            notify_notification_set_hint(n, "image-path", g_variant_new_string(image.c_str()));
        GError* error = nullptr;
        if (!notify_notification_show(n, &error)) {
            // Only the first of a run of failures is logged; a success arms the message again.
            if (!failureLogged_)
                eng::Log::error(std::string("Notifications: the desktop did not show one: ") +
                                (error ? error->message : "unknown error"));
            failureLogged_ = true;
        } else {
            failureLogged_ = false;
        }
        if (error) g_error_free(error);
        g_object_unref(n);
    }

    // Both are read by the worker without the lock, which holds only while they stay const.
    const std::string appName_;
    const fs::path iconDir_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool unavailable_ = false;
    bool stopping_ = false;
    bool failureLogged_ = false;  // worker only
    // Declared last so that the mutex, queue and flags exist before the thread starts in the
    // constructor's initialiser list.
    std::thread worker_;
};

}  // namespace

// Returns without waiting for the probe and is not null even when no service exists.
std::unique_ptr<NotificationPresenter> ConnectDesktopNotifications(std::string appName, fs::path iconDir) {
    return std::make_unique<DesktopNotifications>(std::move(appName), std::move(iconDir));
}

}  // namespace plat
