// Requests per second of one flipstead-server against nginx serving a small static file on the
// same machine, through the same client and the same number of keep-alive connections.
// nginx comes from scripts/bench-server; without it that benchmark says so and is skipped.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "child_program.hpp"
#include "server_support/server_process.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
// Drives two local servers with one hand-written HTTP client and reports their rates and ratios.
// The first call to servers() starts both programs and later calls share them. Each benchmark run
// signs in one player per connection, then builds three Load objects, whose sockets stay open
// while their rounds alternate. Inside a Load, run() gives every Loop its own thread, spin() sends
// and collects replies there, and the totals come back through two atomics. The tickets must exist
// before the loads run, because the request callbacks look them up by connection index.
constexpr int kServerThreads = 4;

// An empty path means neither location has the binary; the Nginx constructor tests for that and
// leaves its port at 0.
fs::path nginxBinary() {
    for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (fs::exists(p)) return p;
    return {};
}

// nginx with as many workers as the server has threads, serving one small file.
class Nginx {
public:
    // Writes the page and the configuration, starts the program, then polls until the page is
    // served. port_ is set only after a 200, so port() stays 0 both when there is no binary and
    // when nginx does not answer within the wait, and callers need just that one test.
    explicit Nginx(const fs::path& dir) {
        const fs::path exe = nginxBinary();
        if (exe.empty()) return;
        fs::create_directories(dir / "www");
        std::ofstream(dir / "www" / "small.json") << R"({"status":"ok"})";
        // Started as root, nginx serves as an unprivileged user, who must be able to read the file.
        using fs::perms;
        // The parent directory is in the list because reaching a file takes execute permission on
        // every directory above it. These modes are 755 for the directories and 644 for the file
        // below, replacing whatever the umask left.
        for (const fs::path& p : {dir.parent_path(), dir, dir / "www"})
            fs::permissions(p, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
        fs::permissions(dir / "www" / "small.json", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
        const int port = benchserver::freePort();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before nginx reads it. "daemon off" keeps nginx as the direct child, which is
        // the process ChildProgram signals and waits for. The high keepalive_requests matters
        // because nginx closes a connection that reaches the limit, and spin() would count that as
        // a failure.
        std::ofstream(dir / "nginx.conf") << "daemon off; worker_processes " << kServerThreads << ";\n"
                                          << "error_log " << (dir / "error.log").string() << ";\n"
                                          << "pid " << (dir / "nginx.pid").string() << ";\n"
                                          << "events { worker_connections 1024; }\n"
                                          << "http { access_log off; keepalive_requests 1000000;\n"
                                          << "  client_body_temp_path " << dir.string() << ";\n"
                                          << "  server { listen 127.0.0.1:" << port << "; root " << (dir / "www").string()
                                          << "; } }\n";
        program_ = std::make_unique<benchserver::ChildProgram>(
            exe.string(), std::vector<std::string>{"-q", "-p", dir.string(), "-c", (dir / "nginx.conf").string()});
        const bool up = benchserver::ChildProgram::waitUntil([port] {
            httplib::Client c("127.0.0.1", port);
            auto r = c.Get("/small.json");
            return r && r->status == 200;
        });
        if (up) port_ = port;
    }
    int port() const { return port_; }

private:
    std::unique_ptr<benchserver::ChildProgram> program_;
    int port_ = 0;
};

// Both programs and their scratch directory, named after the process id so that benchmarks running
// at the same time do not share files.
struct Servers {
    fs::path dir = fs::temp_directory_path() / ("fs-bench-server-" + std::to_string(getpid()));
    std::unique_ptr<serversupport::ServerProcess> server;
    std::unique_ptr<Nginx> nginx;
    Servers() {
        fs::remove_all(dir);
        server = std::make_unique<serversupport::ServerProcess>(
            dir / "server", std::vector<std::string>{"--threads", std::to_string(kServerThreads)});
        nginx = std::make_unique<Nginx>(dir / "nginx");
    }
    // The programs are stopped by hand because members are destroyed only after this body ends,
    // and the directory must not be removed while they still use it.
    ~Servers() {
        server.reset();
        nginx.reset();
        fs::remove_all(dir);
    }
};

// Built on first use and kept until the process exits, so the runs with 32 and 128 connections
// meet the same two servers and startup stays outside the timed loop.
Servers& servers() {
    static Servers s;
    return s;
}

std::unique_ptr<httplib::Client> client(int port) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    return c;
}

// A signed-in player of its own per thread, with the 23 keys a player of the game keeps.
std::string playerWithData(httplib::Client& c, int thread) {
    const Json signIn = {{"deviceId", "bench-" + std::to_string(getpid()) + "-" + std::to_string(thread)},
                         {"createAccount", true}, {"titleId", "flipstead"}};
    auto res = c.Post("/Client/SilentlyAuthenticate", signIn.dump(), "application/json");
    if (!res) return {};
    const std::string ticket = Json::parse(res->body)["data"].value("SessionTicket", "");
    httplib::Headers h{{"X-Session-Ticket", ticket}};
    // Two batches split the keys 12 and 11: the first writes house0 to house11, the second house12
    // to house22, where min(23, 24) ends the loop. Each value is 300 copies of one letter.
    for (int batch = 0; batch < 2; ++batch) {
        Json data = Json::object();
        for (int k = batch * 12; k < std::min(23, batch * 12 + 12); ++k)
            data["house" + std::to_string(k)] = std::string(300, static_cast<char>('a' + k % 26));
        c.Post("/Client/UpdateUserData", h, Json{{"data", data}}.dump(), "application/json");
    }
    return ticket;
}

// The load generator: `threads` threads keep `connections` keep-alive connections busy, one
// request in flight on each, and count the replies with status 200. It waits on epoll rather
// than a thread per connection, so the client costs little beside either server.
class Load {
public:
    using Request = std::function<std::string(int connection, long n)>;

    // Connects everything up front, so run() never pays for a handshake. Connections are dealt out
    // in turn: with 4 threads, connection 5 goes to loop 1, and 128 connections make 32 per loop.
    // One refused connection clears ok_, and the caller should then not run the load. `threads`
    // must be above zero, as it is the divisor.
    Load(int port, int connections, int threads, Request request) : request_(std::move(request)) {
        for (int t = 0; t < threads; ++t) loops_.emplace_back();
        for (int c = 0; c < connections; ++c) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                close(fd);
                ok_ = false;
                continue;
            }
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            loops_[static_cast<std::size_t>(c % threads)].connections.push_back({fd, c, 0, {}});
        }
    }
    ~Load() {
        for (auto& l : loops_)
            for (auto& c : l.connections) close(c.fd);
    }
    bool ok() const { return ok_; }

    // Replies per second over `seconds`; failures counts replies that were not 200.
    double run(double seconds, long& failures) {
        // `failures` is added to, not reset, so one variable can collect several runs. The clock
        // stops after the join, so the time spent waiting for the last replies is in the divisor
        // just as those replies are in the count.
        std::atomic<long> done{0}, failed{0};
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (auto& loop : loops_) threads.emplace_back([&, l = &loop] { spin(*l, until, done, failed); });
        for (auto& t : threads) t.join();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        failures += failed;
        return static_cast<double>(done) / took;
    }

private:
    struct Connection {
        int fd;
        int index;
        // Never reset between runs: the callback sees a number that keeps rising over all rounds,
        // which makes each write of a connection differ from the one before.
        long sent = 0;
        std::string in;
    };
    struct Loop {
        std::vector<Connection> connections;
    };

    // Loops because a socket may take only part of the request. request_ is shared by all the loop
    // threads and called without a lock, so a callback may read shared data but must not change
    // it.
    void send(Connection& c) {
        const std::string req = request_(c.index, c.sent++);
        for (std::size_t at = 0; at < req.size();) {
            const ssize_t n = ::send(c.fd, req.data() + at, req.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }

    // Status of the whole reply at the front of `in`, and its length; 0 while it is not all there.
    static std::size_t reply(const std::string& in, int& status) {
        const auto end = in.find("\r\n\r\n");
        if (end == std::string::npos) return 0;
        // The status starts at offset 9, right after the nine characters of "HTTP/1.1 ".
        status = std::atoi(in.c_str() + 9);
        std::size_t length = 0;
        // Walks the line ends before the blank line; the name begins 2 past each and its value 15
        // further on. For "HTTP/1.1 200 OK", "Content-Length: 15" and the blank line, the first
        // line end is at 15, the number is read from 32, `end` is 35, and the total is 35 + 4 + 15
        // = 54. Without the header the length counts as 0.
        for (std::size_t at = in.find("\r\n"); at < end; at = in.find("\r\n", at + 2)) {
            if (strncasecmp(in.c_str() + at + 2, "Content-Length:", 15) == 0)
                length = std::strtoul(in.c_str() + at + 17, nullptr, 10);
        }
        const std::size_t total = end + 4 + length;
        return in.size() >= total ? total : 0;
    }

    void spin(Loop& loop, std::chrono::steady_clock::time_point until, std::atomic<long>& done,
              std::atomic<long>& failed) {
        const int ep = epoll_create1(0);
        for (auto& c : loop.connections) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            // epoll hands this pointer back with each event, so the loop's vector must not grow or
            // move while spin() runs. It is filled only in the constructor.
            ev.data.ptr = &c;
            epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &ev);
            c.in.clear();
            send(c);
        }
        // Counted locally and added to the shared atomics once at the end, so the threads do not
        // contend for them on every reply.
        long mine = 0, bad = 0;
        std::size_t open = loop.connections.size();
        char buf[64 * 1024];
        epoll_event events[64];
        while (open > 0) {
            const int n = epoll_wait(ep, events, 64, 100);
            const bool over = std::chrono::steady_clock::now() >= until;
            for (int i = 0; i < n; ++i) {
                auto& c = *static_cast<Connection*>(events[i].data.ptr);
                const ssize_t got = recv(c.fd, buf, sizeof buf, 0);
                // A closed or failed connection leaves the epoll set and lowers `open`, otherwise
                // the loop would wait for it forever. It raises only `bad`, whereas a complete
                // reply with another status raises both counts.
                if (got <= 0) {
                    epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
                    --open;
                    ++bad;
                    continue;
                }
                c.in.append(buf, static_cast<std::size_t>(got));
                int status = 0;
                // A reply may arrive in pieces, so the bytes gather in `in` until reply() finds it
                // whole; until then nothing is sent and the loop waits for more. The next request
                // goes out only from here, which keeps one in flight per connection.
                if (const std::size_t len = reply(c.in, status)) {
                    c.in.erase(0, len);
                    ++mine;
                    if (status != 200) ++bad;
                    if (over) {
                        // The last reply of this connection: it waits for the next run.
                        epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
                        --open;
                    } else {
                        send(c);
                    }
                }
            }
        }
        close(ep);
        done += mine;
        failed += bad;
    }

    Request request_;
    std::vector<Loop> loops_;
    bool ok_ = true;
};

// Content-Length is the body's size in bytes: on a connection that stays open, it is how the
// receiver knows where this request ends and the next begins.
std::string post(const std::string& operation, const std::string& ticket, const std::string& body) {
    return "POST /Client/" + operation + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Session-Ticket: " + ticket +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// The median time to sync a 64 KB append in `dir`, in µs: every acknowledged write waits for
// one, so the write rates are read beside it.
double diskSyncMicros(const fs::path& dir) {
    const fs::path file = dir / "sync-probe";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    const std::string block(64 << 10, 'x');
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        // The offset cycles through 16 blocks, so the file stays at 1 MiB and later rounds
        // overwrite it. The clock starts after the write, leaving only the sync in the sample.
        if (::pwrite(fd, block.data(), block.size(), static_cast<off_t>(i % 16) * static_cast<off_t>(block.size())) < 0)
            break;
        const auto start = std::chrono::steady_clock::now();
        if (::fdatasync(fd) != 0) break;
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    ::close(fd);
    fs::remove(file);
    if (times.empty()) return 0;
    // Only the middle element needs to be in place, so a full sort is avoided. With 200 samples
    // that is index 100, the upper of the two middle ones. An early failure gives the median of
    // what was gathered, or 0 when there is nothing.
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    return times[times.size() / 2];
}

// One run, so the ratios compare rates measured side by side: short rounds of nginx,
// GetUserData and UpdateUserData in turn, the same client and connection count for all.
void BM_ServerAgainstNginx(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    constexpr int kClientThreads = 4;
    constexpr int kRounds = 3;
    constexpr double kRoundSeconds = 1.0;
    const int nginxPort = servers().nginx->port();
    if (!nginxPort) {
        state.SkipWithError("nginx is not installed: run scripts/bench-server");
        return;
    }
    const int port = servers().server->port();
    std::vector<std::string> tickets;
    {
        auto c = client(port);
        // The factor 1000 keeps device ids apart between the runs: 32 connections use 32000 to
        // 32031, 128 use 128000 to 128127, so each run signs in players of its own.
        for (int i = 0; i < connections; ++i) tickets.push_back(playerWithData(*c, static_cast<int>(state.range(0)) * 1000 + i));
    }
    const std::string nginxRequest = "GET /small.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // The callbacks hold references to the strings and tickets declared above, which must
    // therefore outlive the loads.
    Load nginx(nginxPort, connections, kClientThreads, [&](int, long) { return nginxRequest; });
    Load reads(port, connections, kClientThreads,
               [&](int c, long) { return post("GetUserData", tickets[static_cast<std::size_t>(c)], "{}"); });
    const std::string filler(300, 'x');
    Load writes(port, connections, kClientThreads, [&](int c, long n) {
        return post("UpdateUserData", tickets[static_cast<std::size_t>(c)],
                    R"({"data":{"house0":")" + filler + std::to_string(n) + R"("}})");
    });
    if (!nginx.ok() || !reads.ok() || !writes.ok()) {
        state.SkipWithError("could not connect");
        return;
    }
    double nginxRate = 0, readRate = 0, writeRate = 0;
    long failures = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            // Dividing each round by kRounds makes the sum a mean: 900, 1000 and 1100 give 1000.
            // This holds for a single pass of the outer loop, which Iterations(1) below
            // guarantees; more passes would add up.
            nginxRate += nginx.run(kRoundSeconds, failures) / kRounds;
            readRate += reads.run(kRoundSeconds, failures) / kRounds;
            writeRate += writes.run(kRoundSeconds, failures) / kRounds;
        }
    }
    if (failures) state.SkipWithError("some replies were not 200");
    state.counters["nginx_per_s"] = nginxRate;
    state.counters["get_per_s"] = readRate;
    state.counters["update_per_s"] = writeRate;
    state.counters["get_ratio"] = readRate / nginxRate;
    state.counters["update_ratio"] = writeRate / nginxRate;
    state.counters["disk_sync_us"] = diskSyncMicros(servers().dir);
}

}  // namespace

BENCHMARK(BM_ServerAgainstNginx)->Arg(32)->Arg(128)->Iterations(1)->Unit(benchmark::kSecond);
