#pragma once
// The service's HTTP face without the sockets: one request in, one reply out. The server
// feeds it parsed requests; tests call it directly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/service.hpp"

namespace backend {

inline constexpr std::string_view kSessionTicketHeader = "X-Session-Ticket";
// The client's own key of one request; a change sent again under it is not made twice.
inline constexpr std::string_view kRequestKeyHeader = "Idempotency-Key";

struct HttpRequestView {
    std::string_view method;
    std::string_view target;  // path and query
    std::string_view sessionTicket;
    std::string_view body;
    std::string remoteAddress;
    std::string_view requestKey;
};

struct HttpReply {
    int status = 200;
    std::string body;       // JSON
    std::string operation;  // for the access log; empty when no operation was routed
    int errorCode = 0;      // the service's code when the reply is an error
};

// Routes: GET /health, POST /Client/<Operation>. Never throws.
HttpReply routeHttpRequest(Service& service, const HttpRequestView& request) noexcept;

// A request taken apart before the service sees it: its answer already when the route, the
// method or the body is wrong, or else the operation, its arguments and its caller.
struct HttpCall {
    std::optional<HttpReply> answer;
    std::string operation;
    Json args;
    CallContext context;
};
HttpCall prepareHttpCall(const HttpRequestView& request);
// The reply to a call the service answered: `okBody` is the envelope with the reply's text
// after it; the second form writes the outcome's own result there.
HttpReply httpReplyFor(const std::string& operation, const Outcome& outcome, std::string okBody);
HttpReply httpReplyFor(const std::string& operation, const Outcome& outcome);

// The operation a request target names, empty when it names none.
std::string_view operationOf(std::string_view target);

// The HTTP status for one of the service's error codes.
int httpStatusFor(int errorCode);

// The head of the reply the server sends: status line, its fixed fields, and the length of a
// JSON body. `keepAlive` is said the way HTTP/1.0 and 1.1 each expect it.
void appendResponseHead(std::string& out, int status, unsigned version, bool keepAlive, std::size_t bodyBytes);

// The access log's line for one request: one JSON object, with no query, body or header in
// it, so no secret reaches the log.
std::string accessLogLine(std::int64_t nowMs, const std::string& peer, std::string_view method,
                          std::string_view target, const HttpReply& reply, std::size_t bytesIn, std::size_t bytesOut,
                          std::int64_t micros);

// An error reply in the same shape as the service's own, for failures before routing
// (oversized or unreadable requests).
HttpReply httpErrorReply(int status, ErrorCode code, const std::string& message);

}  // namespace backend
