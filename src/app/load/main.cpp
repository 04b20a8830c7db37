// flipstead-load: plays the game's request mix as many players at once against the servers,
// then reads back every write that was acknowledged and counts any that is missing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/backend/http_url.hpp"

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

using plat::HttpEndpoint;

// One request's outcome as the load generator sees it.
struct Reply {
    // Set only together with `answered`: status 200 and a body that has "data".
    bool ok = false;
    bool answered = false;  // false: the write may or may not have happened
    // The body's errorCode, or the HTTP status when the body has none. It stays 0 when nothing
    // usable came back.
    int errorCode = 0;
    Json data;
};

// One player's HTTP client to one server, kept alive between requests. Failures come back as a
// Reply, so the caller can tell a refusal from silence.
class Connection {
public:
    explicit Connection(const HttpEndpoint& e) : client_(e.host, e.port) {
        client_.set_keep_alive(true);
        client_.set_tcp_nodelay(true);  // headers and body leave in two writes
        // A stalled server turns into an unanswered request instead of holding the thread forever,
        // though a request already under way can still outlast the deadline of the run.
        client_.set_connection_timeout(10, 0);
        client_.set_read_timeout(30, 0);
    }
    Reply call(const std::string& op, const Json& args, const std::string& ticket) {
        httplib::Headers headers;
        if (!ticket.empty()) headers.emplace("X-Session-Ticket", ticket);
        auto res = client_.Post(("/Client/" + op).c_str(), headers, args.dump(), "application/json");
        Reply r;
        // A transport failure proves nothing about the write: it may have been stored before the
        // connection broke.
        if (!res) return r;
        // Parsing without exceptions gives a discarded value for text that is not JSON. Such a
        // reply counts as unanswered even though an HTTP status arrived, because it does not tell
        // what became of the request.
        const Json body = Json::parse(res->body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) return r;
        r.answered = true;
        r.ok = res->status == 200 && body.contains("data");
        if (r.ok) r.data = body["data"];
        else r.errorCode = body.value("errorCode", res->status);
        return r;
    }

private:
    httplib::Client client_;
};

// A simulated player and what the servers should hold for it. One thread plays it and, after that
// pool is joined, one thread reads it back, so its fields need no lock.
struct Player {
    int index = 0;
    std::string device;
    std::string ticket;
    std::unique_ptr<Connection> connection;
    // What the server acknowledged: each key's last value; keys whose last write went
    // unanswered accept either value.
    std::map<std::string, std::string> acked;
    std::map<std::string, std::string> maybe;
    std::int64_t startCash = 0;
    // Sum of the acknowledged changes; the read-back expects startCash + cashDelta. Starting at
    // 1000 with +300 and -50 acknowledged, that is 1250.
    std::int64_t cashDelta = 0;
    // Never cleared: after one unanswered change the balance cannot be predicted for the rest of
    // the run.
    bool cashUncertain = false;
    std::int32_t profit = 0;
    // Numbers the saves, so that successive records of a key differ and an older one left in place
    // shows up as a mismatch.
    int writes = 0;
};

struct Stats {
    std::map<std::string, std::vector<std::uint32_t>> micros;  // per operation
    std::map<std::string, std::map<int, long>> errors;        // per operation, per code (0: no answer)
    void merge(const Stats& o) {
        for (const auto& [op, v] : o.micros) micros[op].insert(micros[op].end(), v.begin(), v.end());
        for (const auto& [op, codes] : o.errors)
            for (const auto& [code, n] : codes) errors[op][code] += n;
    }
};

// Requests are sent through here so that they are all measured. Failed ones add a latency sample
// too, so timeouts show in the high percentiles.
Reply timed(Player& p, Stats& stats, const std::string& op, const Json& args) {
    const auto t0 = Clock::now();
    Reply r = p.connection->call(op, args, p.ticket);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
    // Clamped to 32 bits, which hold about 71 minutes in microseconds, so a longer wait cannot
    // wrap to a small number.
    stats.micros[op].push_back(static_cast<std::uint32_t>(std::min<long long>(us, UINT32_MAX)));
    if (!r.ok) stats.errors[op][r.answered ? r.errorCode : 0]++;
    return r;
}

bool signIn(Player& p, Stats& stats) {
    Reply r = timed(p, stats, "SilentlyAuthenticate",
                    Json{{"deviceId", p.device}, {"createAccount", true}, {"titleId", "flipstead"}});
    if (!r.ok) return false;
    // Must be stored before the inventory request, which sends it as its session header.
    p.ticket = r.data.value("SessionTicket", "");
    Reply inv = timed(p, stats, "FetchPlayerInventoryAndCurrencies", Json::object());
    if (!inv.ok) return false;
    // The base of the later balance check, so it has to be read before the player changes any
    // cash.
    p.startCash = inv.data["VirtualCurrency"].value("CH", 0);
    return !p.ticket.empty();
}

enum class Mix { Game, Reads, Writes };

// The game's mix: house saves and reads dominate, then cash, statistics and leaderboards.
// The other mixes are only saves or only reads, to measure each alone.
void step(Player& p, Stats& stats, std::mt19937& rng, Mix mix) {
    int roll = std::uniform_int_distribution<int>(0, 99)(rng);
    // The fixed rolls pick a branch below: 0 falls in the house saves, 40 in GetUserData.
    if (mix == Mix::Writes) roll = 0;
    if (mix == Mix::Reads) roll = 40;
    if (roll < 30) {
        // Just five keys per player, so saves soon overwrite one another and the check covers
        // replaced values as well as new ones.
        const std::string key = "house" + std::to_string(std::uniform_int_distribution<int>(0, 4)(rng));
        Json record = {{"houseID", key}, {"player", p.index}, {"write", ++p.writes},
                       {"specs", std::string(480, 'x')}};
        const std::string value = record.dump();
        Reply r = timed(p, stats, "UpdateUserData", Json{{"data", {{key, value}}}});
        if (r.ok) {
            // An acknowledged save settles the key: it replaces the expected value and drops the
            // doubt left by an earlier unanswered one.
            p.acked[key] = value;
            p.maybe.erase(key);
        } else if (!r.answered) {
            // The acknowledged value stays beside this one, since either may be stored. An
            // answered error reaches neither branch and leaves the expectation as it was.
            p.maybe[key] = value;
        }
    } else if (roll < 50) {
        timed(p, stats, "GetUserData", Json::object());
    } else if (roll < 65 || roll < 75) {
        // Both cash operations share this branch: rolls 50 to 64 add and 65 to 74 subtract, so
        // additions are the more frequent.
        const bool add = roll < 65;
        const int amount = std::uniform_int_distribution<int>(1, 5000)(rng);
        Reply r = timed(p, stats, add ? "AddUserCurrency" : "SubtractUserCurrency",
                        Json{{"currency", "CH"}, {"amount", amount}});
        if (r.ok) p.cashDelta += add ? amount : -amount;
        else if (!r.answered) p.cashUncertain = true;
    } else if (roll < 85) {
        // The running total is sent, not the change, and it moves on whether or not the request
        // succeeds. The read-back does not check it.
        p.profit += std::uniform_int_distribution<int>(-1000, 20000)(rng);
        timed(p, stats, "UpdatePlayerStatistics", Json{{"statisticName", "Profit"}, {"statisticValue", p.profit}});
    } else if (roll < 95) {
        timed(p, stats, "GetLeaderboardAroundPlayer", Json{{"statisticName", "Profit"}, {"maxResultsCount", 10}});
    } else {
        timed(p, stats, "GetLeaderboard", Json{{"statisticName", "Profit"}, {"startPosition", 0}, {"maxResultsCount", 100}});
    }
}

// Every acknowledged write must be there, read through another server than the writer's.
long missingWrites(Player& p, const HttpEndpoint& reader, Stats& stats, long& unchecked) {
    // The ticket from the first server is kept, so the servers must accept each other's sessions.
    // With a single --url the reader is the writer's own server.
    p.connection = std::make_unique<Connection>(reader);
    long missing = 0;
    Reply data = timed(p, stats, "GetUserData", Json::object());
    // Nothing could be verified, so the keys count as missing, plus one for the balance: 3 in
    // acked and 1 in maybe give 5.
    if (!data.ok) return static_cast<long>(p.acked.size() + p.maybe.size()) + 1;
    // Keys whose saves all went unanswered are not in acked and are not compared.
    for (const auto& [key, value] : p.acked) {
        const auto it = data.data["Data"].find(key);
        const std::string got = it == data.data["Data"].end() ? "" : (*it).value("Value", "");
        const auto maybe = p.maybe.find(key);
        // A key that is gone reads as empty text, which equals no saved record and so counts as
        // missing.
        if (got != value && (maybe == p.maybe.end() || got != maybe->second)) ++missing;
    }
    Reply inv = timed(p, stats, "FetchPlayerInventoryAndCurrencies", Json::object());
    if (!inv.ok) return missing + 1;
    if (p.cashUncertain) ++unchecked;
    else if (inv.data["VirtualCurrency"].value("CH", 0) != p.startCash + p.cashDelta) ++missing;
    return missing;
}

// Takes the sample at rank q * (n - 1), rounded down: for 200 samples and q 0.99 that is 197.01,
// so index 197. nth_element reorders the caller's vector, which is harmless to later calls because
// the samples stay the same.
std::uint32_t percentile(std::vector<std::uint32_t>& v, double q) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> urls;
    int players = 100;
    double seconds = 10;
    int threads = 0;
    unsigned seed = 1;
    std::string tag;
    std::string mixName = "game";
    CLI::App app{"flipstead-load: many simulated players against flipstead-server; prints throughput, latency "
                 "percentiles and errors, then checks every acknowledged write.",
                 "flipstead-load"};
    app.add_option("--url", urls, "A server, http://host:port (repeat for several; players are spread over them)")
        ->required();
    app.add_option("--players", players, "Simulated players")->check(CLI::Range(1, 1'000'000))->capture_default_str();
    app.add_option("--seconds", seconds, "How long to play")->check(CLI::Range(0.1, 86400.0))->capture_default_str();
    // The range refuses 0 on the command line, so 0 further down means the option was not given.
    app.add_option("--threads", threads, "Client threads (default: one per player up to 64)")->check(CLI::Range(1, 1024));
    app.add_option("--seed", seed, "Seed of the request mix")->capture_default_str();
    app.add_option("--tag", tag, "Device-id prefix, so runs against one database do not share players");
    app.add_option("--mix", mixName, "game (the game's request mix), reads (GetUserData) or writes (UpdateUserData)")
        ->check(CLI::IsMember({"game", "reads", "writes"}))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    const Mix mix = mixName == "reads" ? Mix::Reads : mixName == "writes" ? Mix::Writes : Mix::Game;

    std::vector<HttpEndpoint> endpoints;
    for (const auto& u : urls) {
        auto e = plat::parseHttpUrl(u);
        if (!e || e->tls) {  // servers are loaded directly, not through their TLS proxy
            std::cerr << "flipstead-load: expected http://host:port, not \"" << u << "\"\n";
            return 2;
        }
        endpoints.push_back(*e);
    }
    if (tag.empty()) tag = "load-" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    if (threads == 0) threads = std::min(players, 64);
    // Also limits an explicit --threads, so that each thread has at least one player.
    threads = std::min(threads, players);

    // Sized once and not resized afterwards: the threads hold pointers to its elements.
    std::vector<Player> all(static_cast<std::size_t>(players));
    for (int i = 0; i < players; ++i) {
        all[i].index = i;
        all[i].device = tag + "-" + std::to_string(i);
        // Spreads the players in turn: with 3 servers player 5 plays on server 2, and its
        // read-back goes to (5 + 1) % 3, server 0.
        all[i].connection = std::make_unique<Connection>(endpoints[static_cast<std::size_t>(i) % endpoints.size()]);
    }

    // One per thread, filled without a lock and merged after the join.
    std::vector<Stats> stats(static_cast<std::size_t>(threads));
    std::atomic<long> signInFailures{0};
    const auto start = Clock::now();
    // Counted from before the sign-ins, so they use up part of the playing time.
    const auto deadline = start + std::chrono::duration<double>(seconds);
    {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                // Each thread has its own sequence, so a thread's rolls repeat for the same seed.
                // The factor keeps small neighbouring seeds apart: seed 1 uses 7919 upwards and
                // seed 2 uses 15838 upwards, with at most 1024 threads.
                std::mt19937 rng(seed * 7919u + static_cast<unsigned>(t));
                std::vector<Player*> mine;
                // Threads take players by stride: with 10 players and 4 threads, thread 1 gets 1,
                // 5 and 9.
                for (int i = t; i < players; i += threads) mine.push_back(&all[static_cast<std::size_t>(i)]);
                for (Player* p : mine)
                    if (!signIn(*p, stats[t])) ++signInFailures;
                // A thread waits for each reply before its next player moves, so the requests in
                // flight at once are bounded by the threads, not the players.
                while (Clock::now() < deadline)
                    for (Player* p : mine) {
                        if (p->ticket.empty()) continue;
                        step(*p, stats[t], rng, mix);
                        // Looks at the clock inside the round too, or a thread with many players
                        // would run on to the end of its slice.
                        if (Clock::now() >= deadline) break;
                    }
            });
        }
        for (auto& th : pool) th.join();
    }
    // Measured after the join, so requests that ran past the deadline are divided by the time they
    // really took.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    Stats total;
    for (const auto& s : stats) total.merge(s);
    long requests = 0, errors = 0;
    for (const auto& [op, v] : total.micros) requests += static_cast<long>(v.size());
    for (const auto& [op, codes] : total.errors)
        for (const auto& [code, n] : codes) errors += n;

    // Read-back through the next server, after the load, one thread per slice.
    std::atomic<long> missing{0}, unchecked{0};
    // Kept apart from the load's figures, so the read-back changes neither the throughput nor the
    // latency table.
    Stats readStats;
    {
        std::mutex m;
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                Stats local;
                long miss = 0, unk = 0;
                for (int i = t; i < players; i += threads) {
                    Player& p = all[static_cast<std::size_t>(i)];
                    if (p.ticket.empty()) continue;
                    miss += missingWrites(p, endpoints[(static_cast<std::size_t>(i) + 1) % endpoints.size()], local, unk);
                }
                missing += miss;
                unchecked += unk;
                std::lock_guard lock(m);
                readStats.merge(local);
            });
        for (auto& th : pool) th.join();
    }

    std::vector<std::uint32_t> every;
    std::cout << "players " << players << ", servers " << endpoints.size() << ", threads " << threads << ", "
              << elapsed << " s\n";
    std::cout << "requests " << requests << ", " << static_cast<long>(static_cast<double>(requests) / elapsed)
              << " per second, errors " << errors << ", sign-ins failed " << signInFailures.load() << "\n";
    std::cout << "operation                           count      p50 us   p90 us   p99 us   max us\n";
    for (auto& [op, v] : total.micros) {
        // Pools the samples themselves, because percentiles of the operations cannot be combined
        // into one for the whole.
        every.insert(every.end(), v.begin(), v.end());
        const auto p50 = percentile(v, 0.5), p90 = percentile(v, 0.9), p99 = percentile(v, 0.99);
        const auto mx = v.empty() ? 0u : *std::max_element(v.begin(), v.end());
        std::printf("%-34s %8zu %9u %8u %8u %8u\n", op.c_str(), v.size(), p50, p90, p99, mx);
    }
    std::printf("%-34s %8zu %9u %8u %8u\n", "all", every.size(), percentile(every, 0.5), percentile(every, 0.9),
                percentile(every, 0.99));
    for (const auto& [op, codes] : total.errors)
        for (const auto& [code, n] : codes)
            std::cout << "error " << op << " " << (code ? std::to_string(code) : std::string("no answer")) << ": " << n
                      << "\n";
    long readErrors = 0;
    for (const auto& [op, codes] : readStats.errors)
        for (const auto& [code, n] : codes) readErrors += n;
    std::cout << "acknowledged writes missing " << missing.load() << ", balances not checkable " << unchecked.load()
              << ", read-back errors " << readErrors << "\n";
    // Balances that could not be checked do not fail the run by themselves, but the unanswered
    // request behind them already counts in `errors`. A refused request fails it too.
    return errors == 0 && missing.load() == 0 && readErrors == 0 && signInFailures.load() == 0 ? 0 : 1;
}
