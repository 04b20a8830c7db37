#pragma once
#include <string>

#include "backend/service.hpp"
#include "backend/settings.hpp"
#include "backend/sqlite_store.hpp"
#include "platform/backend/queued_backend.hpp"

namespace plat {

// The backend service running in-process on its own thread, on a SQLite database (a file
// in the data folder, or ":memory:"). Replies reach the main thread through the queue.
class EmbeddedBackend final : public QueuedBackend {
public:
    EmbeddedBackend(std::string databasePath, eng::MainThreadQueue& queue, backend::ServiceSettings settings);
    ~EmbeddedBackend() override;

    // The service itself, for operator tools (directory, catalogs, outbox) and tests.
    backend::Service& service() { return service_; }

private:
    backend::Outcome execute(const std::string& operation, const Json& args, const std::string& ticket) override;
    // Player data, server time and content address reads: a local read costs less than the
    // trip to the worker.
    bool answersInPlace(const std::string& operation) const override;

    backend::SqliteStore store_;
    backend::Service service_;
};

}  // namespace plat
