/*
 * Runs the backend service inside the game's process over a SQLite store, and keeps a server clock
 * that carries on between starts. Calls reach execute() through the queued base class, on the
 * worker thread or, for a few reads, on the caller's. A storage problem reported there is held
 * until it is taken. The clock starts from its file, moves with follow(), and is written back at
 * intervals and on destruction.
 */
#include "platform/backend/embedded_backend.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/atomic_file.hpp"
#include "engine/log.hpp"

namespace plat {

namespace {
// The data folder may not exist yet on a first start.
const std::string& withFolder(const std::string& databasePath) {
    if (databasePath != ":memory:" && !databasePath.empty()) {
        const auto parent = std::filesystem::path(databasePath).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent);
    }
    return databasePath;
}

// Where a clock was left, in milliseconds since 1970; 0 when the file is missing or unreadable.
std::int64_t keptMs(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return 0;
    long long ms = 0;
    if (!(in >> ms) || ms < 0) {
        eng::Log::error("The server clock in " + file.string() + " is unreadable; it starts at today's date");
        return 0;
    }
    return ms;
}
}  // namespace

FollowedServerClock::FollowedServerClock(std::filesystem::path file)
    : file_(std::move(file)), clock_(std::max(backend::systemNowMs(), keptMs(file_))) {
    keep();
}

FollowedServerClock::~FollowedServerClock() { keep(); }

void FollowedServerClock::follow(double utcSeconds) {
    if (!std::isfinite(utcSeconds)) return;
    clock_.set(static_cast<std::int64_t>(std::floor(utcSeconds * 1000)));
    if (clock_.nowMs() - keptMs_ >= kKeepAfterMs) keep();
}

void FollowedServerClock::keep() {
    const std::int64_t now = clock_.nowMs();
    if (now == keptMs_) return;
    try {
        eng::writeAtomically(file_, std::to_string(now) + "\n");
        // Updated only once the write has succeeded, so after a failure the old value stands and a
        // later keep() tries again.
        keptMs_ = now;
    } catch (const std::exception& e) {
        eng::Log::error(std::string("The server clock could not be kept: ") + e.what());
    }
}

EmbeddedBackend::EmbeddedBackend(std::string databasePath, eng::MainThreadQueue& queue,
                                 backend::ServiceSettings settings, backend::Clock clock)
    : QueuedBackend(queue),
      store_(withFolder(databasePath), /*checkIntegrity=*/true),
      service_(store_, std::move(settings), std::move(clock)) {
    // Set before the worker starts; the store and service it will use are already built by the
    // initializer list.
    setTitleId(service_.settings().titleId);
    startWorker();
}

// The worker uses store_ and service_, which are destroyed before the base class destructor runs,
// so it has to be joined here.
EmbeddedBackend::~EmbeddedBackend() { stopWorker(); }

backend::Outcome EmbeddedBackend::execute(const std::string& operation, const Json& args, const std::string& ticket) {
    backend::Outcome out = service_.handle(operation, args, {ticket, backend::kLoopbackAddress});
    if (out.storage) {
        std::lock_guard lock(problemMutex_);
        // A newer problem replaces one that has not been taken yet, so at most one is waiting.
        storageProblem_ = out.storage;
    }
    return out;
}

std::optional<backend::StorageProblem> EmbeddedBackend::takeStorageProblem() {
    std::lock_guard lock(problemMutex_);
    return std::exchange(storageProblem_, std::nullopt);
}

bool EmbeddedBackend::answersInPlace(const std::string& operation) const {
    return operation == "GetUserData" || operation == "GetServerTime" || operation == "GetAssetBundleURL";
}

}  // namespace plat
