/*
 * Splits a server address into scheme, host and port, and rejects whatever does not fit the
 * accepted form. The scheme sets the default port, then the host is cut off so that the rest is
 * either empty or a colon and a port.
 */
#include "platform/backend/http_url.hpp"

namespace plat {

std::optional<HttpEndpoint> parseHttpUrl(const std::string& url) {
    HttpEndpoint e;
    std::string rest;
    if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
        e.tls = true;
        e.port = 443;
    } else {
        return std::nullopt;
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) return std::nullopt;
    std::string host = rest;
    if (rest.front() == '[') {  // [v6 address]:port
        const auto close = rest.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = rest.substr(1, close - 1);
        // For "[::1]:8080" the bracket closes at index 4, so the host is "::1" and ":8080"
        // remains.
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
    } else if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        rest = rest.substr(colon);
    } else {
        rest.clear();
    }
    if (host.empty()) return std::nullopt;
    if (!rest.empty()) {
        const std::string digits = rest.substr(1);
        // The five-digit limit keeps stoi from overflowing; 99999 gets through here and fails the
        // range check.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        e.port = std::stoi(digits);
        if (e.port < 1 || e.port > 65535) return std::nullopt;
    }
    e.host = host;
    return e;
}

}  // namespace plat
