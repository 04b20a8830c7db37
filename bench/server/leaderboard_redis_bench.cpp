// Around-player on a board of 1,000,000 players on PostgreSQL against a Redis sorted set of the
// same players on the same machine. redis-server comes from scripts/bench-server; without it
// the Redis benchmarks say so and are skipped. Each side is asked over one connection, one
// request at a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <pqxx/pqxx>

#include "backend/postgres_store.hpp"
#include "backend/service.hpp"
#include "server_support/postgres_cluster.hpp"
#include "child_program.hpp"
#include "server_support/server_process.hpp"

namespace {

namespace fs = std::filesystem;
using backend::Json;
// Times the same question at several depths: raw Redis commands, the rank cache alone, the service
// in process, and the service over HTTP. The first call to boards() builds all the data and
// programs once, and every benchmark then borrows them, so setup stays outside the timed loops.
// The Redis cases speak through the small blocking client here; the others go through the store,
// the service or the server, which share one database. The players and scores are computed by
// formula on both sides, so the C++ helpers and the SQL must change together.
constexpr int kPlayers = 1'000'000;
// Shared by the setup, which creates the account, and by the HTTP benchmark, which signs in with
// createAccount false and so relies on the account being there.
constexpr const char* kBenchDevice = "bench-board-player";

// A "P" and fifteen digits, so 42 becomes P000000000000042. The lpad call in the SQL builds the
// same id.
std::string playerId(int i) {
    char id[32];
    std::snprintf(id, sizeof id, "P%015d", i);
    return id;
}
// Scatters the scores without a random generator. As 1000003 is prime and larger than any i used,
// no two of these players tie: 126 gives 997794, and 127 wraps round to 1005713 - 1000003 = 5710.
// The product reaches almost 8 billion, hence 64 bits here and bigint in the SQL.
std::int64_t valueOf(int i) { return (static_cast<std::int64_t>(i) * 7919) % 1000003; }

// The little of the Redis protocol the benchmark needs: commands as arrays of bulk strings,
// replies of every kind.
class RedisClient {
public:
    struct Reply {
        char type = 0;  // '+', '-', ':', '$', '*'
        std::string text;
        long long integer = 0;
        std::vector<Reply> items;
    };

    explicit RedisClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("redis: no connection");
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval timeout{5, 0};  // a benchmark that hangs is worse than one that fails
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~RedisClient() { close(fd_); }
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // Writes one command and does not wait, so a caller may send several before reading. Redis
    // answers in order, and each send needs its own reply() later, or the next command would read
    // an older answer. Lengths are counted in bytes, so an argument may hold any characters, line
    // ends included.
    void send(const std::vector<std::string>& args) {
        std::string out = "*" + std::to_string(args.size()) + "\r\n";
        for (const auto& a : args) out += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
        for (std::size_t sent = 0; sent < out.size();) {
            const ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("redis: write failed");
            sent += static_cast<std::size_t>(n);
        }
    }
    // Reads exactly one reply, waiting for more bytes as needed. The first character of the line
    // picks the kind, and arrays recurse once per item. An error reply is returned like any other;
    // only command() turns it into an exception.
    Reply reply() {
        Reply r;
        const std::string line = readLine();
        r.type = line.at(0);
        r.text = line.substr(1);
        if (r.type == ':') r.integer = std::stoll(r.text);
        if (r.type == '$') {
            const long long length = std::stoll(r.text);
            r.text.clear();
            // A length of -1 is Redis's null, which ends here as an empty text with type '$', the
            // same as an empty string. Otherwise the two extra bytes are the closing line end,
            // read so the next reply starts clean and then cut off.
            if (length >= 0) {
                r.text = readBytes(static_cast<std::size_t>(length) + 2);
                r.text.resize(static_cast<std::size_t>(length));
            }
        }
        if (r.type == '*')
            for (long long i = 0, n = std::stoll(r.text); i < n; ++i) r.items.push_back(reply());
        return r;
    }
    Reply command(const std::vector<std::string>& args) {
        send(args);
        Reply r = reply();
        if (r.type == '-') throw std::runtime_error("redis: " + r.text);
        return r;
    }

private:
    // Appends whatever has arrived, so one call may bring part of a reply or several. When the
    // receive timeout set in the constructor runs out, recv fails and this throws too.
    void fill() {
        char chunk[16384];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) throw std::runtime_error("redis: connection lost");
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    std::string readLine() {
        std::size_t end;
        while ((end = buffer_.find("\r\n", at_)) == std::string::npos) fill();
        std::string line = buffer_.substr(at_, end - at_);
        consume(end + 2 - at_);
        return line;
    }
    std::string readBytes(std::size_t n) {
        while (buffer_.size() - at_ < n) fill();
        std::string bytes = buffer_.substr(at_, n);
        consume(n);
        return bytes;
    }
    // Moves a read position instead of erasing the front of the buffer after every line, which
    // would shift the remaining bytes each time. The buffer is emptied once all of it is read, so
    // between calls at_ never passes its end.
    void consume(std::size_t n) {
        at_ += n;
        if (at_ == buffer_.size()) {
            buffer_.clear();
            at_ = 0;
        }
    }

    int fd_ = -1;
    std::string buffer_;
    std::size_t at_ = 0;
};


// redis-server on a free port of 127.0.0.1, keeping nothing on disk.
class Redis {
public:
    // Leaves port_ at 0 unless the program exists and has answered a PING, which is what the
    // benchmarks test before connecting.
    explicit Redis(const fs::path& dir) {
        const char* exe = "/usr/bin/redis-server";
        if (!fs::exists(exe)) return;
        fs::create_directories(dir);
        const int port = benchserver::freePort();
        program_ = std::make_unique<benchserver::ChildProgram>(
            exe, std::vector<std::string>{"--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                                          "--appendonly", "no", "--dir", dir.string(), "--logfile",
                                          (dir / "redis.log").string(), "--daemonize", "no"});
        const bool up = benchserver::ChildProgram::waitUntil([port] {
            // Each try opens a new connection. A refused connection and an error reply both arrive
            // as exceptions, and both mean "not ready yet", so they are caught and the wait goes
            // on.
            try {
                RedisClient c(port);
                return c.command({"PING"}).text == "PONG";
            } catch (const std::exception&) {
                return false;
            }
        });
        if (up) port_ = port;
    }
    int port() const { return port_; }

private:
    std::unique_ptr<benchserver::ChildProgram> program_;
    int port_ = 0;
};

// The same board on both sides: a million players on PostgreSQL (written by the database
// itself, which is much faster than a million calls) and in a Redis sorted set, with the
// benchmark's own signed-in player in the middle.
struct Boards {
    fs::path dir = fs::temp_directory_path() / ("fs-bench-board-" + std::to_string(getpid()));
    serversupport::PostgresCluster cluster{serversupport::PostgresCluster::Lifetime::ThisProcess};
    std::string url;
    std::unique_ptr<backend::PostgresStore> store;
    std::unique_ptr<backend::Service> service;
    std::string ticket, player;
    std::unique_ptr<Redis> redis;
    std::unique_ptr<serversupport::ServerProcess> server;

    // The order matters: the database is filled first, then the benchmark's player is created
    // through the service, because its id is needed for the Redis board, and the server starts
    // last, on finished data.
    Boards() {
        fs::remove_all(dir);
        url = cluster.createDatabase();
        store = std::make_unique<backend::PostgresStore>(url, 4);
        {
            pqxx::connection c(url);
            // VACUUM cannot run inside a transaction block, so each statement here commits by
            // itself.
            pqxx::nontransaction tx(c);
            tx.exec("INSERT INTO players (id, created_ms, display_name, name_fold) "
                    "SELECT 'P' || lpad(i::text, 15, '0'), 0, 'Player ' || i, 'player ' || i "
                    "FROM generate_series(0, " + std::to_string(kPlayers - 1) + ") i");
            // Must give the same ids and values as playerId() and valueOf(). generate_series
            // includes its upper bound, hence kPlayers - 1.
            tx.exec("INSERT INTO statistics (player_id, name, value, updated_ms) "
                    "SELECT 'P' || lpad(i::text, 15, '0'), 'Profit', (i::bigint * 7919) % 1000003, 0 "
                    "FROM generate_series(0, " + std::to_string(kPlayers - 1) + ") i");
            tx.exec("VACUUM ANALYZE");
        }
        backend::ServiceSettings s;
        s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
        service = std::make_unique<backend::Service>(*store, s);
        const Json r = service->call("SilentlyAuthenticate",
                                     {{"titleId", "flipstead"}, {"deviceId", kBenchDevice}, {"createAccount", true}}, "");
        ticket = r["SessionTicket"];
        player = r["PlayFabId"];
        service->call("UpdatePlayerStatistics", {{"statisticName", "Profit"}, {"statisticValue", 500000}}, ticket);

        redis = std::make_unique<Redis>(dir / "redis");
        if (redis->port()) {
            RedisClient c(redis->port());
            // A thousand players per command makes 1000 commands, sent 50 at a time before their
            // replies are read, so 20 rounds of waiting replace a thousand. The limit also bounds
            // how many unread replies can pile up while the client is still writing.
            constexpr int kPerCommand = 1000, kInFlight = 50;
            int waiting = 0;
            for (int i = 0; i < kPlayers; i += kPerCommand) {
                std::vector<std::string> zadd{"ZADD", "Profit"};
                for (int k = i; k < std::min(kPlayers, i + kPerCommand); ++k) {
                    zadd.push_back(std::to_string(valueOf(k)));
                    zadd.push_back(playerId(k));
                }
                c.send(zadd);
                if (++waiting == kInFlight) {
                    for (; waiting > 0; --waiting) c.reply();
                }
            }
            // Collects a last group smaller than kInFlight. With the present numbers there is
            // none, but other sizes would leave replies that the command below would take for its
            // own.
            for (; waiting > 0; --waiting) c.reply();
            c.command({"ZADD", "Profit", "500000", player});
        }
        server = std::make_unique<serversupport::ServerProcess>(dir / "server",
                                                                std::vector<std::string>{"--database", url, "--threads", "2"});
    }
    // Programs stop before their directory is removed, and the service goes before the store it
    // was built on. The cluster is a member, so it is destroyed after this body, when nothing here
    // uses its database any more.
    ~Boards() {
        server.reset();
        redis.reset();
        service.reset();
        store.reset();
        fs::remove_all(dir);
    }
};

// The million-row setup runs once, on the first call, and serves every benchmark; the calls sit
// before the timed loops for that reason.
Boards& boards() {
    static Boards b;
    return b;
}

void BM_RedisZrevrank(benchmark::State& state) {
    Boards& b = boards();
    if (!b.redis->port()) {
        state.SkipWithError("redis-server is not installed: run scripts/bench-server");
        return;
    }
    RedisClient c(b.redis->port());
    for (auto _ : state) {
        const auto r = c.command({"ZREVRANK", "Profit", b.player});
        // A player who is not on the board is answered with a null, not an integer, so the type
        // check catches that as well.
        if (r.type != ':') state.SkipWithError("ZREVRANK failed");
    }
}
BENCHMARK(BM_RedisZrevrank)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// What around-player answers: the rank, then the ten rows around it with their values.
void BM_RedisAroundPlayer10(benchmark::State& state) {
    Boards& b = boards();
    if (!b.redis->port()) {
        state.SkipWithError("redis-server is not installed: run scripts/bench-server");
        return;
    }
    RedisClient c(b.redis->port());
    for (auto _ : state) {
        const long long rank = c.command({"ZREVRANK", "Profit", b.player}).integer;
        // Both ends are inclusive: rank 500000 asks for 499996 to 500005, ten rows. The lower end
        // is held at 0 because Redis counts negative positions from the far end of the set.
        const auto rows = c.command({"ZREVRANGE", "Profit", std::to_string(std::max(0LL, rank - 4)),
                                     std::to_string(rank + 5), "WITHSCORES"});
        // Names and scores come as separate items, so ten rows make 20. Near either end of the
        // board there would be fewer; the player's score of 500000 keeps it well away from both.
        if (rows.items.size() != 20) state.SkipWithError("ZREVRANGE failed");
    }
}
BENCHMARK(BM_RedisAroundPlayer10)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The position alone, as ZREVRANK answers it: the look at the store's changes, then memory.
void BM_RankCachePosition(benchmark::State& state) {
    Boards& b = boards();
    backend::RankCache ranks(*b.store);
    ranks.read("Profit", [](const backend::RankBoard&) {});  // the first read loads the board
    for (auto _ : state) {
        const auto rank = ranks.read("Profit", [&](const backend::RankBoard& board) { return board.rankOf(b.player); });
        if (!rank) state.SkipWithError("no rank");
    }
}
BENCHMARK(BM_RankCachePosition)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The whole service operation in process: session, position, rows and their display names.
void BM_ServiceAroundPlayer(benchmark::State& state) {
    Boards& b = boards();
    const Json args = {{"statisticName", "Profit"}, {"maxResultsCount", state.range(0)}};
    // An untimed first call, so work done only once does not enter the figures.
    b.service->call("GetLeaderboardAroundPlayer", args, b.ticket);
    for (auto _ : state) {
        Json r = b.service->call("GetLeaderboardAroundPlayer", args, b.ticket);
        if (r["Leaderboard"].size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("short board");
    }
}
BENCHMARK(BM_ServiceAroundPlayer)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// As a player asks it: over HTTP to a flipstead-server on the same database.
void BM_ServerAroundPlayer10(benchmark::State& state) {
    Boards& b = boards();
    if (!b.server->started()) {
        state.SkipWithError("flipstead-server did not start");
        return;
    }
    httplib::Client c("127.0.0.1", b.server->port());
    // The connection is kept between requests, so the timed loop measures the request itself and
    // not a new TCP handshake each time.
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    const Json signIn = {{"titleId", "flipstead"}, {"deviceId", kBenchDevice}, {"createAccount", false}};
    auto res = c.Post("/Client/SilentlyAuthenticate", signIn.dump(), "application/json");
    if (!res || res->status != 200) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const httplib::Headers h{{"X-Session-Ticket", Json::parse(res->body)["data"].value("SessionTicket", "")}};
    const std::string body = Json{{"statisticName", "Profit"}, {"maxResultsCount", 10}}.dump();
    c.Post("/Client/GetLeaderboardAroundPlayer", h, body, "application/json");
    for (auto _ : state) {
        auto r = c.Post("/Client/GetLeaderboardAroundPlayer", h, body, "application/json");
        if (!r || r->status != 200) state.SkipWithError("GetLeaderboardAroundPlayer failed");
    }
}
BENCHMARK(BM_ServerAroundPlayer10)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The price of a server's first look at a board: every row read into memory.
void BM_RankCacheFirstRead(benchmark::State& state) {
    Boards& b = boards();
    for (auto _ : state) {
        // A new cache in each iteration, since a second read of the same one would find the board
        // already loaded. Building and destroying it are part of the measured time.
        backend::RankCache ranks(*b.store);
        ranks.read("Profit", [](const backend::RankBoard&) {});
    }
}
BENCHMARK(BM_RankCacheFirstRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
