#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "backend/service.hpp"
#include "backend/settings.hpp"
#include "backend/sqlite_store.hpp"
#include "backend/utc_time.hpp"
#include "platform/backend/queued_backend.hpp"

namespace plat {

// The in-process server's clock when the game runs on a virtual clock: it follows the game's
// wall clock, so time a tool skips is time the server saw pass. It is kept in a file of the
// data folder, so the next start goes on from there instead of falling back to the machine's
// date behind what the server has stamped.
class FollowedServerClock {
public:
    explicit FollowedServerClock(std::filesystem::path file);
    ~FollowedServerClock();
    FollowedServerClock(const FollowedServerClock&) = delete;
    FollowedServerClock& operator=(const FollowedServerClock&) = delete;

    // Seconds since 1970 UTC: the later of the machine's date and where the clock was left.
    double startUtc() const { return static_cast<double>(clock_.nowMs()) / 1000; }
    // The game's wall clock, from the main thread. Kept again each time it has gone ten minutes
    // past what was kept, so a game that is killed loses little of it.
    void follow(double utcSeconds);
    backend::Clock reader() const { return clock_.reader(); }

private:
    void keep();

    std::filesystem::path file_;
    backend::SetClock clock_;
    std::int64_t keptMs_ = 0;
    static constexpr std::int64_t kKeepAfterMs = 600 * 1000;
};

// The backend service running in-process on its own thread, on a SQLite database (a file
// in the data folder, or ":memory:"). Replies reach the main thread through the queue.
class EmbeddedBackend final : public QueuedBackend {
public:
    // The service's time is `clock`: the machine's UTC unless the game's clock is followed.
    EmbeddedBackend(std::string databasePath, eng::MainThreadQueue& queue, backend::ServiceSettings settings,
                    backend::Clock clock = backend::systemNowMs);
    ~EmbeddedBackend() override;

    // The service itself, for operator tools (directory, catalogs, outbox) and tests.
    backend::Service& service() { return service_; }

    std::optional<backend::StorageProblem> takeStorageProblem() override;

private:
    backend::Outcome execute(const std::string& operation, const Json& args, const std::string& ticket) override;
    // Player data, server time and content address reads: a local read costs less than the
    // trip to the worker.
    bool answersInPlace(const std::string& operation) const override;

    std::mutex problemMutex_;  // the worker sets it, the main thread takes it
    std::optional<backend::StorageProblem> storageProblem_;
    backend::SqliteStore store_;
    backend::Service service_;
};

}  // namespace plat
