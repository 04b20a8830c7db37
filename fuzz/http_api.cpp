// One request to the HTTP API as the bytes that arrive on a connection: parsed with the
// server's limits and routed to the service, as the server does, without sockets. "TICKET"
// in the input stands for a signed-in player's session ticket.
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "backend/http/http_api.hpp"
#include "backend/http/http_server.hpp"
#include "fuzz_support.hpp"
#include "service_rig.hpp"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::ServiceRig rig;
    static const backend::HttpServerOptions limits;
    fuzzing::quietLog();
    if (++rig.calls > 20000) rig.reset();
    std::string bytes(fuzzing::text(data, size));
    for (auto at = bytes.find("TICKET"); at != std::string::npos; at = bytes.find("TICKET", at + rig.ticket.size()))
        bytes.replace(at, 6, rig.ticket);

    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
    parser.body_limit(limits.maxBodyBytes);
    parser.eager(true);
    beast::error_code ec;
    std::size_t used = 0;
    while (used < bytes.size() && !parser.is_done()) {
        const std::size_t n = parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), ec);
        if (ec || n == 0) break;
        used += n;
    }
    if (!parser.is_done() && !ec) parser.put_eof(ec);
    if (ec || !parser.is_done()) return 0;  // the server answers 400 or 413 and closes

    const auto& req = parser.get();
    backend::HttpRequestView view{sv(req.method_string()), sv(req.target()),
                                  sv(req[beast::string_view(backend::kSessionTicketHeader.data(),
                                                            backend::kSessionTicketHeader.size())]),
                                  req.body(), "127.0.0.1",
                                  sv(req[beast::string_view(backend::kRequestKeyHeader.data(),
                                                            backend::kRequestKeyHeader.size())])};
    const backend::HttpReply reply = backend::routeHttpRequest(*rig.service, view);
    // Every reply is one JSON object, and an error carries its code.
    const auto body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) __builtin_trap();
    if (reply.status != 200 && reply.errorCode == 0) __builtin_trap();
    return 0;
}
