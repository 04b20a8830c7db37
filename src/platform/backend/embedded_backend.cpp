#include "platform/backend/embedded_backend.hpp"

#include <filesystem>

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
}  // namespace

EmbeddedBackend::EmbeddedBackend(std::string databasePath, eng::MainThreadQueue& queue,
                                 backend::ServiceSettings settings)
    : QueuedBackend(queue), store_(withFolder(databasePath), /*checkIntegrity=*/true), service_(store_, std::move(settings)) {
    setTitleId(service_.settings().titleId);
    startWorker();
}

EmbeddedBackend::~EmbeddedBackend() { stopWorker(); }

backend::Outcome EmbeddedBackend::execute(const std::string& operation, const Json& args, const std::string& ticket) {
    return service_.handle(operation, args, {ticket, backend::kLoopbackAddress});
}

bool EmbeddedBackend::answersInPlace(const std::string& operation) const {
    return operation == "GetUserData" || operation == "GetServerTime" || operation == "GetAssetBundleURL";
}

}  // namespace plat
