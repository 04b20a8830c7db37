#pragma once
// The service behind HTTP/1.1 keep-alive connections, served by a pool of threads.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "backend/service.hpp"

namespace backend {

struct HttpServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;  // 0 picks a free port; see HttpServer::port()
    int threads = 4;       // network: reading requests, writing replies
    int callThreads = 32;  // service calls, which may wait for storage
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxBodyBytes = 1024 * 1024;
    // A request must arrive whole within this, and an idle keep-alive connection is closed after it.
    std::chrono::milliseconds requestTimeout{10'000};
    std::chrono::milliseconds idleTimeout{60'000};
    // Behind a proxy on loopback every peer is the proxy: take the client's address from the
    // last X-Forwarded-For entry instead, so per-address sign-in limits see real clients.
    bool trustForwardedFor = false;
    // Operations that only read answer on the network thread, for stores whose reads never
    // wait long (SQLite on this machine): the trip to a call thread and back costs more.
    bool readsOnNetworkThreads = false;
};

// One line per request, JSON: time, peer, method, path, operation, status, error code, sizes
// and duration. Never the ticket, the query or the body.
using AccessLog = std::function<void(std::string_view line)>;

class HttpServer {
public:
    HttpServer(Service& service, HttpServerOptions options, AccessLog accessLog = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts the threads; throws std::runtime_error naming the address when it cannot bind.
    void start();
    // Stops accepting, closes every connection and joins the threads. Safe to call twice;
    // never from a handler of this server.
    void stop();

    std::uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
