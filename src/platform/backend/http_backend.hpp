#pragma once
// The game's client of a shared backend server (flipstead-server) over HTTP or HTTPS.
#include <memory>
#include <string>

#include "platform/backend/http_url.hpp"
#include "platform/backend/queued_backend.hpp"

namespace plat {


class HttpBackend final : public QueuedBackend {
public:
    // The connection is made on the first call; a server that cannot be reached, or whose
    // certificate is not trusted for the host, answers every call with the
    // service-unavailable error, as the game already handles.
    HttpBackend(const HttpEndpoint& endpoint, eng::MainThreadQueue& queue, std::string titleId = "flipstead");
    ~HttpBackend() override;

private:
    backend::Outcome execute(const std::string& operation, const Json& args, const std::string& ticket) override;

    class Connection;
    std::string where_;
    std::unique_ptr<Connection> connection_;  // worker thread only
};

}  // namespace plat
