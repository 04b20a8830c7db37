#pragma once
// Where a backend server is, as given on a command line. Kept free of any network code so the
// game and the load generator read addresses the same way.
#include <filesystem>
#include <optional>
#include <string>

namespace plat {

struct HttpEndpoint {
    std::string host;
    int port = 80;
    bool tls = false;  // https: the certificate must be trusted and name the host
    // Trusted beside the system's certificate authorities: for a server with a certificate of
    // its own making.
    std::filesystem::path extraCaFile;
};

// "http://host[:port]" or "https://host[:port]" with nothing after but an optional "/";
// nullopt otherwise.
std::optional<HttpEndpoint> parseHttpUrl(const std::string& url);

}  // namespace plat
