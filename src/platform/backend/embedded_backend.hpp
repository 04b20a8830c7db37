#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backend/service.hpp"
#include "backend/settings.hpp"
#include "backend/sqlite_store.hpp"
#include "engine/main_thread.hpp"
#include "platform/backend/backend_client.hpp"

namespace plat {

// The backend service running in-process on its own thread, on a SQLite database (a file
// in the data folder, or ":memory:"). Replies reach the main thread through the queue.
class EmbeddedBackend final : public BackendClient {
public:
    EmbeddedBackend(std::string databasePath, eng::MainThreadQueue& queue, backend::ServiceSettings settings);
    ~EmbeddedBackend() override;
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    void call(std::string operation, Json args, std::function<void(const Json&)> onSuccess,
              std::function<void(const BackendError&)> onError) override;

    // The service itself, for operator tools (directory, catalogs, outbox) and tests.
    backend::Service& service() { return service_; }

private:
    struct Job {
        std::uint64_t seq;
        std::string operation;
        Json args;
        std::string ticket;
        std::optional<PlannedFault> fault;
        std::function<void(const Json&)> onSuccess;
        std::function<void(const BackendError&)> onError;
    };
    struct Delivery;
    struct Shared;

    void run();

    eng::MainThreadQueue& queue_;
    backend::SqliteStore store_;
    backend::Service service_;
    std::shared_ptr<Shared> shared_;
    std::uint64_t nextSeq_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace plat
