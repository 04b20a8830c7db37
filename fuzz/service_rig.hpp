#pragma once
// The backend service on a database in memory with one signed-in player, for the targets that
// send it requests.
#include <memory>
#include <string>

#include "backend/service.hpp"
#include "backend/sqlite_store.hpp"

namespace fuzzing {

struct ServiceRig {
    std::unique_ptr<backend::SqliteStore> store;
    std::unique_ptr<backend::Service> service;
    std::string ticket;
    int calls = 0;

    ServiceRig() { reset(); }
    // A fresh database now and then, so a long run does not grow one without end.
    void reset() {
        service.reset();
        store = std::make_unique<backend::SqliteStore>(":memory:");
        backend::ServiceSettings settings;
        settings.passwordHashStrength = backend::PasswordHashStrength::Minimum;
        service = std::make_unique<backend::Service>(*store, settings);
        const auto signedIn = service->handle(
            "SilentlyAuthenticate",
            backend::Json{{"titleId", settings.titleId}, {"deviceId", "fuzz-device"}, {"createAccount", true}}, {});
        ticket = signedIn.ok ? signedIn.result.value("SessionTicket", "") : "";
        calls = 0;
    }
};

}  // namespace fuzzing
