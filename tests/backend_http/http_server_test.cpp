// The service over HTTP: routes, tickets, bad input and slow clients, on a server in this process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <filesystem>

#include <boost/beast/http.hpp>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include "backend/http/http_api.hpp"
#include "backend/http/http_server.hpp"
#include "backend/sqlite_store.hpp"

namespace {

using backend::Json;

// Runs a real server on the loopback address over an in-memory store. The log callback uses
// logMutex_ and log_, which are declared after server_ and so destroyed before it; that is why
// TearDown must stop the server while all members still exist.
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.passwordHashStrength = backend::PasswordHashStrength::Minimum;
        service_ = std::make_unique<backend::Service>(store_, settings_);
        backend::HttpServerOptions o;
        o.threads = 2;
        // The limits are tied to the tests below: the oversized body is 100 KB against these 64
        // KB, and the slow client is given 4 seconds to be cut off against a request time of 400
        // ms.
        o.maxBodyBytes = 64 * 1024;
        o.requestTimeout = std::chrono::milliseconds(400);
        o.idleTimeout = std::chrono::milliseconds(2000);
        // The callback is handed a view, so the line is copied into log_. The lock is shared with
        // logText, which reads the lines from the test's thread.
        server_ = std::make_unique<backend::HttpServer>(*service_, o, [this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        });
        server_->start();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        client_->set_read_timeout(5, 0);
    }
    void TearDown() override { server_->stop(); }

    // status and parsed body
    std::pair<int, Json> post(const std::string& op, const std::string& body, const std::string& ticket = "") {
        httplib::Headers headers;
        // An empty ticket sends no header at all, which is how a test asks for a call without a
        // ticket.
        if (!ticket.empty()) headers.emplace("X-Session-Ticket", ticket);
        auto res = client_->Post(("/Client/" + op).c_str(), headers, body, "application/json");
        // Status 0 stands for no HTTP reply, so it cannot be mistaken for a status the server
        // sent. A body that is not JSON comes back as a discarded value rather than as an
        // exception.
        if (!res) return {0, Json()};
        return {res->status, Json::parse(res->body, nullptr, false)};
    }
    // Creates the account when the device is new. A reply whose data holds no ticket gives an
    // empty string, which the caller can assert on.
    std::string signIn(const std::string& device) {
        auto [status, body] = post("SilentlyAuthenticate",
                                   Json{{"deviceId", device}, {"titleId", "flipstead"}, {"createAccount", true}}.dump());
        EXPECT_EQ(status, 200) << body.dump();
        return body["data"].value("SessionTicket", "");
    }
    // Uses a client of its own for each check, so it shows that the server still accepts new
    // connections, whatever state client_ is in.
    bool healthy() {
        httplib::Client c("127.0.0.1", server_->port());
        auto res = c.Get("/health");
        return res && res->status == 200;
    }
    std::string logText() {
        std::lock_guard lock(logMutex_);
        std::string all;
        for (const auto& l : log_) all += l + "\n";
        return all;
    }

    backend::SqliteStore store_{":memory:"};
    backend::ServiceSettings settings_;
    std::unique_ptr<backend::Service> service_;
    std::unique_ptr<backend::HttpServer> server_;
    std::unique_ptr<httplib::Client> client_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

TEST_F(HttpServerTest, PlayerWritesAndReadsOwnDataWithItsTicketAndTheLogKeepsNoSecret) {
    ASSERT_TRUE(healthy());
    const std::string ticket = signIn("device-1");
    ASSERT_FALSE(ticket.empty());
    auto [status, reply] = post("UpdateUserData", R"({"data":{"lasthouse":"secret-house-value"}})", ticket);
    ASSERT_EQ(status, 200) << reply.dump();
    std::tie(status, reply) = post("GetUserData", R"({"getKeys":["lasthouse"]})", ticket);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(reply["data"]["Data"]["lasthouse"]["Value"], "secret-house-value");

    const std::string log = logText();
    // Finding the operation first proves that the log did receive the call; without it the two
    // absence checks below would also pass on an empty log.
    EXPECT_NE(log.find("\"operation\":\"UpdateUserData\""), std::string::npos);
    EXPECT_EQ(log.find(ticket), std::string::npos);
    EXPECT_EQ(log.find("secret-house-value"), std::string::npos);
}

// The head the server writes itself must be the one the HTTP library would write for the same
// reply, in each version's way of keeping or closing the connection.
TEST(ResponseHead, IsTheLibrarysHead) {
    namespace http = boost::beast::http;
    // HTTP/1.0 closes by default and HTTP/1.1 keeps the connection, so a Connection header is due
    // only for 1.0 kept open and 1.1 closed. Running all 32 combinations covers both the cases
    // with the header and those without.
    for (const int status : {200, 400, 401, 404, 405, 413, 429, 503})
        for (const unsigned version : {10u, 11u})
            for (const bool keepAlive : {true, false}) {
                http::response<http::string_body> res(static_cast<http::status>(status), version);
                res.set(http::field::server, "flipstead-server");
                res.set(http::field::content_type, "application/json");
                res.set(http::field::cache_control, "no-store");
                res.keep_alive(keepAlive);
                res.body() = R"({"status":"ok"})";
                // Sets Content-Length from the body, so it must follow the body's assignment; here
                // the length is 15. The server's own head gets the same number as an argument.
                res.prepare_payload();
                std::ostringstream library;
                library << res;
                std::string mine;
                backend::appendResponseHead(mine, status, version, keepAlive, res.body().size());
                EXPECT_EQ(mine + res.body(), library.str()) << status << " " << version << " " << keepAlive;
            }
}

// A log line is one compact JSON object, members in a fixed order, whatever bytes the target holds.
TEST(AccessLogLine, IsCompactJsonWithoutTheQuery) {
    // The two replies cover the optional members: this one has an operation, while the refused one
    // has an error code and no operation.
    backend::HttpReply served;
    served.operation = "GetUserData";
    backend::HttpReply refused;
    refused.status = 404;
    refused.errorCode = 2010;
    // The path ends at the first question mark. Quotes and backslashes must survive escaping,
    // valid UTF-8 stays as it is, and the lone FF byte becomes the replacement character U+FFFD,
    // whose UTF-8 form is EF BF BD.
    const struct {
        std::string target;
        const backend::HttpReply* reply;
        std::string path;  // as the parsed line holds it
    } cases[] = {
        {"/Client/GetUserData?ticket=secret", &served, "/Client/GetUserData"},
        {"/nowhere/\"quoted\"\\", &refused, "/nowhere/\"quoted\"\\"},
        {"/caf\xC3\xA9?x", &refused, "/caf\xC3\xA9"},
        {"/bad\xFF\x01", &refused, "/bad\xEF\xBF\xBD\x01"},  // not UTF-8: mended
    };
    for (const auto& c : cases) {
        const std::string line =
            backend::accessLogLine(1'700'000'000'123, "::1", "POST", c.target, *c.reply, 12, 345, 67);
        const Json parsed = Json::parse(line);
        // Dumping the parsed line gives back the same bytes only when the line has no extra spaces
        // and escapes its strings as the JSON library does.
        EXPECT_EQ(parsed.dump(), line) << line;
        EXPECT_EQ(line.find("secret"), std::string::npos);
        Json expected = {{"time", "2023-11-14T22:13:20.123Z"}, {"peer", "::1"}, {"method", "POST"}, {"path", c.path}};
        // An empty operation or a zero error code leaves its member out of the line; it is not
        // written as an empty or zero value.
        if (!c.reply->operation.empty()) expected["operation"] = c.reply->operation;
        expected["status"] = c.reply->status;
        if (c.reply->errorCode) expected["errorCode"] = c.reply->errorCode;
        expected["bytesIn"] = 12;
        expected["bytesOut"] = 345;
        expected["micros"] = 67;
        EXPECT_EQ(parsed, expected) << line;
    }
}

TEST_F(HttpServerTest, MissingOrForgedTicketIsRefusedAndWritesNothing) {
    const std::string ticket = signIn("device-2");
    // Covers no ticket, a made-up one, and a real one with a character added, which must not pass
    // on the strength of its matching start.
    for (const std::string& forged : {std::string(), std::string("forged-ticket"), ticket + "x"}) {
        auto [status, reply] = post("UpdateUserData", R"({"data":{"k":"v"}})", forged);
        EXPECT_EQ(status, 401) << forged;
        EXPECT_EQ(reply.value("errorCode", 0), 2001);
    }
    // The real ticket still works, and reading with it shows that none of the three refused writes
    // reached this player.
    auto [status, reply] = post("GetUserData", "{}", ticket);
    ASSERT_EQ(status, 200);
    EXPECT_TRUE(reply["data"]["Data"].empty()) << reply.dump();
}

TEST_F(HttpServerTest, BadRequestsGetAClearErrorAndTheServerGoesOn) {
    const std::string ticket = signIn("device-3");
    // Ten thousand brackets come to about 10 KB, well under the 64 KB body limit, so this case
    // must end in 400 from the parser and not in 413.
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "[";
    struct Case {
        const char* what;
        std::string method, path, body;
        int status;
    };
    const std::vector<Case> cases = {
        {"malformed JSON", "POST", "/Client/UpdateUserData", R"({"data":)", 400},
        {"not an object", "POST", "/Client/UpdateUserData", "[1,2]", 400},
        {"nested past the bound", "POST", "/Client/UpdateUserData", "{\"data\":" + deep, 400},
        {"unknown operation", "POST", "/Client/DropAllPlayers", "{}", 404},
        {"unknown route", "GET", "/admin", "", 404},
        {"wrong method", "GET", "/Client/GetUserData", "", 405},
        {"oversized body", "POST", "/Client/UpdateUserData",
         R"({"data":{"k":")" + std::string(100 * 1024, 'a') + "\"}}", 413},
    };
    for (const auto& c : cases) {
        // A new client for each case keeps them independent, even if the server closes the
        // connection after a refusal.
        httplib::Client cl("127.0.0.1", server_->port());
        httplib::Headers h{{"X-Session-Ticket", ticket}};
        auto res = c.method == "GET" ? cl.Get(c.path.c_str(), h) : cl.Post(c.path.c_str(), h, c.body, "application/json");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        const Json body = Json::parse(res->body, nullptr, false);
        // If the error body is not JSON, the parsed value is discarded and contains returns false,
        // so the check fails with the raw body shown instead of throwing.
        EXPECT_TRUE(body.contains("errorCode")) << c.what << ": " << res->body;
        EXPECT_TRUE(healthy()) << c.what;
    }
    auto [status, reply] = post("GetUserData", "{}", ticket);
    ASSERT_EQ(status, 200);
    EXPECT_TRUE(reply["data"]["Data"].empty()) << "a refused request wrote " << reply.dump();
}

TEST_F(HttpServerTest, SlowClientIsCutOffWhileOthersAreServed) {
    // A raw socket is used because the test must stop in the middle of a request, while the client
    // library sends whole ones.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server_->port());
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The header promises 100 bytes and only one is sent, so the server has a complete head and is
    // left waiting for 99 bytes of body.
    const std::string partial = "POST /Client/GetUserData HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{";
    ASSERT_EQ(send(fd, partial.data(), partial.size(), 0), static_cast<ssize_t>(partial.size()));

    EXPECT_TRUE(healthy());  // served while the slow request hangs

    // The server closes the connection once the request time is up: read sees the end.
    timeval tv{5, 0};
    // Bounds the test if the server never closes: recv then fails with -1 after 5 seconds, and the
    // check for 0 below reports it.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const auto started = std::chrono::steady_clock::now();
    char buf[512];
    ssize_t n;
    // Reads past any error reply sent before the close; only a result of 0 means the connection
    // was ended in an orderly way.
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
    }
    EXPECT_EQ(n, 0) << "the connection was not closed by the server";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    close(fd);
}

// A data write is made by the store's writer with no call thread waiting: a refusal inside
// the batch still answers with its error and keeps nothing, and a write sent again under its
// request key is answered from the kept reply, not made again over a later write.
TEST_F(HttpServerTest, DataWritesMadeInTheWritersBatchAnswerRefusalsAndKeptReplies) {
    // The server works on a reference to the service, so it is stopped before that service is
    // replaced.
    server_->stop();
    service_ = std::make_unique<backend::Service>(store_, [this] {
        backend::ServiceSettings s = settings_;
        // The 700-byte value alone goes over this total, while the short house values written
        // later fit well within it.
        s.maxTotalDataBytes = 600;
        return s;
    }());
    backend::HttpServerOptions o;
    o.threads = 2;
    server_ = std::make_unique<backend::HttpServer>(*service_, o);
    server_->start();
    // The new server may listen on another port, so the fixture's client has to be replaced too.
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    const std::string ticket = signIn("device-batch");
    auto [status, reply] = post("UpdateUserData", Json{{"data", {{"big", std::string(700, 'x')}}}}.dump(), ticket);
    EXPECT_EQ(status, 413) << reply.dump();
    EXPECT_EQ(reply.value("errorCode", 0), static_cast<int>(backend::ErrorCode::DataTooLarge));

    auto keyed = [&](const std::string& value, const std::string& key) {
        const httplib::Headers h{{"X-Session-Ticket", ticket}, {"Idempotency-Key", key}};
        auto res = client_->Post("/Client/UpdateUserData", h, Json{{"data", {{"house", value}}}}.dump(), "application/json");
        return res ? res->status : 0;
    };
    EXPECT_EQ(keyed("first", "k1"), 200);
    EXPECT_EQ(keyed("second", "k2"), 200);
    EXPECT_EQ(keyed("first", "k1"), 200);  // the first sent again, as after a lost reply
    std::tie(status, reply) = post("GetUserData", "{}", ticket);
    // Had the repeated k1 been carried out again, house would read "first" here.
    EXPECT_EQ(reply["data"]["Data"]["house"]["Value"], "second");
    EXPECT_FALSE(reply["data"]["Data"].contains("big"));
}

TEST_F(HttpServerTest, KeepAliveConnectionServesManyRequests) {
    const std::string ticket = signIn("device-4");
    // The writes can then share one connection. They are sent one after another, so the last
    // value, 19, must be the one kept.
    client_->set_keep_alive(true);
    for (int i = 0; i < 20; ++i) {
        auto [status, reply] = post("UpdateUserData", Json{{"data", {{"n", std::to_string(i)}}}}.dump(), ticket);
        ASSERT_EQ(status, 200) << i;
    }
    auto [status, reply] = post("GetUserData", "{}", ticket);
    EXPECT_EQ(reply["data"]["Data"]["n"]["Value"], "19");
}

// Returns a connected socket that the caller must close, or -1 when the connection fails.
int connectTo(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    // This limit is what lets closedByServer return on a connection the server left open: recv
    // gives -1 after 3 seconds of silence.
    timeval tv{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Whether the server ended the connection: read to the end, false when the wait ran out.
bool closedByServer(int fd) {
    char buf[4096];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
    }
    return n == 0;
}

// Stopping closes every connection: an idle one, and those whose calls still wait for a
// call thread because the one call thread is held by a write the database keeps waiting.
TEST(HttpServerStop, ClosesIdleConnectionsAndThoseWhoseCallsNeverRan) {
    // The database must be a file, because the test opens it a second time to hold its lock; a
    // private in-memory database could not be reached that way.
    const auto dir = std::filesystem::temp_directory_path() / ("fs-http-stop-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "players.db").string();
    {
        // The inner block ends the server, the service and the store, in that order, before the
        // folder under them is removed.
        backend::SqliteStore store(file);
        backend::ServiceSettings settings;
        backend::Service service(store, settings);
        backend::HttpServerOptions o;
        o.threads = 1;
        // With a single call thread, the first currency change that runs holds it, and the other
        // two have to wait for it.
        o.callThreads = 1;
        backend::HttpServer server(service, o);
        server.start();
        httplib::Client c("127.0.0.1", server.port());
        auto res = c.Post("/Client/SilentlyAuthenticate",
                          Json{{"deviceId", "stop-1"}, {"titleId", "flipstead"}, {"createAccount", true}}.dump(),
                          "application/json");
        ASSERT_TRUE(res && res->status == 200);
        const std::string ticket = Json::parse(res->body)["data"]["SessionTicket"];

        sqlite3* blocker = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
        // Takes the write lock at once without changing anything, so the store's next write has to
        // wait until the rollback.
        ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        std::vector<int> connections;
        const std::string body = R"({"currency":"GM","amount":1})";
        // Written by hand so that it can be sent without reading a reply, which would block while
        // the lock is held.
        const std::string request = "POST /Client/AddUserCurrency HTTP/1.1\r\nHost: x\r\nX-Session-Ticket: " + ticket +
                                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        for (int i = 0; i < 3; ++i) {
            const int fd = connectTo(server.port());
            ASSERT_GE(fd, 0);
            ASSERT_EQ(send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
            connections.push_back(fd);
        }
        const int idle = connectTo(server.port());
        ASSERT_GE(idle, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // all three taken, one running

        // Stopping runs on its own thread because it may wait for the running call, and that call
        // waits for a lock that only this thread releases.
        std::thread stopper([&] { server.stop(); });
        // Gives the stop time to begin while the call is still held, so that the waiting calls are
        // still waiting when it does.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);  // the running call can end
        sqlite3_close(blocker);
        stopper.join();

        connections.push_back(idle);
        // Indexes 0 to 2 are the currency requests and 3 is the idle connection, which helps in
        // reading a failure message.
        for (std::size_t i = 0; i < connections.size(); ++i) {
            EXPECT_TRUE(closedByServer(connections[i])) << "connection " << i << " was left open";
            close(connections[i]);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
