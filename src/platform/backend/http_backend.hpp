#pragma once
// The game's client of a shared backend server (flipstead-server) over HTTP.
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/queued_backend.hpp"

namespace httplib {
class Client;
}

namespace plat {

struct HttpEndpoint {
    std::string host;
    int port = 80;
};

// "http://host[:port]" with nothing after but an optional "/"; nullopt otherwise.
std::optional<HttpEndpoint> parseHttpUrl(const std::string& url);

class HttpBackend final : public QueuedBackend {
public:
    // The connection is made on the first call; a server that cannot be reached answers
    // every call with the service-unavailable error, as the game already handles.
    HttpBackend(const HttpEndpoint& endpoint, eng::MainThreadQueue& queue, std::string titleId = "flipstead");
    ~HttpBackend() override;

private:
    backend::Outcome execute(const std::string& operation, const Json& args, const std::string& ticket) override;

    std::string where_;
    std::unique_ptr<httplib::Client> client_;  // worker thread only
};

}  // namespace plat
