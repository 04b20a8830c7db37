// A change sent again under its request key is answered again, not made twice: on the
// service, and end to end when a reply is lost on its way back to the game's client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "backend/http/http_server.hpp"
#include "backend/sqlite_store.hpp"
#include "platform/backend/http_backend.hpp"
#include "platform_backend/manual_queue.hpp"

namespace {

using backend::Json;
using backend::Outcome;

// Calls the service directly, with a clock that moves only when a test changes nowMs. The service
// is declared last because it is built from the store and the settings and reads nowMs through its
// callback.
struct RequestKeys : ::testing::Test {
    std::int64_t nowMs = 1'800'000'000'000;
    backend::SqliteStore store{":memory:"};
    backend::ServiceSettings settings = [] {
        backend::ServiceSettings s;
        s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
        s.keptReplySeconds = 3600;  // forgotten while the session still holds
        return s;
    }();
    backend::Service service{store, settings, [this] { return nowMs; }};

    std::string signIn(const std::string& device) {
        const Outcome out = service.handle(
            "SilentlyAuthenticate", {{"titleId", settings.titleId}, {"deviceId", device}, {"createAccount", true}}, {});
        EXPECT_TRUE(out.ok) << out.errorMessage;
        return out.result.value("SessionTicket", "");
    }
    Outcome call(const std::string& op, const Json& args, const std::string& ticket, const std::string& key) {
        // An empty key means that the request carries none, so such a call is made anew each time.
        return service.handle(op, args, {ticket, backend::kLoopbackAddress, key});
    }
    std::int64_t cash(const std::string& ticket) {
        // A missing CH balance reads as -1, which keeps it apart from a balance of zero.
        return call("FetchPlayerInventoryAndCurrencies", Json::object(), ticket, "").result["VirtualCurrency"].value("CH", -1);
    }
};

TEST_F(RequestKeys, AChangeSentAgainUnderItsKeyIsAnsweredAgainAndMadeOnce) {
    const std::string me = signIn("me"), other = signIn("other");
    const Json add{{"currency", "CH"}, {"amount", 100}};
    const std::int64_t start = cash(me);
    const Outcome first = call("AddUserCurrency", add, me, "k1");
    ASSERT_TRUE(first.ok) << first.errorMessage;
    const Outcome again = call("AddUserCurrency", add, me, "k1");
    // The second answer must equal the first one, and the cash must have risen by 100, not 200.
    EXPECT_EQ(again.result, first.result);
    EXPECT_EQ(cash(me), start + 100);

    struct Case {
        const char* name;
        std::string op, ticket, key;
        std::int64_t laterMs;
        std::int64_t mine;  // what it changes of my cash
    };
    // A kept reply belongs to one player, one operation and one key, so changing any of these
    // makes a new change. From start + 100, my cash goes to start, start, start + 100 and start +
    // 200.
    const Case cases[] = {
        {"the same key on another change", "SubtractUserCurrency", me, "k1", 0, -100},
        {"the same key from another player", "AddUserCurrency", other, "k1", 0, 0},
        {"no key", "AddUserCurrency", me, "", 0, 100},
        {"a key again after its reply is forgotten", "AddUserCurrency", me, "k1", settings.keptReplySeconds * 1000, 100},
    };
    std::int64_t mine = start + 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock never goes back, so the case that outlives the kept reply comes last; it moves
        // time on by 3,600,000 ms.
        nowMs += c.laterMs;
        const Outcome out = call(c.op, add, c.ticket, c.key);
        EXPECT_TRUE(out.ok) << out.errorMessage;
        mine += c.mine;
        EXPECT_EQ(cash(me), mine);
    }
    // One byte over the limit is refused as a whole: the call is not made as though it had no key.
    const Outcome tooLong = call("AddUserCurrency", add, me, std::string(settings.maxRequestKeyBytes + 1, 'k'));
    EXPECT_EQ(tooLong.errorCode, 1000);
    EXPECT_EQ(cash(me), mine);
}

// Forwards each request to the server and, while drops are left, throws its reply away and
// hangs up, as a network that fails after the request arrived.
class DroppingProxy {
public:
    explicit DroppingProxy(std::uint16_t serverPort) : serverPort_(serverPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(listener_, 8), 0);
        // The address was bound with port 0, so the system chose a free port; getsockname reads it
        // back for the client to use.
        socklen_t n = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        // Started last, once the socket listens and port_ is set.
        thread_ = std::thread([this] { serve(); });
    }
    // The thread uses the listening socket, so it is joined before the socket is closed. Its waits
    // on a socket last at most 50 ms each, so it soon sees stop_.
    ~DroppingProxy() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    // Callable while the proxy runs, since the counter is atomic; it replaces what was left of an
    // earlier count.
    void dropNext(int n) { drops_ = n; }
    // The request key of every request that reached the server, in order.
    std::vector<std::string> keys() {
        std::lock_guard lock(mutex_);
        return keys_;
    }

private:
    static bool readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 50) > 0;
    }
    // One whole HTTP message (headers and a Content-Length body); nullopt when the peer left.
    std::optional<std::string> readMessage(int fd) {
        std::string m;
        char buf[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && !stop_) {
            const auto end = m.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::size_t length = 0;
                const auto at = m.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". The match must lie before the blank line
                // so that body text cannot pass for a header; without one the body counts as
                // empty.
                if (at != std::string::npos && at < end) length = std::stoul(m.substr(at + 16));
                // A message whose blank line starts at byte 80 and whose length is 20 is whole at
                // 80 + 4 + 20 = 104 bytes.
                if (m.size() >= end + 4 + length) return m;
            }
            if (!readable(fd)) continue;
            const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            if (got <= 0) return std::nullopt;
            m.append(buf, static_cast<std::size_t>(got));
        }
        return std::nullopt;
    }
    // Opens a new connection to the server for each request. A failed connect, a short send or an
    // unfinished reply all give nullopt.
    std::optional<std::string> forward(const std::string& request) {
        const int up = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(serverPort_);
        std::optional<std::string> reply;
        if (::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::send(up, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()))
            reply = readMessage(up);
        ::close(up);
        return reply;
    }
    void serve() {
        while (!stop_) {
            if (!readable(listener_)) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            // One client connection may carry several requests; the loop ends when the client
            // leaves, a reply is dropped or the proxy stops.
            while (auto request = readMessage(client)) {
                const auto at = request->find("Idempotency-Key: ");
                {
                    std::lock_guard lock(mutex_);
                    // 17 is the length of "Idempotency-Key: ", and the value runs to the end of
                    // that line. A request without the header is stored as an empty string, so
                    // positions still match requests.
                    keys_.push_back(at == std::string::npos ? "" : request->substr(at + 17, request->find("\r\n", at) - at - 17));
                }
                const auto reply = forward(*request);
                // The reply has already been read in full, so the server has answered a request
                // whose reply is dropped here. After dropNext(1) the first reply sees 1 and is
                // dropped, and the next sees 0 and passes. A failed forward uses up no drop.
                if (!reply || drops_-- > 0) break;
                ::send(client, reply->data(), reply->size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    std::uint16_t serverPort_, port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> drops_{0};
    std::mutex mutex_;
    std::vector<std::string> keys_;
    std::thread thread_;
};

TEST_F(RequestKeys, AnExchangeSentAgainIsMadeOnce) {
    const std::string me = signIn("me");
    const std::int64_t start = cash(me);
    const Json exchange{{"currency", "GM"}, {"amount", 1}, {"toCurrency", "CH"}, {"toAmount", 10}};
    const Outcome first = call("ExchangeUserCurrency", exchange, me, "x1");
    ASSERT_TRUE(first.ok) << first.errorMessage;
    EXPECT_EQ(call("ExchangeUserCurrency", exchange, me, "x1").result, first.result);
    // One exchange adds 10; a repeat that was carried out again would show 20.
    EXPECT_EQ(cash(me), start + 10);
}

TEST_F(RequestKeys, AChargeWhoseReplyIsLostIsSentAgainAndTakenOnce) {
    backend::HttpServerOptions options;
    options.threads = 1;
    options.callThreads = 2;
    backend::HttpServer server(service, options);
    server.start();
    DroppingProxy proxy(server.port());
    plat::testing::ManualQueue queue;
    plat::HttpEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = proxy.port();
    plat::HttpBackend client(endpoint, queue, settings.titleId);

    std::optional<Json> answer;
    std::optional<plat::BackendError> failure;
    // Makes one client call and drains the queue until a callback has run. Both results are
    // cleared first so that an old one cannot end the wait, which is limited to 400 rounds of 50
    // ms, about 20 seconds.
    auto send = [&](const std::string& op, Json args) {
        answer.reset();
        failure.reset();
        client.call(op, std::move(args), [&](const Json& r) { answer = r; }, [&](const plat::BackendError& e) { failure = e; });
        for (int i = 0; i < 400 && !answer && !failure; ++i) {
            queue.waitFor(1, std::chrono::milliseconds(50));
            queue.drain();
        }
    };
    send("SilentlyAuthenticate", {{"deviceId", "lost-reply"}, {"createAccount", true}});
    ASSERT_TRUE(answer) << (failure ? failure->message : "no answer");
    const std::string ticket = client.sessionTicket();
    // Goes straight to the service, so it adds no entry to the proxy's keys, and it leaves enough
    // cash for the charge of 300.
    call("AddUserCurrency", {{"currency", "CH"}, {"amount", 1000}}, ticket, "");
    const std::int64_t before = cash(ticket);

    proxy.dropNext(1);
    // The sign-in has already passed through the proxy, so the charge is looked for from this
    // position on.
    const std::size_t sentBefore = proxy.keys().size();
    send("SubtractUserCurrency", {{"currency", "CH"}, {"amount", 300}});
    ASSERT_TRUE(answer) << (failure ? failure->message : "no answer");
    EXPECT_EQ(answer->value("Balance", -1), before - 300);
    EXPECT_EQ(cash(ticket), before - 300);
    // The server saw the charge twice, under one key.
    const auto keys = proxy.keys();
    ASSERT_EQ(keys.size(), sentBefore + 2);
    EXPECT_FALSE(keys[sentBefore].empty());
    EXPECT_EQ(keys[sentBefore], keys[sentBefore + 1]);
    server.stop();
}

}  // namespace
