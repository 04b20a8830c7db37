/*
 * Tests fetching over file and HTTP addresses, and the connection check built on it. A fetch does
 * its work directly and returns a response; WebRequests runs it in the background and delivers the
 * reply from a later world frame, so the tests must keep running frames to get an answer.
 * InternetCheck turns such a reply into yes or no and shows a popup on no. Files in a fresh
 * directory stand in for the network, except in the tests that start a loopback server.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/log.hpp"
#include "game/services/internet_check.hpp"
#include "loading_world.hpp"
#include "platform/web/web_requests.hpp"

#if __has_include(<httplib.h>) && defined(CPPHTTPLIB_OPENSSL_SUPPORT)
// The server tests need the cpp-httplib header and its OpenSSL switch. Without both they are left
// out, and the file-based tests still run.
#define WEB_TEST_HTTP 1
#include <httplib.h>
#endif

using namespace loadtest;

namespace {

TEST(FileUrls, NameLocalFilesOnly) {
    // Escapes are decoded, dot segments resolved and the query dropped, so "/srv/./y/../z" becomes
    // "/srv/z". The host may be empty or "localhost". Another host, a missing "//", a cut or
    // non-hexadecimal escape, an encoded zero byte and another scheme all yield no path.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"file:///tmp/a%20b/hg1c1", "/tmp/a b/hg1c1"},
        {"file://localhost/srv/x", "/srv/x"},
        {"file:///srv/./y/../z", "/srv/z"},
        {"file:///srv/q?version=2", "/srv/q"},
        {"file://otherhost/srv/x", std::nullopt},
        {"file:/srv/x", std::nullopt},
        {"file:///srv/%2", std::nullopt},
        {"file:///srv/%zz", std::nullopt},
        {"file:///srv/a%00b", std::nullopt},
        {"http://example.com/x", std::nullopt},
    };
    for (const auto& [url, path] : cases) {
        const auto got = plat::fileUrlPath(url);
        EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, path) << url;
    }
}

TEST(FetchUrl, ReadsFilesWithinTheLimits) {
    const fs::path dir = freshDir("fetch");
    writeText(dir / "page.txt", std::string(200, 'x'));
    const std::string url = "file://" + (dir / "page.txt").string();

    const plat::WebResponse whole = plat::fetchUrl(url);
    EXPECT_TRUE(whole.ok());
    // A file that was read reports 200 as an HTTP reply would, so callers can treat both alike. A
    // missing file reports status 0.
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.size(), 200u);

    plat::FetchLimits small;
    small.maxBodyBytes = 80;
    // Going over the limit is a failure by default. With truncateAtLimit the same 200-byte file
    // succeeds with its first 80 bytes and is marked as truncated.
    EXPECT_FALSE(plat::fetchUrl(url, small).ok());
    small.truncateAtLimit = true;
    const plat::WebResponse cut = plat::fetchUrl(url, small);
    EXPECT_TRUE(cut.ok());
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.body.size(), 80u);

    const plat::WebResponse missing = plat::fetchUrl("file://" + (dir / "nothing").string());
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.status, 0);
    EXPECT_FALSE(plat::fetchUrl("ftp://example.com/x").ok());
}

TEST(WebRequests, RepliesArriveInALaterFrameAndPicturesLandInTheStore) {
    const fs::path dir = freshDir("requests");
    eng::World world(eng::World::Options{dir, {}, false, 0});
    plat::PictureStore store;
    plat::WebRequests web(world);
    const auto png = pngOf(90, 12, 7);
    writeText(dir / "pic.png", std::string(png.begin(), png.end()));
    writeText(dir / "not-a-picture", "hello");

    std::optional<plat::WebResponse> text;
    eng::Picture picture;
    // An empty error means success for a picture, so "pending" marks a callback that has not run.
    // For the broken picture an error is expected, so empty means still waiting.
    std::string pictureError = "pending", badError;
    web.get("file://" + (dir / "not-a-picture").string(), [&](plat::WebResponse r) { text = std::move(r); });
    web.getPicture("file://" + (dir / "pic.png").string(), "portrait", store,
                   [&](eng::Picture p, std::string e) {
                       picture = p;
                       pictureError = e;
                   });
    web.getPicture("file://" + (dir / "not-a-picture").string(), "broken", store,
                   [&](eng::Picture, std::string e) { badError = e; });
    EXPECT_FALSE(text);  // never inside the call
    // Replies are handed over during frames. The short sleep gives the background work time
    // between them, and the cap of 2000 frames ends the loop if a reply never comes.
    for (int i = 0; i < 2000 && (!text || pictureError == "pending" || badError.empty()); ++i) {
        world.frame(1.0 / 30);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->body.begin(), text->body.end()), "hello");
    EXPECT_EQ(pictureError, "");
    EXPECT_EQ(picture.name, "portrait");
    ASSERT_TRUE(store.has("portrait"));
    EXPECT_EQ(store.find("portrait")->width, 12);
    EXPECT_EQ(store.find("portrait")->height, 7);
    EXPECT_NE(badError.find("not a PNG"), std::string::npos) << badError;
    // A body that cannot be decoded is reported through the callback and leaves no entry under its
    // name.
    EXPECT_FALSE(store.has("broken"));
    // Counts requests of both kinds, including the one whose picture failed.
    EXPECT_EQ(web.started(), 3u);
}

TEST(WebRequests, AShutDownServiceDeliversNothing) {
    const fs::path dir = freshDir("shutdown");
    eng::World world(eng::World::Options{dir, {}, false, 0});
    writeText(dir / "a", "a");
    bool called = false;
    {
        // The inner scope destroys the service before any frame runs. The sleep lets the read
        // finish first, so a reply may already be waiting; the two frames afterwards must not
        // deliver it.
        plat::WebRequests web(world);
        web.get("file://" + (dir / "a").string(), [&](plat::WebResponse) { called = true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    world.frame(1.0 / 30);
    world.frame(1.0 / 30);
    EXPECT_FALSE(called);
}

// Probes as the guarded screens do and runs frames until the answer is in.
std::optional<bool> probeOnce(LoadingWorld& w) {
    // Stays empty if the wait runs out, so a missing answer fails a comparison with true as well
    // as one with false.
    std::optional<bool> answer;
    game::InternetCheck::Instance()->CheckInternetConnection([&](bool connected) { answer = connected; });
    EXPECT_FALSE(answer);  // never inside the call
    w.runUntil([&] { return answer.has_value(); });
    return answer;
}

TEST(InternetCheck, ConnectedOnlyForAReplyInTheGoodRange) {
    LoadingWorld w(freshDir("probe"));
    auto* probe = game::InternetCheck::Instance();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probeOnce(w), true);  // nothing to probe in an offline build

    writeText(w.dir / "ping", std::string(500, 'p'));
    // The probe accepts a file address, so creating or leaving out the file stands for being
    // online or offline.
    probe->addressToPing = "file://" + (w.dir / "ping").string();
    EXPECT_EQ(probeOnce(w), true);
    EXPECT_FALSE(w.shown("/Start/Canvas/NoInternetPopup"));

    probe->addressToPing = "file://" + (w.dir / "gone").string();
    EXPECT_EQ(probeOnce(w), false);
    EXPECT_TRUE(eng::Log::contains("checking of connection failed"));
    EXPECT_TRUE(w.shown("/Start/Canvas/NoInternetPopup"));

    // No connection at sign-in: no data load starts.
    w.signIn();
    // The probe still points at the missing file, so the load stops at the check, before its first
    // read. The frames that follow give a wrongly started load time to show up.
    w.loading()->BeginLoading();
    w.frames(30);
    EXPECT_TRUE(w.client.of("FetchPlayerInventoryAndCurrencies").empty());
}

#ifdef WEB_TEST_HTTP
// A server on the loopback for the length of a test.
struct LocalHttp {
    // Routes are added to the server before start, and base is empty until start has run.
    httplib::Server server;
    std::thread serving;
    std::string base;

    LocalHttp() = default;
    void start() {
        // Binding comes before the thread starts, so the port chosen by the system is known when
        // the address is built.
        const int port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        base = "http://127.0.0.1:" + std::to_string(port);
    }
    void stop() {
        server.stop();
        // The joinable check lets a test stop the server early and the destructor call stop again.
        // Without the join, destroying a running std::thread would end the program.
        if (serving.joinable()) serving.join();
    }
    ~LocalHttp() { stop(); }
};

TEST(HttpFetch, StatusesBodiesAndLimits) {
    LocalHttp http;
    http.server.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
    http.server.Get("/empty", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
    http.server.Get("/odd", [](const httplib::Request&, httplib::Response& r) { r.status = 299; });
    http.server.Get("/big", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(4000, 'b'), "text/plain");
    });
    http.start();
    const std::string& base = http.base;

    const plat::WebResponse ok = plat::fetchUrl(base + "/ok");
    EXPECT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), "hello");
    const plat::WebResponse missing = plat::fetchUrl(base + "/missing");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.status, 404);

    plat::FetchLimits small;
    small.maxBodyBytes = 80;
    EXPECT_FALSE(plat::fetchUrl(base + "/big", small).ok());
    small.truncateAtLimit = true;
    const plat::WebResponse cut = plat::fetchUrl(base + "/big", small);
    // Cutting the body at 80 of its 4000 bytes leaves the server's status as it was.
    EXPECT_EQ(cut.status, 200);
    EXPECT_EQ(cut.body.size(), 80u);

    // The probe: 204 is connected, 299 is not.
    LoadingWorld w(freshDir("http-probe"));
    auto* probe = game::InternetCheck::Instance();
    probe->addressToPing = base + "/empty";
    EXPECT_EQ(probeOnce(w), true);
    probe->addressToPing = base + "/odd";
    EXPECT_EQ(probeOnce(w), false);

    http.stop();
    // With the server gone the connection itself fails, and that too comes back as a response that
    // is not ok.
    EXPECT_FALSE(plat::fetchUrl(base + "/ok").ok());
}

TEST(InternetCheck, FramesRunOnWhileTheProbeWaitsAndTheAnswerComesOnTheMainThread) {
    // The lock, the condition and the flag are declared before the server because its handler uses
    // them; they are destroyed after the server thread has been joined.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    auto let = [&] {
        std::lock_guard lock(m);
        release = true;
        cv.notify_all();
    };
    LocalHttp http;
    // Answers only when the test lets it (bounded, so nothing hangs if it never does).
    http.server.Get("/held", [&](const httplib::Request&, httplib::Response& r) {
        std::unique_lock lock(m);
        // Waits on the flag, not just on the signal, so a release that comes before the handler
        // gets here is not lost.
        cv.wait_for(lock, std::chrono::seconds(15), [&] { return release; });
        r.status = 204;
    });
    http.start();
    // Declared after the server and so destroyed before it. If an assertion leaves the test early,
    // the held handler is released before the server's destructor joins its thread, which could
    // otherwise wait up to 15 seconds.
    struct LetGo {
        std::function<void()> fn;
        ~LetGo() { fn(); }
    } letGo{let};

    LoadingWorld w(freshDir("held-probe"));
    auto* probe = game::InternetCheck::Instance();
    probe->addressToPing = http.base + "/held";
    std::optional<bool> answer;
    std::thread::id answeredOn;
    probe->CheckInternetConnection([&](bool connected) {
        answer = connected;
        answeredOn = std::this_thread::get_id();
    });
    // A probe that waited here would have given up on the held reply and answered false.
    w.frames(10);
    EXPECT_FALSE(answer);
    let();
    ASSERT_TRUE(w.runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, true);
    // The callback must run on the thread that runs the frames, because it may touch the scene.
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_FALSE(w.shown("/Start/Canvas/NoInternetPopup"));
}
#endif

}  // namespace
