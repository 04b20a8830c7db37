/*
 * Wires the profile managers to a backend and lets a test drive both from one thread. Calls from
 * the managers pass through RecordingClient, which notes them and forwards them to the backend,
 * while ask and settle call the backend directly and so leave no entry in the recorded list.
 * Replies are delivered while frames run, so a test makes a call, runs frames until a condition
 * holds, and then looks at the result.
 */
#pragma once
// A headless game world on the virtual clock with the embedded backend on an in-memory
// database and the platform layers the profile managers use. Backend replies come from the
// backend's own thread, so runUntil drives frames until the awaited state shows up.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "platform/analytics/analytics.hpp"
#include "platform/backend/embedded_backend.hpp"
#include "platform/push/push_service.hpp"
#include "platform/secure_store/secure_store.hpp"
#include "platform/social/social_network.hpp"

namespace gametest {

// Passes every call on to the real client and keeps what was sent; signed in as the real one is.
class RecordingClient final : public plat::BackendClient {
public:
    struct Sent {
        std::string operation;
        plat::Json args;
    };
    // Only a reference is kept, so the inner client must outlive this one.
    explicit RecordingClient(plat::BackendClient& inner) : inner_(inner) {}
    void call(std::string operation, plat::Json args, std::function<void(const plat::Json&)> onSuccess,
              std::function<void(const plat::BackendError&)> onError) override {
        // Copied before the arguments are moved on below, so the record is complete even if the
        // call later fails.
        sent.push_back({operation, args});
        // Each successful reply goes through noteReply before the caller sees it, so this client's
        // own signed-in state is up to date by the time the callback runs. An empty success
        // callback is skipped, and errors go straight to the caller's handler.
        auto noted = [this, onSuccess = std::move(onSuccess)](const plat::Json& reply) {
            noteReply(reply);
            if (onSuccess) onSuccess(reply);
        };
        inner_.call(std::move(operation), std::move(args), std::move(noted), std::move(onError));
    }
    // Returns copies in sending order, which stay valid when later calls make the list grow.
    std::vector<Sent> of(const std::string& operation) const {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.operation == operation) out.push_back(s);
        return out;
    }
    std::vector<Sent> sent;

private:
    plat::BackendClient& inner_;
};

// The key the test store signs its purchase receipts with.
inline constexpr const char* kTestStoreKey = "store-key-for-tests";

inline backend::ServiceSettings testSettings() {
    backend::ServiceSettings s;
    // Cheap hashing keeps sign-ups in tests quick.
    s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
    s.receiptKey = kTestStoreKey;
    return s;
}

// The process id and the test's name make the path unique to a run, and anything left there is
// deleted first.
inline std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("fs-game-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "assets" / "animators");
    std::filesystem::create_directories(dir / "data");
    return dir;
}

// The smallest PNG header the game accepts, of the given size.
inline std::vector<std::uint8_t> pngBytes(int w, int h, std::uint8_t tag = 0) {
    std::vector<std::uint8_t> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width and height are written as four bytes each, highest first: 128 becomes 0, 0, 0, 128 and
    // 300 becomes 0, 0, 1, 44.
    for (int v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>((v >> s) & 0xff));
    // Bit depth 8 and colour type 6 (RGBA), then zeros for compression, filter and interlace. The
    // tag fills the four bytes of the chunk's checksum, so pictures of equal size can still differ
    // in content.
    b.insert(b.end(), {8, 6, 0, 0, 0, tag, tag, tag, tag});
    return b;
}

// Replaces the file's whole content. The folder has to exist already.
inline void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened reads as an empty vector.
inline std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Members are built in the order they are declared, whatever the initialiser list says: the world
// comes before the backend, the backend before the client that wraps it, and the client before the
// social network that uses it. Destruction runs the other way, so none of them outlives what it
// was built on. Moving a declaration can break this.
struct GameWorld {
    explicit GameWorld(const std::string& name, plat::SocialProfile who = {"Ann", "Lee", "ann@example.com", ""})
        : dir(freshDir(name)),
          world(eng::World::Options{dir / "assets", dir / "data", false, 1798675200}),
          backend(":memory:", world, testSettings()),
          client(backend),
          social(client, world, dir / "data" / "social-identity", std::move(who)),
          push(backend, world, 1.0) {
        eng::Log::setEcho(false);
        eng::Log::clear();
        world.makeCurrent();
        eng::Prefs::setCurrent(&prefs);
        eng::Random::setCurrent(&random);
        // The world is given the addresses of members. All services are registered before the
        // managers are added and the first frame runs, so the managers can find them from the
        // start.
        world.setServiceRef<plat::BackendClient>(&client);
        world.setServiceRef<plat::SecureStore>(&secrets);
        world.setServiceRef<plat::Analytics>(&analytics);
        world.setServiceRef<plat::SocialNetwork>(&social);
        world.setServiceRef<plat::PushService>(&push);
        managers = world.createObject("Managers");
        gateway = managers->AddComponent<game::PlayfabManager>();
        wallet = managers->AddComponent<game::PlayerDataWarehouse>();
        world.frame(1.0 / 30);
    }
    ~GameWorld() {
        eng::Prefs::setCurrent(nullptr);
        eng::Random::setCurrent(nullptr);
        std::error_code ec;
        // The error code overload is used because an exception leaving a destructor would end the
        // process.
        std::filesystem::remove_all(dir, ec);
    }

    // Frames of 1/30 s until done() holds; false after 10 s of real time.
    template <class P>
    bool runUntil(P done) {
        // The limit is real time, not game time, because the backend answers from its own thread
        // however fast the frames go by. done() is tested first, so a condition that already holds
        // costs no frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.frame(1.0 / 30);
            // Gives the backend's thread a chance to work between frames.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Game time passes (with backend replies delivered meanwhile).
    void runFor(double seconds) {
        // Whole frames are run until the time is covered: runFor(0.05) runs two, with t at 0 and
        // about 0.033, and stops at about 0.067.
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            world.frame(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Every call still outstanding has been answered.
    void settle() {
        plat::Json none;
        bool done = false;
        // A cheap request used as a marker: once it is answered, those sent before it are taken to
        // be answered too. Success and error both end the wait, so an injected fault on this
        // operation does not hang it.
        backend.call("GetServerTime", plat::Json::object(), [&](const plat::Json&) { done = true; },
                     [&](const plat::BackendError&) { done = true; });
        runUntil([&] { return done; });
    }

    // One backend call as the signed-in player, answered synchronously for checks.
    plat::Json ask(const std::string& operation, plat::Json args) {
        plat::Json reply;
        bool done = false;
        backend.call(
            operation, std::move(args),
            [&](const plat::Json& r) {
                reply = r;
                done = true;
            },
            [&](const plat::BackendError& e) {
                // A failure is returned as an object with "error" and "message", so the caller
                // tells the outcomes apart by their keys.
                reply = plat::Json{{"error", e.code}, {"message", e.message}};
                done = true;
            });
        runUntil([&] { return done; });
        return reply;
    }
    // The player's data: key -> value.
    std::map<std::string, std::string> data() {
        std::map<std::string, std::string> out;
        const auto reply = ask("GetUserData", plat::Json{{"getKeys", nullptr}});
        if (!reply.contains("Data")) return out;  // not signed in yet
        for (const auto& [k, v] : reply["Data"].items()) out[k] = v["Value"].get<std::string>();
        return out;
    }
    // Needs a signed-in player and a currency code that the inventory reply lists.
    int32_t balance(const std::string& code) {
        return ask("FetchPlayerInventoryAndCurrencies", plat::Json::object())["VirtualCurrency"][code].get<int32_t>();
    }
    bool logged(const std::string& text) const { return eng::Log::contains(text); }
    bool mentioned(const std::string& part) const {
        return eng::Log::mentions(part);
    }

    void signInByDevice() {
        bool done = false;
        // Either outcome ends the wait. The flag is then set by hand, as the silent sign-in is
        // called directly here.
        gateway->SilentlyAuthenticate([&](const plat::Json&) { done = true; }, [&](const plat::BackendError&) { done = true; });
        runUntil([&] { return done; });
        gateway->isDeviceAuth = true;
    }

    std::filesystem::path dir;
    eng::Prefs prefs;
    eng::Random random{7};
    plat::SecureStore secrets;
    plat::Analytics analytics;
    eng::World world;
    plat::EmbeddedBackend backend;
    RecordingClient client;
    plat::SocialNetwork social;
    plat::PushService push;
    eng::Object* managers = nullptr;
    game::PlayfabManager* gateway = nullptr;
    game::PlayerDataWarehouse* wallet = nullptr;
};

}  // namespace gametest
