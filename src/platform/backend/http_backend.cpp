/*
 * Sends each backend call as an HTTP POST and turns the reply into an outcome. The worker thread
 * calls execute(), which hands the JSON body and a fresh request key to the connection's post();
 * that opens a plain or TLS stream when none is open, writes the request, reads the reply and
 * resends after a failed exchange. Asynchronous network steps are run to their end one at a time,
 * so the code reads as blocking code yet can use stream timeouts. Failures to get a usable reply
 * come back as the service-unavailable error.
 */
#include "platform/backend/http_backend.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <thread>
#include <variant>

#include "backend/errors.hpp"
#include "backend/http/http_api.hpp"
#include "backend/json.hpp"
#include "backend/secrets.hpp"

namespace plat {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kExchangeTimeout = std::chrono::seconds(30);
// 64 * 2^20 = 67,108,864 bytes; a longer body makes the read fail instead of filling memory.
constexpr std::uint64_t kMaxReplyBytes = 64u << 20;
// Sendings after the first, so one call goes out at most three times.
constexpr int kResends = 2;

backend::Outcome unavailable(std::string message) {
    backend::Outcome out;
    out.errorCode = static_cast<int>(backend::ErrorCode::ServiceUnavailable);
    out.errorMessage = std::move(message);
    return out;
}

}  // namespace

// One keep-alive connection, plain or TLS, used by the worker thread alone. Every step runs
// against a deadline, so a server that stops answering cannot hold the game's calls forever.
class HttpBackend::Connection {
public:
    explicit Connection(HttpEndpoint endpoint) : endpoint_(std::move(endpoint)) {
        if (!endpoint_.tls) return;
        tls_.emplace(ssl::context::tls_client);
        // Without peer verification the TLS handshake would accept a certificate from anyone.
        tls_->set_verify_mode(ssl::verify_peer);
        boost::system::error_code ec;
        tls_->set_default_verify_paths(ec);
        // Loaded on top of the default paths, so servers signed by the system's authorities still
        // pass.
        if (!ec && !endpoint_.extraCaFile.empty()) tls_->load_verify_file(endpoint_.extraCaFile.string(), ec);
        // Kept rather than thrown: the client can still be built, and each post() then returns
        // this text without touching the network.
        if (ec) setupError_ = "the certificate authorities cannot be read: " + ec.message();
    }

    // The server's reply, or why there is none.
    std::variant<http::response<http::string_body>, std::string> post(const std::string& target, const std::string& ticket,
                                                                      const std::string& requestKey, std::string body) {
        if (!setupError_.empty()) return setupError_;
        http::request<http::string_body> req{http::verb::post, target, 11};
        req.set(http::field::host, hostHeader());
        req.set(http::field::content_type, "application/json");
        if (!ticket.empty()) req.set(std::string(backend::kSessionTicketHeader), ticket);
        req.set(std::string(backend::kRequestKeyHeader), requestKey);
        req.keep_alive(true);
        req.body() = std::move(body);
        // Works out the Content-Length from the body, so it has to come after the body is set.
        req.prepare_payload();
        // A kept connection the server has closed meanwhile fails before any of the reply
        // arrives: the request was not served and goes again at once. Any other failure after
        // connecting may have lost the reply of a change already made: the request goes again
        // under its key, which the server answers with the reply it kept.
        for (int attempt = 0;; ++attempt) {
            // True only on the first attempt, when an earlier call left its stream open; each
            // failed exchange closes the stream, so a resend connects anew.
            const bool reused = open();
            if (!reused) {
                // A failed connection ends the call at once; only failed exchanges are sent again.
                if (auto error = connect()) return *error;
            }
            http::response_parser<http::string_body> parser;
            parser.body_limit(kMaxReplyBytes);
            boost::system::error_code ec = exchange(req, parser);
            if (!ec) {
                // When the server will not keep the connection, it is dropped now so the next call
                // does not write into a closed stream.
                if (!parser.get().keep_alive()) close();
                return parser.release();
            }
            close();
            if (attempt >= kResends) return ec.message();
            // The waits are 200 ms after the first failure and 400 ms after the second; a third
            // failure has already returned above.
            if (!(reused && attempt == 0 && !parser.got_some()))
                std::this_thread::sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
        }
    }

private:
    bool open() const { return plain_ || secure_; }

    void close() {
        boost::system::error_code ignored;
        if (plain_) plain_->socket().close(ignored);
        if (secure_) beast::get_lowest_layer(*secure_).socket().close(ignored);
        plain_.reset();
        secure_.reset();
        // Bytes left over from the old stream would otherwise be read as the start of the next
        // reply.
        buffer_.clear();
    }

    std::string hostHeader() const {
        const bool v6 = endpoint_.host.find(':') != std::string::npos;
        const std::string host = v6 ? "[" + endpoint_.host + "]" : endpoint_.host;
        // The port is left out when it is the scheme's default. Over plain HTTP, host "::1" with
        // port 8080 gives "[::1]:8080", and with port 80 just "[::1]".
        return endpoint_.port == (endpoint_.tls ? 443 : 80) ? host : host + ":" + std::to_string(endpoint_.port);
    }

    beast::tcp_stream& lowest() { return secure_ ? beast::get_lowest_layer(*secure_) : *plain_; }

    // Runs one asynchronous step to its end on this thread.
    template <class Start>
    boost::system::error_code await(Start&& start) {
        boost::system::error_code result;
        start([&result](boost::system::error_code ec, auto&&...) { result = ec; });
        // An io_context that has run out of work stays stopped, and run() would return at once
        // without this restart.
        io_.restart();
        // Returns only when the step's handler has run, which is why handlers may hold references
        // to the caller's local variables.
        io_.run();
        return result;
    }

    std::optional<std::string> connect() {
        tcp::resolver resolver(io_);
        tcp::resolver::results_type addresses;
        boost::system::error_code ec = await([&](auto done) {
            resolver.async_resolve(endpoint_.host, std::to_string(endpoint_.port),
                                   [&addresses, done](boost::system::error_code e, tcp::resolver::results_type r) mutable {
                                       addresses = std::move(r);
                                       done(e);
                                   });
        });
        if (ec) return ec.message();
        if (tls_)
            secure_.emplace(io_, *tls_);
        else
            plain_.emplace(io_);
        // Limits the TCP connection only; the TLS handshake gets its own deadline below.
        lowest().expires_after(kConnectTimeout);
        ec = await([&](auto done) { lowest().async_connect(addresses, done); });
        // Headers and body may leave in two writes: no waiting for a delayed ACK.
        if (!ec) lowest().socket().set_option(tcp::no_delay(true), ec);
        if (!ec && secure_) {
            // The name for the server to pick its certificate by, and for the check of it.
            if (!SSL_set_tlsext_host_name(secure_->native_handle(), endpoint_.host.c_str()))
                ec.assign(static_cast<int>(::ERR_get_error()), net::error::get_ssl_category());
            // A valid certificate is not enough: it must also name this host. The check has to be
            // in place before the handshake.
            secure_->set_verify_callback(ssl::host_name_verification(endpoint_.host));
            if (!ec) {
                lowest().expires_after(kExchangeTimeout);
                ec = await([&](auto done) { secure_->async_handshake(ssl::stream_base::client, done); });
            }
        }
        if (ec) {
            // A half-made stream must go, or open() would report it as usable on the next call.
            close();
            return ec.message();
        }
        return std::nullopt;
    }

    boost::system::error_code exchange(http::request<http::string_body>& req,
                                       http::response_parser<http::string_body>& parser) {
        // Set once for both steps, so writing the request and reading the whole reply share the 30
        // seconds.
        lowest().expires_after(kExchangeTimeout);
        boost::system::error_code ec = await([&](auto done) {
            if (secure_)
                http::async_write(*secure_, req, done);
            else
                http::async_write(*plain_, req, done);
        });
        if (ec) return ec;
        return await([&](auto done) {
            if (secure_)
                http::async_read(*secure_, buffer_, parser, done);
            else
                http::async_read(*plain_, buffer_, parser, done);
        });
    }

    const HttpEndpoint endpoint_;
    std::string setupError_;
    // Declared before the streams, as is the TLS context, so both outlive the streams that refer
    // to them.
    net::io_context io_;
    std::optional<ssl::context> tls_;
    std::optional<beast::tcp_stream> plain_;
    std::optional<beast::ssl_stream<beast::tcp_stream>> secure_;
    beast::flat_buffer buffer_;
};

HttpBackend::HttpBackend(const HttpEndpoint& endpoint, eng::MainThreadQueue& queue, std::string titleId)
    : QueuedBackend(queue),
      where_((endpoint.tls ? "https://" : "http://") + endpoint.host + ":" + std::to_string(endpoint.port)),
      connection_(std::make_unique<Connection>(endpoint)) {
    setTitleId(std::move(titleId));
    startWorker();
}

// The worker uses connection_, which is gone by the time the base class destructor runs.
HttpBackend::~HttpBackend() { stopWorker(); }

backend::Outcome HttpBackend::execute(const std::string& operation, const Json& args, const std::string& ticket) {
    // One key for every sending of this call.
    auto reply = connection_->post("/Client/" + operation, ticket, backend::randomHexId(32),
                                   args.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (auto* error = std::get_if<std::string>(&reply)) return unavailable("cannot reach the backend at " + where_ + ": " + *error);
    const auto& res = std::get<http::response<http::string_body>>(reply);
    const int status = static_cast<int>(res.result_int());
    Json body;
    if (!backend::parseJson(res.body(), body) || !body.is_object())
        return unavailable("the backend at " + where_ + " answered " + std::to_string(status) + " without a reply");
    backend::Outcome out;
    // Success needs both the status and a "data" member; a 200 without one is handled as an error
    // below.
    if (status == 200 && body.contains("data")) {
        out.ok = true;
        out.result = body["data"];
        return out;
    }
    const auto code = body.find("errorCode");
    // JSON without an integer code, such as a proxy's own error page might send, is reported as
    // the service being unavailable.
    if (code == body.end() || !code->is_number_integer())
        return unavailable("the backend at " + where_ + " answered " + std::to_string(status));
    out.errorCode = code->get<int>();
    out.errorMessage = body.value("errorMessage", std::string());
    return out;
}

}  // namespace plat
