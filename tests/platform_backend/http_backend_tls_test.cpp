/*
 * Runs the HTTP client against a TLS server in the same process, to see which certificates it
 * accepts and what happens when a kept connection is gone, and checks how server URLs are parsed.
 * The fixture makes a certificate authority and a server certificate, writes the authority to a
 * PEM file that a client can be told to trust, and starts the server on a port the system picks.
 * The server answers and counts requests on its own thread; the client's answers go through a
 * queue that the test thread drains.
 */
#include "platform/backend/http_backend.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "manual_queue.hpp"

namespace plat::testing {
namespace {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// A certificate for `name`, with the extensions given as configuration lines, signed by the
// issuer (or by itself).
Cert makeCertificate(EVP_PKEY* key, const char* name, const std::vector<std::pair<int, const char*>>& extensions,
                     X509* issuer, EVP_PKEY* issuerKey) {
    Cert cert(X509_new());
    // The version field counts from zero, so 2 means X.509 version 3, the one that allows
    // extensions.
    X509_set_version(cert.get(), 2);
    // Shared by all calls, so that no two certificates of one issuer get the same serial number.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Valid from an hour ago until a day from now, so the certificate is already good when the
    // handshake follows at once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // The name is copied here, so a self-signed certificate needs its own subject filled in first.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Extension texts can refer to the issuer or the subject; a self-signed certificate stands for
    // both.
    X509V3_set_ctx(&ctx, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // The certificate takes a copy, so the extension made here still has to be freed.
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers everything set above, so signing comes last; a later change would make
    // it invalid.
    X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

// A certificate authority made for the test, and a server certificate it signed for
// 127.0.0.1 alone.
struct TestCertificates {
    // Members are initialised in the order written: each key before its certificate, and the
    // authority before the server certificate it signs.
    Key caKey{EVP_EC_gen("P-256")};
    Cert ca = makeCertificate(caKey.get(), "Test CA",
                              {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign"}},
                              nullptr, nullptr);
    Key serverKey{EVP_EC_gen("P-256")};
    // The only subject alternative name is an IP address. A client that connects as localhost
    // reaches the same server but finds no matching name.
    Cert server = makeCertificate(serverKey.get(), "test server", {{NID_subject_alt_name, "IP:127.0.0.1"}}, ca.get(),
                                  caKey.get());
};

// A TLS server on 127.0.0.1 that answers every request as the backend answers GetServerTime.
class TlsServer {
public:
    // dropKeptConnections: each connection is closed after one reply that promised to keep it,
    // as a server does whose idle time-out ends just as the next request comes.
    explicit TlsServer(const TestCertificates& certs, bool dropKeptConnections = false)
        : dropKeptConnections_(dropKeptConnections), acceptor_(io_, {net::ip::make_address("127.0.0.1"), 0}) {
        // The certificate and key must be in the context before the thread starts, since the
        // thread makes its TLS streams from it.
        SSL_CTX_use_certificate(context_.native_handle(), certs.server.get());
        SSL_CTX_use_PrivateKey(context_.native_handle(), certs.serverKey.get());
        thread_ = std::thread([this] { serve(); });
    }
    ~TlsServer() {
        // Set before the wake-up connection, so that the thread sees it when its accept returns
        // and leaves the loop instead of starting a handshake.
        stopping_ = true;
        boost::system::error_code ignored;
        tcp::socket wake(io_);
        wake.connect(acceptor_.local_endpoint(), ignored);  // the accept returns
        thread_.join();
    }
    int port() const { return acceptor_.local_endpoint().port(); }
    int served() const { return served_; }

private:
    void serve() {
        while (!stopping_) {
            tcp::socket socket(io_);
            boost::system::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec || stopping_) continue;
            ssl::stream<tcp::socket> stream(std::move(socket), context_);
            stream.handshake(ssl::stream_base::server, ec);
            if (ec) continue;  // the client refused the certificate
            boost::beast::flat_buffer buffer;
            // Connections are served one at a time, and the thread stays here until this one ends.
            // A connection still open when the server is destroyed would hold up the join.
            for (;;) {
                http::request<http::string_body> req;
                http::read(stream, buffer, req, ec);
                if (ec) break;
                http::response<http::string_body> res{http::status::ok, 11};
                res.set(http::field::content_type, "application/json");
                res.body() = R"({"code":200,"status":"OK","data":{"Time":"2026-01-01T00:00:00.000Z"}})";
                res.keep_alive(req.keep_alive());
                res.prepare_payload();
                ++served_;  // before the reply, which the test may count as soon as it arrives
                http::write(stream, res, ec);
                // Leaving the loop destroys the stream and closes the socket, even when the reply
                // just sent said the connection would be kept.
                if (ec || !req.keep_alive() || dropKeptConnections_) break;
            }
        }
    }

    const bool dropKeptConnections_;
    net::io_context io_;
    // The context and io_ are built before the acceptor and the thread that use them.
    ssl::context context_{ssl::context::tls_server};
    tcp::acceptor acceptor_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> served_{0};
    std::thread thread_;
};

class HttpsBackend : public ::testing::Test {
protected:
    HttpsBackend() {
        // The members, the certificates among them, are complete before this body runs. The
        // process id keeps test processes that run side by side from writing the same file.
        caFile = std::filesystem::temp_directory_path() / ("fs-test-ca-" + std::to_string(getpid()) + ".pem");
        FILE* f = std::fopen(caFile.c_str(), "w");
        PEM_write_X509(f, certs.ca.get());
        std::fclose(f);
    }
    ~HttpsBackend() override { std::filesystem::remove(caFile); }

    struct Answer {
        bool done = false;
        bool ok = false;
        BackendError error;
    };

    std::unique_ptr<HttpBackend> client(const std::string& url, bool trustTestCa) {
        auto endpoint = parseHttpUrl(url);
        EXPECT_TRUE(endpoint) << url;
        // Without this file the client has no reason to trust the test authority, which is what
        // the refusal test relies on.
        if (trustTestCa) endpoint->extraCaFile = caFile;
        return std::make_unique<HttpBackend>(*endpoint, queue);
    }

    // One call through a new client of the URL; its answer.
    Answer ask(const std::string& url, bool trustTestCa) { return ask(*client(url, trustTestCa)); }

    Answer ask(HttpBackend& client) {
        Answer a;
        client.call(
            "GetServerTime", Json::object(), [&](const Json&) { a.done = a.ok = true; },
            [&](const BackendError& e) {
                a.done = true;
                a.error = e;
            });
        // At most 1000 rounds of 20 ms, about 20 s. A round ends early once something is queued,
        // and the callbacks run here on the test thread, inside drain().
        for (int i = 0; i < 1000 && !a.done; ++i) {
            queue.waitFor(1, std::chrono::milliseconds(20));
            queue.drain();
        }
        EXPECT_TRUE(a.done);
        return a;
    }

    ManualQueue queue;
    TestCertificates certs;
    std::filesystem::path caFile;
    // Declared after certs, which its constructor reads.
    TlsServer server{certs};
};

TEST_F(HttpsBackend, TheRightHostWithATrustedCertificateIsServed) {
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port());
    const Answer a = ask(url, true);
    EXPECT_TRUE(a.ok) << a.error.message;
    // Exactly one, so the client did not repeat a request that had already been answered.
    EXPECT_EQ(server.served(), 1);
}

// A kept connection the server has closed fails before any reply: the request goes again on
// a new one, which cannot serve it twice.
TEST_F(HttpsBackend, ARequestOnAKeptConnectionTheServerClosedGoesAgain) {
    TlsServer dropping(certs, true);
    const auto c = client("https://127.0.0.1:" + std::to_string(dropping.port()), true);
    // The same client makes all three calls, so the second and third can meet a connection closed
    // after the reply before. Three calls and three served requests mean that each was answered
    // once.
    for (int i = 0; i < 3; ++i) {
        const Answer a = ask(*c);
        EXPECT_TRUE(a.ok) << i << ": " << a.error.message;
    }
    EXPECT_EQ(dropping.served(), 3);
}

// Refused before any request is sent, as the service-unavailable error the game handles.
TEST_F(HttpsBackend, AnUntrustedCertificateOrAnotherHostIsRefused) {
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string url;
        bool trustTestCa;
    };
    // The first case has the right host but an unknown authority; the second trusts the authority
    // but uses a name the certificate does not carry.
    for (const Case& c : {Case{"https://127.0.0.1:" + port, false}, Case{"https://localhost:" + port, true}}) {
        const Answer a = ask(c.url, c.trustTestCa);
        EXPECT_FALSE(a.ok) << c.url;
        EXPECT_EQ(a.error.code, BackendError::ServiceUnavailable) << c.url;
        // The code alone does not tell a refused certificate from other causes of an unavailable
        // service; the text does.
        EXPECT_NE(a.error.message.find("certificate verify failed"), std::string::npos) << c.url << ": " << a.error.message;
    }
    // The server counts only requests it has read in full, so zero shows that the handshake
    // stopped the client first.
    EXPECT_EQ(server.served(), 0);
}

TEST(HttpUrls, SchemesPortsAndHosts) {
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        int port;
        bool tls;
    };
    // Without a port the scheme decides: 443 for https, 80 for http. A lone slash at the end is
    // accepted but a path is not, the brackets around an IPv6 address are dropped from the host,
    // and another scheme or an empty host gives no result.
    const Case cases[] = {
        {"http://127.0.0.1:8080", true, "127.0.0.1", 8080, false},
        {"https://play.example.org", true, "play.example.org", 443, true},
        {"https://play.example.org:8443/", true, "play.example.org", 8443, true},
        {"https://[::1]:9", true, "::1", 9, true},
        {"http://play.example.org", true, "play.example.org", 80, false},
        {"https://play.example.org/api", false, "", 0, false},
        {"ftp://play.example.org", false, "", 0, false},
        {"https://", false, "", 0, false},
    };
    for (const Case& c : cases) {
        const auto e = parseHttpUrl(c.url);
        // Ends the test on a mismatch. For URLs rightly refused, the remaining columns are not
        // compared.
        ASSERT_EQ(e.has_value(), c.valid) << c.url;
        if (!e) continue;
        EXPECT_EQ(e->host, c.host) << c.url;
        EXPECT_EQ(e->port, c.port) << c.url;
        EXPECT_EQ(e->tls, c.tls) << c.url;
    }
}

}  // namespace
}  // namespace plat::testing
