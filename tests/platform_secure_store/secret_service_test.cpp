// Runs the store against a real secret service on a private session bus of its own, when one
// can be started here; it never touches the bus or keyring of the user running the tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/log.hpp"
#include "platform/secure_store/secret_service.hpp"
#include "platform/secure_store/secure_store.hpp"

// Handed to the programs started below, so variables changed with setenv before a spawn reach
// them.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using plat::SecureStore;

// Looks for an executable in the PATH folders, with a short default list when PATH is unset. For
// "/a:/b" the loop tries 0 to 2, then 3 to 5; start becomes 6, past the length of 5, and the
// search ends. The last folder has no colon after it, so std::min turns the failed find into the
// string's length.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts `argv` with its output silenced and `input` on its standard input; 0 on failure.
pid_t spawn(std::vector<std::string> argv, const std::string& input = "") {
    // The read end becomes the child's standard input and the parent writes to the other end.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    // The child must not hold the write end itself, or it would never see the end of its input.
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp wants mutable, null-terminated pointers, which is why argv is taken by value;
    // the pointers stay valid while argv is unchanged.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno, and pid is not to be relied
    // on after a failure, so it is put back to 0.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    // A short input fits in the pipe's buffer, so the write does not wait for the child to read.
    // Closing the end afterwards marks the end of input.
    if (!input.empty()) [[maybe_unused]] auto n = ::write(pipeFds[1], input.data(), input.size());
    ::close(pipeFds[1]);
    return pid;
}

// The guard matters because kill with pid 0 would signal the whole process group of the tests.
// Waiting reaps the child, and zeroing the caller's variable makes a second stop harmless.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = 0;
}

// Polls ready about every 50 ms and checks it at least once, even with a limit of zero. The limit
// is looked at between polls, so the total wait can run over by one sleep and one call of ready.
template <typename F>
bool within(std::chrono::milliseconds limit, F&& ready) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Without a session bus the store must fall back at once, never wait on or start a bus.
TEST(NoSecretService, WithoutASessionBusTheStoreKeepsToTheFileAtOnce) {
    const fs::path dir = fs::temp_directory_path() / ("fs-no-bus-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // With the address unset, D-Bus clients commonly try a socket named bus under XDG_RUNTIME_DIR.
    // Pointing that variable at the scratch folder keeps the user's real bus out of the first
    // case.
    const struct {
        const char* name;
        const char* address;  // nullptr: unset
    } cases[] = {{"no bus address", nullptr}, {"a bus that is gone", "unix:path=/nonexistent/bus"}};
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.address) ::setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1);
        else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto store = SecureStore::forDesktop(dir / "credentials.json");
        store->set("Password", "hunter22");
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(store->place(), SecureStore::Place::File);
        EXPECT_TRUE(fs::exists(dir / "credentials.json"));
    }
    fs::remove_all(dir);
}

// The bus and the keyring daemon are started once and shared by the suite, so the tests are kept
// apart by using different data folders.
class SecretServiceTest : public ::testing::Test {
protected:
    // The order matters: the environment is set before the daemons start and inherit it, and the
    // bus must be up before the keyring can join it. Problems are recorded in skipReason, and
    // SetUp turns that into a skip for each test.
    static void SetUpTestSuite() {
        if (!onPath("dbus-daemon") || !onPath("gnome-keyring-daemon")) {
            skipReason = "dbus-daemon or gnome-keyring-daemon is not installed";
            return;
        }
        root = fs::temp_directory_path() / ("fs-secret-service-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* d : {"home", "data", "config", "cache", "run"}) fs::create_directories(root / d);
        // The runtime folder is expected to be open to its owner alone.
        fs::permissions(root / "run", fs::perms::owner_all);
        const fs::path socket = root / "run" / "bus";
        // Only this process and the daemons it starts see the private bus and the scratch home.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        // With --nofork the pid returned is the daemon itself, so stop reaches the right process.
        busPid = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket.string()});
        if (!busPid || !within(std::chrono::seconds(5), [&] { return fs::exists(socket); })) {
            skipReason = "a private session bus could not be started";
            return;
        }
        // Has to be probed here, after the bus is up and before the keyring starts, as later the
        // service is there.
        busWithoutService = plat::ConnectSecretService("probe") == nullptr;
        // The daemon reads the keyring's password from standard input, so it unlocks without a
        // prompt.
        keyringPid = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, "test-only");
        if (!keyringPid ||
            !within(std::chrono::seconds(5), [] { return plat::ConnectSecretService("probe") != nullptr; })) {
            skipReason = "gnome-keyring-daemon did not start on the private bus";
        }
    }
    // Also runs after an incomplete setup: stop ignores a pid of 0, and root stays empty if the
    // programs were not found.
    static void TearDownTestSuite() {
        stop(keyringPid);
        stop(busPid);
        if (!root.empty()) fs::remove_all(root);
    }
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << "No secret service here: " << skipReason;
        eng::Log::setEcho(false);
        eng::Log::clear();
        // The folder is named after the test, so credentials one test leaves in the shared service
        // do not show up in another.
        folder = root / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        file = folder / "credentials.json";
    }

    static inline std::string skipReason;
    static inline fs::path root;
    static inline bool busWithoutService = false;
    static inline pid_t busPid = 0, keyringPid = 0;
    fs::path folder, file;
};

TEST_F(SecretServiceTest, KeepsCredentialsInTheServiceApartForEachDataFolder) {
    {
        auto store = SecureStore::forDesktop(file);
        EXPECT_EQ(store->place(), SecureStore::Place::Service);
        store->set("Password", "hunter22");
        store->set("LTFBToken2", "tok-123");
        EXPECT_TRUE(store->flush());
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(eng::Log::contains("Credentials are kept in the desktop's secret service"));
    {
        auto again = SecureStore::forDesktop(file);
        EXPECT_EQ(again->get("Password").value_or(""), "hunter22");
        EXPECT_EQ(again->get("LTFBToken2").value_or(""), "tok-123");
        // No flush follows; the check after this block shows that the removal lasts once the store
        // is gone.
        again->remove("LTFBToken2");
    }
    EXPECT_FALSE(SecureStore::forDesktop(file)->has("LTFBToken2"));
    EXPECT_FALSE(SecureStore::forDesktop(root / "elsewhere" / "credentials.json")->has("Password"));
    for (const auto& line : eng::Log::lines()) EXPECT_EQ(line.text.find("hunter22"), std::string::npos);
}

// Connecting must not start the service itself (the bus could launch it on demand).
TEST_F(SecretServiceTest, ABusWithNoServiceOnItCountsAsNoService) { EXPECT_TRUE(busWithoutService); }

TEST_F(SecretServiceTest, MovesWhatAnEarlierRunLeftInTheFile) {
    {
        // Built without a way to connect, this store keeps to the file, as a run without a service
        // would.
        SecureStore fileOnly(file);
        fileOnly.set("Password", "hunter22");
        ASSERT_TRUE(fileOnly.flush());
    }
    ASSERT_TRUE(fs::exists(file));
    // The temporary store is destroyed at the end of the statement, before the file is checked.
    EXPECT_EQ(SecureStore::forDesktop(file)->get("Password").value_or(""), "hunter22");
    EXPECT_FALSE(fs::exists(file));
    // The file is gone by now, so this value can come only from the service.
    EXPECT_EQ(SecureStore::forDesktop(file)->get("Password").value_or(""), "hunter22");
}

}  // namespace
