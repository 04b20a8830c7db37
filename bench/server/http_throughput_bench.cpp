// Requests per second of one flipstead-server against nginx serving a small static file on the
// same machine, through the same client: one keep-alive connection per benchmark thread.
// nginx comes from scripts/bench-server; without it that benchmark says so and is skipped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server_support/server_process.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
constexpr int kServerThreads = 4;

int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

fs::path nginxBinary() {
    for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (fs::exists(p)) return p;
    return {};
}

// nginx with as many workers as the server has threads, serving one small file.
class Nginx {
public:
    explicit Nginx(const fs::path& dir) {
        const fs::path exe = nginxBinary();
        if (exe.empty()) return;
        fs::create_directories(dir / "www");
        std::ofstream(dir / "www" / "small.json") << R"({"status":"ok"})";
        // Started as root, nginx serves as an unprivileged user, who must be able to read the file.
        using fs::perms;
        for (const fs::path& p : {dir.parent_path(), dir, dir / "www"})
            fs::permissions(p, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
        fs::permissions(dir / "www" / "small.json", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
        port_ = freePort();
        std::ofstream(dir / "nginx.conf") << "daemon off; worker_processes " << kServerThreads << ";\n"
                                          << "error_log " << (dir / "error.log").string() << ";\n"
                                          << "pid " << (dir / "nginx.pid").string() << ";\n"
                                          << "events { worker_connections 1024; }\n"
                                          << "http { access_log off; keepalive_requests 1000000;\n"
                                          << "  client_body_temp_path " << dir.string() << ";\n"
                                          << "  server { listen 127.0.0.1:" << port_ << "; root " << (dir / "www").string()
                                          << "; } }\n";
        pid_ = fork();
        if (pid_ == 0) {
            execl(exe.c_str(), exe.c_str(), "-q", "-p", dir.c_str(), "-c", (dir / "nginx.conf").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            httplib::Client c("127.0.0.1", port_);
            if (auto r = c.Get("/small.json"); r && r->status == 200) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        port_ = 0;
    }
    ~Nginx() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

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
    ~Servers() {
        server.reset();
        nginx.reset();
        fs::remove_all(dir);
    }
};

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
    for (int batch = 0; batch < 2; ++batch) {
        Json data = Json::object();
        for (int k = batch * 12; k < std::min(23, batch * 12 + 12); ++k)
            data["house" + std::to_string(k)] = std::string(300, static_cast<char>('a' + k % 26));
        c.Post("/Client/UpdateUserData", h, Json{{"data", data}}.dump(), "application/json");
    }
    return ticket;
}

void BM_NginxSmallStaticFile(benchmark::State& state) {
    const int port = servers().nginx->port();
    if (!port) {
        state.SkipWithError("nginx is not installed: run scripts/bench-server");
        return;
    }
    auto c = client(port);
    for (auto _ : state) {
        auto r = c->Get("/small.json");
        if (!r || r->status != 200) state.SkipWithError("nginx failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ServerGetUserData(benchmark::State& state) {
    auto c = client(servers().server->port());
    const std::string ticket = playerWithData(*c, state.thread_index());
    httplib::Headers h{{"X-Session-Ticket", ticket}};
    for (auto _ : state) {
        auto r = c->Post("/Client/GetUserData", h, "{}", "application/json");
        if (!r || r->status != 200) state.SkipWithError("GetUserData failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ServerUpdateUserData(benchmark::State& state) {
    auto c = client(servers().server->port());
    const std::string ticket = playerWithData(*c, state.thread_index());
    httplib::Headers h{{"X-Session-Ticket", ticket}};
    int n = 0;
    for (auto _ : state) {
        const Json body = {{"data", {{"house0", std::string(300, 'x') + std::to_string(++n)}}}};
        auto r = c->Post("/Client/UpdateUserData", h, body.dump(), "application/json");
        if (!r || r->status != 200) state.SkipWithError("UpdateUserData failed");
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_NginxSmallStaticFile)->Threads(32)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ServerGetUserData)->Threads(32)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ServerUpdateUserData)->Threads(32)->UseRealTime()->MinTime(2.0);
