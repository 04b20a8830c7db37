// The desktop presenter against a notification service of the test's own on a private
// session bus; it never touches the bus of the user running the tests.
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log.hpp"
#include "platform/notifications/desktop_notifications.hpp"

// The program has to declare this itself; it hands the test's environment to the spawned bus
// daemon.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using plat::NotificationChannel;
using plat::NotificationImportance;
using plat::ScheduledNotification;

// Tries the condition every 20 ms. It is tested before the time limit, so one that already holds
// succeeds even with a limit of zero, and the call can overrun the limit by about one sleep.
template <typename F>
bool within(std::chrono::milliseconds limit, F&& ready) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Without a session bus the presenter must give up at once, never start a bus.
TEST(DesktopNotifications, WithoutASessionBusNothingIsShownAndTheLogSaysSo) {
    const fs::path dir = fs::temp_directory_path() / ("fs-notify-no-bus-" + std::to_string(::getpid()));
    // This empty directory becomes the runtime directory and the bus address is removed, so
    // neither of the usual ways to a session bus leads to the user's own. Both changes last for
    // the rest of the process.
    fs::create_directories(dir);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    eng::Log::setEcho(false);
    // Old entries must go, or the search below could find a message from before this test.
    eng::Log::clear();
    auto desktop = plat::ConnectDesktopNotifications("Flipstead", dir);
    ASSERT_TRUE(within(std::chrono::seconds(5), [] { return eng::Log::contains(
        "Notifications: no desktop notification service; notifications go to the log only"); }));
    // After giving up, the presenter must still accept a notification and simply return.
    desktop->show({"tavrinn", "Default Channel", NotificationImportance::High, ""},
                  {1, "Nobody sees this", 0, "tavrinn", "", ""});
    desktop.reset();
    fs::remove_all(dir);
}

// A minimal freedesktop notification server: answers what libnotify asks and keeps each
// notification it is sent.
class FakeNotificationServer {
public:
    struct Received {
        std::string appName, icon, summary, body;
        // A value no byte can have, so it marks a notification that came without an urgency hint.
        int urgency = -1;
        std::string imagePath;
    };

    // Returns only when the thread has either taken its place on the bus or failed, so serving()
    // has its final answer as soon as the object exists.
    explicit FakeNotificationServer(std::string address) : address_(std::move(address)) {
        thread_ = std::thread([this] { run(); });
        std::unique_lock lock(mutex_);
        started_.wait(lock, [this] { return state_ != State::Starting; });
    }
    ~FakeNotificationServer() {
        if (loop_) g_main_loop_quit(loop_);
        thread_.join();
    }
    bool serving() const { return state_ == State::Serving; }
    std::vector<Received> received() {
        // The bus thread adds to the list while the test polls it, so the caller gets a copy made
        // under the lock.
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    enum class State { Starting, Serving, Failed };

    // GDBus checks incoming calls and outgoing replies against this description, so its argument
    // types must agree with the variant formats used in onCall.
    static constexpr const char* kXml =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
        "</interface></node>";

    // A static function because GDBus takes a plain C callback; the server object comes back
    // through the last argument, as given at registration. It runs on the server's own thread,
    // from the main loop in run().
    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* params, GDBusMethodInvocation* call, gpointer self) {
        auto* me = static_cast<FakeNotificationServer*>(self);
        const std::string m = method;
        if (m == "GetCapabilities") {
            // The list must end in a null pointer, which is how the ^as format finds its length.
            const gchar* caps[] = {"body", nullptr};
            g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
        } else if (m == "GetServerInformation") {
            g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake", "test", "1", "1.2"));
        } else if (m == "Notify") {
            Received r;
            const gchar *app, *icon, *summary, *body;
            guint32 replaces = 0;
            gint32 timeout = 0;
            GVariantIter* actions = nullptr;
            GVariant* hints = nullptr;
            // The four strings are borrowed from params and are therefore copied into the record
            // below, while the iterator and the hints belong to this function and are released
            // after use.
            g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                          &timeout);
            r.appName = app;
            r.icon = icon;
            r.summary = summary;
            r.body = body;
            guchar urgency = 0;
            // The hint counts only if it is present as a byte; otherwise the record keeps its -1.
            if (g_variant_lookup(hints, "urgency", "y", &urgency)) r.urgency = urgency;
            const gchar* image = nullptr;
            // The text points into the hints, so it has to be copied before they are released
            // below.
            if (g_variant_lookup(hints, "image-path", "&s", &image)) r.imagePath = image;
            g_variant_iter_free(actions);
            g_variant_unref(hints);
            {
                // Recorded before the reply goes out, so a sender that has its answer can count on
                // the notification being in the list.
                std::lock_guard lock(me->mutex_);
                me->received_.push_back(r);
            }
            g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 1u));
        } else {
            // CloseNotification returns no values, so an empty reply is enough.
            g_dbus_method_invocation_return_value(call, nullptr);
        }
    }

    void run() {
        // GDBus delivers method calls to the context that was the thread's default when the object
        // was registered. With a context of its own the calls arrive in the loop run below; in the
        // global context no loop of this test would pick them up.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        // A private connection to the given address instead of the shared session connection. The
        // message bus flag makes it introduce itself to the daemon, without which it could not own
        // a name.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        bool ok = bus != nullptr;
        GDBusNodeInfo* node = ok ? g_dbus_node_info_new_for_xml(kXml, nullptr) : nullptr;
        static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
        // The short circuit matters: without a connection there is no node to take the interface
        // from. Registration returns 0 on failure.
        ok = ok && g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                                     &vtable, this, nullptr, nullptr) > 0;
        if (ok) {
            // The name is asked for after the object is registered, so a client that finds the
            // name also finds something that answers.
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
            ok = reply != nullptr;
            if (reply) g_variant_unref(reply);
        }
        if (error) g_error_free(error);
        // Created before the state is published, because the destructor uses it from the other
        // thread once the constructor has returned.
        loop_ = g_main_loop_new(context, FALSE);
        {
            std::lock_guard lock(mutex_);
            state_ = ok ? State::Serving : State::Failed;
        }
        started_.notify_all();
        // Blocks until the destructor quits the loop; after a failure the thread goes straight to
        // the cleanup.
        if (ok) g_main_loop_run(loop_);
        if (node) g_dbus_node_info_unref(node);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::string address_;
    std::mutex mutex_;
    std::condition_variable started_;
    State state_ = State::Starting;
    std::vector<Received> received_;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
};

// Starts a program found through PATH with both outputs discarded. Returns its process id, or 0 if
// it did not start; the caller must end the process and wait for it.
pid_t spawnQuiet(std::vector<std::string> argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    // posix_spawnp wants writable C strings. These point into argv, which is held by value and not
    // changed until after the spawn.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(DesktopNotifications, ADueNotificationReachesTheDesktopServiceWithItsIconsAndUrgency) {
    const fs::path root = fs::temp_directory_path() / ("fs-notify-bus-" + std::to_string(::getpid()));
    // Clears anything left by an earlier process that had the same id.
    fs::remove_all(root);
    fs::create_directories(root / "icons");
    fs::permissions(root, fs::perms::owner_all);
    // The files hold no real image. The test looks only at the paths sent, and a file has to be
    // there for its path to be sent.
    std::ofstream(root / "icons" / "icon_small.png") << "png";
    std::ofstream(root / "icons" / "icon_large.png") << "png";
    const fs::path socket = root / "bus";
    const std::string address = "unix:path=" + socket.string();
    // With --nofork the daemon stays the very process that was spawned, so the id kept here is the
    // right one to stop and wait for at the end.
    pid_t bus = spawnQuiet({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address});
    // The socket file is the sign that the daemon is up. If it does not appear within 5 s the test
    // is skipped, since a machine without the daemon says nothing about the presenter.
    if (!bus || !within(std::chrono::seconds(5), [&] { return fs::exists(socket); })) {
        if (bus) ::kill(bus, SIGTERM), ::waitpid(bus, nullptr, 0);
        GTEST_SKIP() << "a private session bus could not be started (is dbus-daemon installed?)";
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    eng::Log::setEcho(false);
    // Needed for the last check in the block: the test without a bus logs the very message that
    // must be absent here.
    eng::Log::clear();
    {
        // The service must own its name before the presenter connects and looks for one. Both are
        // gone at the end of the block, before the bus is stopped.
        FakeNotificationServer server(address);
        ASSERT_TRUE(server.serving());
        auto desktop = plat::ConnectDesktopNotifications("Flipstead", root / "icons");
        ScheduledNotification n{7, "Paint is done", 0, "tavrinn", "icon_small", "icon_large"};
        desktop->show({"tavrinn", "Default Channel", NotificationImportance::High, "Default notifications"}, n);
        n.body = "Quietly";
        // No icon file has this name, so the second notification must arrive without an image
        // path.
        n.largeIcon = "missing";
        desktop->show({"low", "Low", NotificationImportance::Low, ""}, n);
        // show() may return before the service has the notification, so the test waits for both to
        // arrive.
        ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return server.received().size() == 2; }));
        desktop.reset();
        const auto got = server.received();
        EXPECT_EQ(got[0].appName, "Flipstead");
        // The notification carries no title of its own, so the application name stands as the
        // summary.
        EXPECT_EQ(got[0].summary, "Flipstead");
        EXPECT_EQ(got[0].body, "Paint is done");
        EXPECT_EQ(got[0].icon, (root / "icons" / "icon_small.png").string());
        EXPECT_EQ(got[0].imagePath, (root / "icons" / "icon_large.png").string());
        // High importance becomes normal, not critical, which would be 2 in the desktop
        // notification standard.
        EXPECT_EQ(got[0].urgency, 1);  // normal
        EXPECT_EQ(got[1].body, "Quietly");
        EXPECT_EQ(got[1].imagePath, "");
        EXPECT_EQ(got[1].urgency, 0);  // low
        EXPECT_FALSE(eng::Log::contains("Notifications: no desktop notification service; notifications go to the log only"));
    }
    ::kill(bus, SIGTERM);
    ::waitpid(bus, nullptr, 0);
    fs::remove_all(root);
}

}  // namespace
