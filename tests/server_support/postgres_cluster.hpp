#pragma once
// A throwaway PostgreSQL cluster of the test program's own: initdb in a temporary folder, the
// server on a free port of 127.0.0.1 (and a socket in that folder), stopped and removed when
// the program ends. Run as root, the server runs as the "postgres" user, which PostgreSQL
// asks for; it also dies with the program, so a crashed test leaves no server behind.
//
// ctest runs every test case as a process of its own; so that they share one cluster, a
// setup test starts one that outlives it (postgres_test_cluster start LINK), LINK in
// FLIPSTEAD_TEST_POSTGRES points the test cases at its folder, and a cleanup test stops it.
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace serversupport {

class PostgresCluster {
public:
    // The one cluster of this program, started on first use (or the one ctest started).
    static PostgresCluster& shared() {
        static PostgresCluster cluster = [] {
            const char* dir = std::getenv("FLIPSTEAD_TEST_POSTGRES");
            return dir && *dir && std::filesystem::exists(std::filesystem::path(dir) / "port")
                       ? PostgresCluster(std::filesystem::path(dir))
                       : PostgresCluster(Lifetime::ThisProcess);
        }();
        return cluster;
    }

    enum class Lifetime { ThisProcess, UntilStopped };

    // Starts a cluster in a new temporary folder. UntilStopped leaves it running, its folder
    // named by folder(), for stop().
    explicit PostgresCluster(Lifetime lifetime) : owned_(lifetime == Lifetime::ThisProcess) {
        const std::filesystem::path bin = binaries();
        std::string pattern = (std::filesystem::temp_directory_path() / "fs-pg-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("postgres cluster: no temporary folder");
        dir_ = pattern;
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            if (!pw) throw std::runtime_error("postgres cluster: running as root needs the \"postgres\" user");
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
            if (chown(dir_.c_str(), uid_, gid_) != 0) throw std::runtime_error("postgres cluster: chown failed");
        }
        const std::string data = (dir_ / "data").string();
        const std::string log = (dir_ / "initdb.log").string();
        if (wait(spawn({(bin / "initdb").string(), "-D", data, "-U", kUser, "--auth=trust", "--no-sync", "-E",
                        "UTF8", "--locale=C"},
                       log)) != 0)
            throw std::runtime_error("postgres cluster: initdb failed, see " + log);
        // A free port can be taken by someone else before the server binds it: try a few.
        for (int attempt = 0; attempt < 5 && !started(); ++attempt) {
            port_ = freePort();
            // Durability of the test cluster does not matter; speed does.
            pid_ = spawn({(bin / "postgres").string(), "-D", data, "-p", std::to_string(port_), "-k", dir_.string(),
                          "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "full_page_writes=off",
                          "-c", "max_connections=200"},
                         (dir_ / "server.log").string());
            waitReady();
        }
        if (!started()) throw std::runtime_error("postgres cluster: the server did not start, see " + dir_.string());
        std::ofstream(dir_ / "pid") << pid_;
        std::ofstream(dir_ / "port") << port_;
    }

    // The running cluster in this folder, left running.
    explicit PostgresCluster(const std::filesystem::path& dir) : dir_(dir), owned_(false) {
        std::ifstream(dir / "port") >> port_;
    }

    ~PostgresCluster() {
        if (!owned_) return;
        stopServer(pid_, dir_ / "data");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    const std::filesystem::path& folder() const { return dir_; }

    // Stops the cluster an UntilStopped one left in this folder and removes the folder.
    static void stop(const std::filesystem::path& dir) {
        pid_t pid = 0;
        std::ifstream(dir / "pid") >> pid;
        if (pid > 0) stopServer(pid, dir / "data");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    int port() const { return port_; }
    std::string url(const std::string& database) const {
        return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }

    // A new empty database; its connection string.
    std::string createDatabase() {
        const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
        admin("CREATE DATABASE " + name);
        return url(name);
    }
    void dropDatabase(const std::string& databaseUrl) {
        admin("DROP DATABASE IF EXISTS " + databaseUrl.substr(databaseUrl.rfind('/') + 1) + " WITH (FORCE)");
    }

private:
    static constexpr const char* kUser = "flipstead";

    bool started() const { return pid_ > 0 && ready_; }

    // Fast shutdown: ends the sessions still open.
    static void stopServer(pid_t pid, const std::filesystem::path& data) {
        if (pid <= 0 || kill(pid, SIGINT) != 0) return;
        if (waitpid(pid, nullptr, 0) == pid) return;
        // Not our child (started by another process): the server removes its pid file last.
        for (int i = 0; i < 500 && std::filesystem::exists(data / "postmaster.pid"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void admin(const std::string& sql) {
        pqxx::connection c(url("postgres"));
        pqxx::nontransaction tx(c);
        tx.exec(sql);
    }

    void waitReady() {
        ready_ = false;
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {  // gave up, likely the port
                pid_ = -1;
                return;
            }
            try {
                pqxx::connection c(url("postgres"));
                ready_ = true;
                return;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }

    // The newest installed server's programs (Debian keeps them out of PATH).
    static std::filesystem::path binaries() {
        std::filesystem::path best;
        int bestVersion = -1;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            const int version = std::atoi(entry.path().filename().c_str());
            if (version > bestVersion && std::filesystem::exists(entry.path() / "bin" / "initdb")) {
                bestVersion = version;
                best = entry.path() / "bin";
            }
        }
        if (best.empty()) throw std::runtime_error("postgres cluster: no server installed (scripts/setup installs it)");
        return best;
    }

    static int freePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        close(fd);
        return port;
    }

    // Starts a program as the cluster's user, its output to the log file.
    pid_t spawn(std::vector<std::string> args, const std::string& logPath) const {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            if (uid_ != 0 && (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0)) _exit(126);
            if (owned_) {
                // After the change of user: a change of credentials clears the death signal.
                prctl(PR_SET_PDEATHSIG, SIGQUIT);
                if (getppid() != parent) _exit(125);
            } else {
                setsid();  // nothing ties it to the starter, which exits
            }
            const int devNull = open("/dev/null", O_RDONLY);
            if (devNull >= 0) dup2(devNull, STDIN_FILENO);
            const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0) {
                dup2(log, STDOUT_FILENO);
                dup2(log, STDERR_FILENO);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    static int wait(pid_t pid) {
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path dir_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    pid_t pid_ = -1;
    int port_ = 0;
    bool ready_ = false;
    bool owned_ = true;  // stopped and removed with this object
    std::atomic<int> databases_{0};
};

}  // namespace serversupport
