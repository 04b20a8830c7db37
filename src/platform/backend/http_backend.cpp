#include "platform/backend/http_backend.hpp"

#include "backend/json.hpp"

#include <httplib.h>

#include "backend/errors.hpp"

namespace plat {

namespace {

backend::Outcome unavailable(std::string message) {
    backend::Outcome out;
    out.errorCode = static_cast<int>(backend::ErrorCode::ServiceUnavailable);
    out.errorMessage = std::move(message);
    return out;
}

}  // namespace

std::optional<HttpEndpoint> parseHttpUrl(const std::string& url) {
    constexpr std::string_view scheme = "http://";
    if (url.rfind(scheme, 0) != 0) return std::nullopt;
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) return std::nullopt;
    HttpEndpoint e;
    std::string host = rest;
    if (rest.front() == '[') {  // [v6 address]:port
        const auto close = rest.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = rest.substr(1, close - 1);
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
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        e.port = std::stoi(digits);
        if (e.port < 1 || e.port > 65535) return std::nullopt;
    }
    e.host = host;
    return e;
}

HttpBackend::HttpBackend(const HttpEndpoint& endpoint, eng::MainThreadQueue& queue, std::string titleId)
    : QueuedBackend(queue),
      where_("http://" + endpoint.host + ":" + std::to_string(endpoint.port)),
      client_(std::make_unique<httplib::Client>(endpoint.host, endpoint.port)) {
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);  // headers and body leave in two writes: no delayed-ACK wait
    client_->set_connection_timeout(5, 0);
    client_->set_read_timeout(30, 0);
    client_->set_write_timeout(30, 0);
    setTitleId(std::move(titleId));
    startWorker();
}

HttpBackend::~HttpBackend() { stopWorker(); }

backend::Outcome HttpBackend::execute(const std::string& operation, const Json& args, const std::string& ticket) {
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Session-Ticket", ticket);
    const auto res = client_->Post(("/Client/" + operation).c_str(), headers, args.dump(-1, ' ', false, Json::error_handler_t::replace),
                                   "application/json");
    if (!res) return unavailable("cannot reach the backend at " + where_ + ": " + httplib::to_string(res.error()));
    Json body;
    if (!backend::parseJson(res->body, body) || !body.is_object())
        return unavailable("the backend at " + where_ + " answered " + std::to_string(res->status) + " without a reply");
    backend::Outcome out;
    if (res->status == 200 && body.contains("data")) {
        out.ok = true;
        out.result = body["data"];
        return out;
    }
    const auto code = body.find("errorCode");
    if (code == body.end() || !code->is_number_integer())
        return unavailable("the backend at " + where_ + " answered " + std::to_string(res->status));
    out.errorCode = code->get<int>();
    out.errorMessage = body.value("errorMessage", std::string());
    return out;
}

}  // namespace plat
