#include "backend/http/http_server.hpp"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "backend/http/http_api.hpp"
#include "backend/utc_time.hpp"

namespace backend {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }

struct Shared {
    Shared(Service& s, HttpServerOptions o, AccessLog l)
        : service(s), options(std::move(o)), log(std::move(l)) {
        calls.emplace(static_cast<std::size_t>(std::max(1, options.callThreads)));
    }
    Service& service;
    HttpServerOptions options;
    AccessLog log;
    // Gone once the server stops: calls still queued then are dropped with their connections.
    std::optional<asio::thread_pool> calls;

    // Changes handed to the store's writer whose replies are not yet posted back: the server
    // stops only once there are none, since each posts to a network loop.
    // A count every network thread and the writer touch once per write: the lock is taken only
    // to wake the waiter when it reaches none.
    void handedOver() { handed.fetch_add(1); }
    void postedBack() {
        if (handed.fetch_sub(1) != 1) return;
        std::lock_guard lock(handedMutex);
        noneHanded.notify_all();  // under the lock: the waiter may free this once it sees none
    }
    void waitForHanded() {
        std::unique_lock lock(handedMutex);
        noneHanded.wait(lock, [this] { return handed.load() == 0; });
    }
    std::mutex handedMutex;
    std::condition_variable noneHanded;
    std::atomic<std::size_t> handed{0};
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<Shared> shared)
        : stream_(std::move(socket)), shared_(std::move(shared)) {
        beast::error_code ec;
        // Replies go out whole at once; waiting to coalesce them only adds the peer's delayed ACK.
        stream_.socket().set_option(tcp::no_delay(true), ec);
        const auto ep = stream_.socket().remote_endpoint(ec);
        peer_ = ec ? std::string("?") : ep.address().to_string();
        loopback_ = !ec && ep.address().is_loopback();
    }

    void run() {
        asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::read, shared_from_this()));
    }

private:
    void read() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(shared_->options.maxHeaderBytes));
        parser_->body_limit(shared_->options.maxBodyBytes);
        // The first byte of a request may wait as long as an idle connection; then it must come whole.
        stream_.expires_after(first_ ? shared_->options.requestTimeout : shared_->options.idleTimeout);
        http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t bytes) {
        first_ = false;
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
            ec == asio::error::connection_reset || ec == asio::error::eof) {
            return close();
        }
        const auto started = std::chrono::steady_clock::now();
        if (ec) {
            // Whatever came is not a request we can answer in step; answer once and close.
            const bool tooBig = ec == http::error::body_limit || ec == http::error::header_limit ||
                                ec == http::error::buffer_overflow;
            HttpReply reply = tooBig ? httpErrorReply(413, ErrorCode::InvalidParams, "request too large")
                                     : httpErrorReply(400, ErrorCode::InvalidParams, "malformed request");
            return send(std::move(reply), false, 11, "-", "-", bytes, started);
        }
        auto& req = parser_->get();
        std::string peer = peer_;
        if (shared_->options.trustForwardedFor && loopback_) {
            const std::string_view forwarded = sv(req["X-Forwarded-For"]);
            const auto comma = forwarded.rfind(',');
            std::string_view last = comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1);
            while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
            beast::error_code bad;
            if (!last.empty() && last.size() < 64) {
                const auto parsed = asio::ip::make_address(std::string(last), bad);
                if (!bad) peer = parsed.to_string();
            }
        }
        const auto ticket = req[beast::string_view(kSessionTicketHeader.data(), kSessionTicketHeader.size())];
        // The request stays in the parser until its reply is sent: the views may point into it.
        const auto requestKey = req[beast::string_view(kRequestKeyHeader.data(), kRequestKeyHeader.size())];
        HttpRequestView view{sv(req.method_string()), sv(req.target()), sv(ticket), req.body(), std::move(peer),
                             sv(requestKey)};
        const bool keepAlive = req.keep_alive();
        const unsigned version = req.version();
        const std::string_view operation = operationOf(view.target);
        if (shared_->options.readsOnNetworkThreads && Service::onlyReads(operation)) {
            HttpReply reply = routeHttpRequest(shared_->service, view);
            return send(std::move(reply), keepAlive, version, view.method, view.target, bytes, started);
        }
        if (operation == "UpdateUserData" && shared_->service.writesInBatches())
            return updateInBatch(view, keepAlive, version, bytes, started);
        // A call may wait on storage (a shared commit): it runs on the call threads, so the
        // network threads go on reading and writing other connections meanwhile.
        asio::post(*shared_->calls, [self = shared_from_this(), view = std::move(view), keepAlive, version, bytes,
                                    started]() mutable {
            HttpReply reply = routeHttpRequest(self->shared_->service, view);
            asio::post(self->stream_.get_executor(), [self, reply = std::move(reply), keepAlive, version,
                                                      method = view.method, target = view.target, bytes,
                                                      started]() mutable {
                self->send(std::move(reply), keepAlive, version, method, target, bytes, started);
            });
        });
    }

    // The commonest change goes to the store's writer without a call thread waiting for the
    // commit; its reply is posted back to this connection's loop once the batch is on disk.
    void updateInBatch(const HttpRequestView& view, bool keepAlive, unsigned version, std::size_t bytes,
                       std::chrono::steady_clock::time_point started) {
        HttpCall call;
        try {
            call = prepareHttpCall(view);
        } catch (...) {
            call.answer = httpErrorReply(503, ErrorCode::ServiceUnavailable, "the server could not answer");
        }
        if (call.answer) return send(std::move(*call.answer), keepAlive, version, view.method, view.target, bytes, started);
        const std::shared_ptr<Shared> shared = shared_;
        shared->handedOver();
        shared->service.updateUserDataInBatch(
            call.args, call.context,
            [self = shared_from_this(), shared, keepAlive, version, method = view.method, target = view.target, bytes,
             started](Outcome outcome) mutable {
                // Nothing of the connection stays with the writer once the reply is posted.
                auto session = std::move(self);
                auto executor = session->stream_.get_executor();
                asio::post(executor, [session = std::move(session), outcome = std::move(outcome), keepAlive, version,
                                      method, target, bytes, started]() mutable {
                    session->send(httpReplyFor("UpdateUserData", outcome), keepAlive, version, method, target, bytes,
                                  started);
                });
                shared->postedBack();
            });
    }

    // The head is written by hand and goes out with the body in one gathered write; a reply
    // is built for every request.
    void send(HttpReply reply, bool keepAlive, unsigned version, std::string_view method, std::string_view target,
              std::size_t bytesIn, std::chrono::steady_clock::time_point started) {
        body_ = std::move(reply.body);
        head_.clear();
        appendResponseHead(head_, reply.status, version, keepAlive, body_.size());
        if (shared_->log)
            shared_->log(accessLogLine(systemNowMs(), peer_, method, target, reply, bytesIn, body_.size(),
                                       std::chrono::duration_cast<std::chrono::microseconds>(
                                           std::chrono::steady_clock::now() - started)
                                           .count()));
        stream_.expires_after(shared_->options.requestTimeout);
        const std::array<asio::const_buffer, 2> buffers{asio::buffer(head_), asio::buffer(body_)};
        asio::async_write(stream_, buffers, [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
            if (ec || !keepAlive) return self->close();
            self->read();
        });
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.socket().close(ec);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<Shared> shared_;
    std::string head_, body_;  // of the reply being written
    std::string peer_;
    bool loopback_ = false;
    bool first_ = true;
};

}  // namespace

// Each network thread runs a loop of its own and serves the connections handed to it, so
// a connection's work never moves between threads and no thread wakes another to run it.
struct HttpServer::Impl {
    using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

    Impl(Service& service, HttpServerOptions options, AccessLog log)
        : shared(std::make_shared<Shared>(service, std::move(options), std::move(log))) {
        for (int i = 0; i < std::max(1, shared->options.threads); ++i) {
            loops.push_back(std::make_unique<asio::io_context>(1));
            guards.push_back(asio::make_work_guard(*loops.back()));
        }
        acceptor.emplace(*loops.front());
    }

    void accept() {
        asio::io_context& loop = *loops[nextLoop++ % loops.size()];
        acceptor->async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
            if (!ec) std::make_shared<Session>(std::move(socket), shared)->run();
            accept();
        });
    }

    std::shared_ptr<Shared> shared;
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<WorkGuard> guards;
    std::optional<tcp::acceptor> acceptor;
    std::size_t nextLoop = 0;
    std::vector<std::thread> threads;
    std::uint16_t port = 0;
    std::mutex mutex;
    bool running = false;
};

HttpServer::HttpServer(Service& service, HttpServerOptions options, AccessLog accessLog)
    : impl_(std::make_unique<Impl>(service, std::move(options), std::move(accessLog))) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::start() {
    auto& o = impl_->shared->options;
    beast::error_code ec;
    const auto address = asio::ip::make_address(o.address, ec);
    if (ec) throw std::runtime_error("not an IP address: " + o.address);
    const tcp::endpoint endpoint(address, o.port);
    auto& acc = *impl_->acceptor;
    acc.open(endpoint.protocol(), ec);
    if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acc.bind(endpoint, ec);
    if (!ec) acc.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        acc.close();
        throw std::runtime_error("cannot listen on " + o.address + ":" + std::to_string(o.port) + ": " + ec.message());
    }
    impl_->port = acc.local_endpoint().port();
    impl_->accept();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->running = true;
    }
    for (auto& loop : impl_->loops) impl_->threads.emplace_back([&loop] { loop->run(); });
}

void HttpServer::stop() {
    if (!impl_) return;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->running && impl_->threads.empty()) return;
        impl_->running = false;
    }
    asio::post(impl_->acceptor->get_executor(), [this] {
        beast::error_code ec;
        impl_->acceptor->close(ec);
    });
    for (auto& loop : impl_->loops) loop->stop();
    for (auto& t : impl_->threads)
        if (t.joinable()) t.join();
    impl_->threads.clear();
    // No network thread is left to hand more over; replies of those handed over stay queued.
    impl_->shared->waitForHanded();
    // Connections are freed while the loops they belong to still exist: first those held by
    // calls never run, then every one the loops still hold.
    auto& calls = impl_->shared->calls;
    calls->stop();
    calls->join();
    calls.reset();
    impl_->acceptor.reset();
    impl_->guards.clear();
    impl_->loops.clear();
}

std::uint16_t HttpServer::port() const { return impl_->port; }

}  // namespace backend
