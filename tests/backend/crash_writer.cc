// Writes a burst of player data updates to a database file from several threads at once and
// prints each key once its update has been acknowledged. The durability test kills it mid-burst.
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/service.hpp"
#include "backend/sqlite_store.hpp"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s DATABASE COUNT [THREADS [journal]]\n", argv[0]);
        return 2;
    }
    backend::SqliteStoreOptions options;
    options.journalData = argc == 5 && std::string(argv[4]) == "journal";
    backend::SqliteStore store(argv[1], options);
    backend::ServiceSettings settings;
    settings.passwordHashStrength = backend::PasswordHashStrength::Minimum;
    backend::Service service(store, settings);
    const backend::Json login = service.call(
        "SilentlyAuthenticate", {{"titleId", settings.titleId}, {"deviceId", "crash-device"}, {"createAccount", true}}, "");
    const std::string ticket = login["SessionTicket"];
    const int count = std::stoi(argv[2]);
    const int threads = argc >= 4 ? std::stoi(argv[3]) : 1;
    std::mutex out;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = t; i < count; i += threads) {
                const std::string key = "k" + std::to_string(i);
                service.call("UpdateUserData", {{"data", {{key, "value-" + std::to_string(i)}}}, {"permission", "Public"}},
                             ticket);
                std::lock_guard lock(out);
                std::printf("%s\n", key.c_str());
                std::fflush(stdout);
            }
        });
    for (auto& th : pool) th.join();
    return 0;
}
