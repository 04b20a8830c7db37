/*
 * Turns one parsed request into one JSON reply, and writes the reply's head and its log line.
 * prepareHttpCall either answers the request itself or fills in operation, arguments and caller;
 * the service then runs the call, and httpReplyFor closes the envelope or puts an error body in
 * its place. routeHttpRequest does these steps in one go, while a caller that waits for the
 * outcome elsewhere uses the two halves. No state is kept between calls.
 */
#include "backend/http/http_api.hpp"

#include <charconv>

#include <boost/beast/http/status.hpp>

#include "backend/json_text.hpp"
#include "backend/utc_time.hpp"


namespace backend {
namespace {

constexpr std::string_view kClientPrefix = "/Client/";

// The result points into target. "/health?x=1" gives "/health", so a query changes no route.
std::string_view pathOf(std::string_view target) {
    const auto q = target.find('?');
    return q == std::string_view::npos ? target : target.substr(0, q);
}

// Parses an object no deeper than the bound; nothing deeper is ever built.
bool parseArgs(std::string_view body, Json& out) {
    // A blank body counts as an empty object, so a call without parameters may send none.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        out = Json::object();
        return true;
    }
    // An array or a bare number is valid JSON but has no named parameters, so it is refused.
    return parseJson(body, out) && out.is_object();
}

template <typename Int>
void appendNumber(std::string& out, Int v) {
    // The longest 64-bit number takes 20 characters, so to_chars has room and its error is not
    // checked.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

// The envelope is fixed: the reply's text is written inside it, never copied into a tree.
constexpr std::string_view kOkEnvelope = R"({"code":200,"status":"OK","data":)";

}  // namespace

// "/Client/UpdateUserData?x=1" gives "UpdateUserData". A bare "/Client/" gives an empty name too,
// just like a foreign path, so prepareHttpCall tests the prefix itself.
std::string_view operationOf(std::string_view target) {
    const std::string_view path = pathOf(target);
    return path.substr(0, kClientPrefix.size()) == kClientPrefix ? path.substr(kClientPrefix.size())
                                                                 : std::string_view();
}

int httpStatusFor(int errorCode) {
    switch (static_cast<ErrorCode>(errorCode)) {
    case ErrorCode::InvalidParams:
    case ErrorCode::TooManyKeys:
    case ErrorCode::KeyTooLong:
    case ErrorCode::ValueTooLong:
    case ErrorCode::OutOfRange:
    case ErrorCode::InvalidRecoveryToken:
    case ErrorCode::InvalidReceipt:
        return 400;
    case ErrorCode::NotAuthenticated:
    case ErrorCode::InvalidCredentials:
    case ErrorCode::InvalidSocialToken:
        return 401;
    case ErrorCode::InsufficientRights:
        return 403;
    case ErrorCode::AccountNotFound:
    case ErrorCode::NotFound:
    case ErrorCode::UnknownOperation:
        return 404;
    case ErrorCode::EmailAddressNotAvailable:
    case ErrorCode::NameNotAvailable:
    case ErrorCode::SocialAccountAlreadyLinked:
    case ErrorCode::AccountHasEmail:
    case ErrorCode::ReceiptAlreadyCredited:
        return 409;
    case ErrorCode::DataTooLarge:
        return 413;
    case ErrorCode::TooManySignInAttempts:
        return 429;
    case ErrorCode::ServiceUnavailable:
        return 503;
    }
    // Numbers outside the list end here.
    return 400;
}

void appendResponseHead(std::string& out, int status, unsigned version, bool keepAlive, std::size_t bodyBytes) {
    out += "HTTP/";
    // The version is major times ten plus minor: 11 is written as "1.1".
    appendNumber(out, version / 10);
    out += '.';
    appendNumber(out, version % 10);
    out += ' ';
    appendNumber(out, status);
    out += ' ';
    const auto reason = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
    out.append(reason.data(), reason.size());
    out += "\r\nServer: flipstead-server\r\nContent-Type: application/json\r\nCache-Control: no-store\r\n";
    // 1.1 keeps a connection unless told to close, 1.0 closes it unless told to keep it.
    if (version >= 11 && !keepAlive) out += "Connection: close\r\n";
    if (version < 11 && keepAlive) out += "Connection: keep-alive\r\n";
    out += "Content-Length: ";
    // Must be the exact size of the body sent, or the client would misplace the start of the next
    // reply on a kept connection.
    appendNumber(out, bodyBytes);
    out += "\r\n\r\n";
}

// Written by hand: a line is made for every request.
std::string accessLogLine(std::int64_t nowMs, const std::string& peer, std::string_view method,
                          std::string_view target, const HttpReply& reply, std::size_t bytesIn, std::size_t bytesOut,
                          std::int64_t micros) {
    std::string line;
    line.reserve(192 + target.size());
    line += R"({"time":")";
    line += formatUtcMs(nowMs);
    line += R"(","peer":)";
    // Method and path come from the client, so they are escaped like the peer; appendJsonString
    // adds the quotes itself.
    appendJsonString(line, peer);
    line += R"(,"method":)";
    appendJsonString(line, method);
    line += R"(,"path":)";
    appendJsonString(line, pathOf(target));
    if (!reply.operation.empty()) {
        line += R"(,"operation":)";
        appendJsonString(line, reply.operation);
    }
    line += R"(,"status":)";
    appendNumber(line, reply.status);
    if (reply.errorCode) {
        line += R"(,"errorCode":)";
        appendNumber(line, reply.errorCode);
    }
    line += R"(,"bytesIn":)";
    appendNumber(line, bytesIn);
    line += R"(,"bytesOut":)";
    appendNumber(line, bytesOut);
    line += R"(,"micros":)";
    appendNumber(line, micros);
    line += '}';
    return line;
}

HttpReply httpErrorReply(int status, ErrorCode code, const std::string& message) {
    HttpReply r;
    r.status = status;
    r.errorCode = static_cast<int>(code);
    Json body = Json::object();
    // "code" is the HTTP status, "errorCode" the service's own number.
    body["code"] = status;
    body["status"] = errorName(code);
    body["errorCode"] = r.errorCode;
    body["errorMessage"] = message;
    // A message may quote bytes of the request's path; those that are not UTF-8 are replaced,
    // where a strict dump would throw.
    r.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return r;
}

HttpCall prepareHttpCall(const HttpRequestView& request) {
    HttpCall call;
    const std::string_view path = pathOf(request.target);
    if (path == "/health") {
        if (request.method != "GET" && request.method != "HEAD") {
            call.answer = httpErrorReply(405, ErrorCode::InvalidParams, "use GET for /health");
        } else {
            call.answer.emplace();
            call.answer->body = R"({"status":"ok"})";
        }
        return call;
    }
    if (path.substr(0, kClientPrefix.size()) != kClientPrefix) {
        call.answer = httpErrorReply(404, ErrorCode::UnknownOperation, "no route " + std::string(path));
        return call;
    }
    call.operation = std::string(operationOf(request.target));
    // Checked before the method, so a GET of an unknown operation is a 404 and not a 405. The
    // reply's operation stays empty here, which keeps made-up names out of that log field.
    if (!Service::operations().count(call.operation)) {
        call.answer = httpErrorReply(404, ErrorCode::UnknownOperation, "unknown operation " + call.operation);
        return call;
    }
    if (request.method != "POST") {
        call.answer = httpErrorReply(405, ErrorCode::InvalidParams, "use POST for " + call.operation);
        call.answer->operation = call.operation;
        return call;
    }
    if (!parseArgs(request.body, call.args)) {
        call.answer = httpErrorReply(400, ErrorCode::InvalidParams,
                                     "the body must be one JSON object, at most " + std::to_string(kMaxJsonDepth) +
                                         " levels deep");
        call.answer->operation = call.operation;
        return call;
    }
    // The ticket and key are copied out of the request's views, as the call may outlive them.
    call.context = CallContext{std::string(request.sessionTicket), request.remoteAddress, std::string(request.requestKey)};
    return call;
}

// okBody must hold the envelope still open. With "{}" as the result, the brace added here ends it
// as "data":{}}. On failure okBody is dropped, whatever was written to it.
HttpReply httpReplyFor(const std::string& operation, const Outcome& outcome, std::string okBody) {
    HttpReply r;
    if (outcome.ok) {
        r.body = std::move(okBody);
        r.body += '}';
    } else {
        // Code 2011 becomes HTTP status 404, and the body still carries 2011.
        r = httpErrorReply(httpStatusFor(outcome.errorCode), static_cast<ErrorCode>(outcome.errorCode),
                           outcome.errorMessage);
    }
    // Set last, because the error branch replaces the whole reply.
    r.operation = operation;
    return r;
}

HttpReply httpReplyFor(const std::string& operation, const Outcome& outcome) {
    std::string body(kOkEnvelope);
    if (outcome.ok) appendJsonText(body, outcome.result);
    return httpReplyFor(operation, outcome, std::move(body));
}

HttpReply routeHttpRequest(Service& service, const HttpRequestView& request) noexcept {
    try {
        HttpCall call = prepareHttpCall(request);
        // Already answered: the service is not called.
        if (call.answer) return std::move(*call.answer);
        std::string body(kOkEnvelope);
        const Outcome out = service.handleText(call.operation, call.args, call.context, body);
        return httpReplyFor(call.operation, out, std::move(body));
    } catch (...) {
        // An exception leaving a noexcept function would end the process, so it becomes a 503
        // without its details.
        return httpErrorReply(503, ErrorCode::ServiceUnavailable, "the server could not answer");
    }
}

}  // namespace backend
