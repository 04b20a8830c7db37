// Writes a burst of player data updates to a database file and prints each key once its
// update has been acknowledged. The durability test kills it mid-burst.
#include <cstdio>
#include <string>

#include "backend/service.hpp"
#include "backend/sqlite_store.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATABASE COUNT\n", argv[0]);
        return 2;
    }
    backend::SqliteStore store(argv[1]);
    backend::ServiceSettings settings;
    settings.passwordHashStrength = backend::PasswordHashStrength::Minimum;
    backend::Service service(store, settings);
    const backend::Json login = service.call(
        "SilentlyAuthenticate", {{"titleId", settings.titleId}, {"deviceId", "crash-device"}, {"createAccount", true}}, "");
    const std::string ticket = login["SessionTicket"];
    const int count = std::stoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        const std::string key = "k" + std::to_string(i);
        service.call("UpdateUserData", {{"data", {{key, "value-" + std::to_string(i)}}}, {"permission", "Public"}}, ticket);
        std::printf("%s\n", key.c_str());
        std::fflush(stdout);
    }
    return 0;
}
