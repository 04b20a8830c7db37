/*
 * Builds the whole game in one object and plays it up to a known state for tests that need a real
 * screen. The constructor creates the world and its services, registers them, loads the start
 * scene and then buys houses by sending automation commands. Those commands pass through ask,
 * which turns a refusal into an exception, and until steps the virtual clock until a condition
 * holds. Afterwards a test can send further commands or use the world directly.
 */
#pragma once
// The real game on the virtual clock, signed in on the embedded backend, with twenty houses
// bought through the player's taps and the house screen of the last one shown.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "backend/settings.hpp"
#include "engine/automation/command_processor.hpp"
#include "engine/automation/host.hpp"
#include "engine/install_paths.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/world.hpp"
#include "platform/analytics/analytics.hpp"
#include "platform/backend/automation_hook.hpp"
#include "platform/backend/embedded_backend.hpp"
#include "platform/push/push_service.hpp"
#include "platform/sdl/text_measurer.hpp"
#include "platform/secure_store/secure_store.hpp"
#include "platform/social/social_network.hpp"

namespace render_test {

namespace fs = std::filesystem;

// Minimum hash strength keeps password work cheap, which matters because each instance starts with
// a fresh backend database.
inline backend::ServiceSettings gameSettings() {
    backend::ServiceSettings s;
    s.contentDir = eng::defaultGeneratedDir() / "bundles";
    s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
    return s;
}

// The world is given plain references to members of this object, so the object must stay in place
// and outlive their use.
class HouseScreen {
public:
    // Returns with the houses bought, or throws if the game refuses a command or gets stuck. The
    // fixed random seed and start time help runs repeat. A test that holds two instances in one
    // process needs different names, because fresh empties the folder.
    explicit HouseScreen(int houses = 20, const std::string& name = "house-screen")
        : dir_(fresh(name)),
          prefs_(dir_ / "prefs.json"),
          random_(5),
          world_(eng::World::Options{eng::defaultAssetsDir(), dir_, false, 1798675200}),
          backend_((dir_ / "backend.sqlite").string(), world_, gameSettings()),
          hook_(backend_),
          secrets_(plat::SecureStore::forDesktop(dir_ / "credentials.json")),
          analytics_(dir_ / "analytics.jsonl"),
          social_(backend_, world_, dir_ / "social_identity", plat::SocialProfile{"Flipstead", "Player", "", ""}),
          push_(backend_, world_),
          host_(world_, &prefs_),
          commands_(host_) {
        eng::Log::setEcho(false);
        eng::Prefs::setCurrent(&prefs_);
        eng::Random::setCurrent(&random_);
        world_.makeCurrent();
        eng::ui::EventSystem::install(world_);
        // The services are registered before the scene loads, so its objects can find them from
        // the start.
        world_.setServiceRef<plat::BackendClient>(&backend_);
        world_.setServiceRef<eng::automation::BackendHook>(&hook_);
        world_.setServiceRef<plat::SecureStore>(secrets_.get());
        world_.setServiceRef<plat::Analytics>(&analytics_);
        world_.setServiceRef<plat::SocialNetwork>(&social_);
        world_.setServiceRef<plat::PushService>(&push_);
        plat::sdl::FontTextMeasurer::install(world_);
        world_.loadSceneNow("Start");
        buy(houses);
    }
    // Takes these services and the current prefs and random source out of use while the objects
    // behind them still exist; the members are destroyed after this body.
    ~HouseScreen() {
        world_.setServiceRef<plat::PushService>(nullptr);
        world_.setServiceRef<plat::SocialNetwork>(nullptr);
        world_.setServiceRef<eng::automation::BackendHook>(nullptr);
        world_.setServiceRef<plat::BackendClient>(nullptr);
        eng::Prefs::setCurrent(nullptr);
        eng::Random::setCurrent(nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    eng::World& world() { return world_; }
    // An answer without an "ok" field counts as a failure. The exception carries both the command
    // and the answer, so a failed step can be recognised from its message.
    eng::Json ask(eng::Json command) {
        eng::Json a = commands_.handle(command);
        if (!a.value("ok", false)) throw std::runtime_error(command.dump() + ": " + a.dump());
        return a;
    }
    void advance(double seconds) { ask({{"op", "advance"}, {"seconds", seconds}}); }
    // A path that is not found counts as not shown, so this can be polled before the scene has
    // built the object.
    bool shown(const std::string& path) {
        eng::Object* o = world_.find(path);
        return o && o->activeInHierarchy();
    }

private:
    static fs::path fresh(const std::string& name) {
        fs::path d = fs::temp_directory_path() / ("fs-render-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }
    // Gives up after 600 rounds of 0.1 seconds, which is 60 seconds of game time. Outstanding work
    // gets a chance to finish before each step. The condition is checked again after the loop, so
    // success on the last step still counts.
    template <class P>
    void until(P done, const char* what) {
        for (int i = 0; i < 600 && !done(); ++i) {
            world_.awaitOutstandingWork(0.1);
            advance(0.1);
        }
        if (!done()) throw std::runtime_error(std::string("the game never got to ") + what);
    }
    size_t owned() {
        return ask({{"op", "get"}, {"path", kCanvas + "/HouseScreen"}, {"component", "CurrentActiveHouses"}, {"field", "activeHouses"}})["value"].size();
    }
    // Buys one house per round through the player's path: listing, buy button, purpose popup, sale
    // button. The round ends when the owned count grows, so the next one does not start on a
    // half-finished purchase.
    void buy(int houses) {
        until([&] { return world_.find("/Gameplay") && shown(kCanvas + "/Listing"); }, "the listing");
        // Enough cash that prices do not stop the purchases.
        ask({{"op", "set"}, {"path", "/PlayerDataWarehouse"}, {"component", "PlayerDataWarehouse"}, {"field", "cash"}, {"value", 100000000}});
        while (owned() < static_cast<size_t>(houses)) {
            const size_t before = owned();
            // This condition also acts: when the listing is not showing it taps the button that
            // opens it, and it does so again on later rounds if needed.
            until([&] {
                if (!shown(kCanvas + "/Listing")) ask({{"op", "tap"}, {"path", kCanvas + "/BottomPanel/ListingButton"}});
                return !ask({{"op", "find"}, {"component", "HouseAttributesLogic"}})["paths"].empty();
            }, "a house to buy");
            // The first listed house will do, since the test needs a number of houses and no
            // particular ones.
            std::string entry = ask({{"op", "find"}, {"component", "HouseAttributesLogic"}})["paths"][0];
            ask({{"op", "tap"}, {"path", entry + "/Card/BuyButton"}});
            until([&] { return shown(kCanvas + "/Purpose"); }, "the purpose popup");
            ask({{"op", "tap"}, {"path", kCanvas + "/Purpose/HousePurpose/Select/SaleButton"}});
            until([&] { return owned() > before; }, "the bought house");
        }
        // Past the screen's enter animations.
        advance(2);
        world_.awaitOutstandingWork(1);
    }

    inline static const std::string kCanvas = "/Gameplay/Canvas";
    // Members are built in this order and destroyed in reverse. The folder must be emptied before
    // prefs, world and backend use it, and backend_, hook_, host_ and commands_ each take an
    // earlier member, so reordering these fields would break construction.
    fs::path dir_;
    eng::Prefs prefs_;
    eng::Random random_;
    eng::World world_;
    plat::EmbeddedBackend backend_;
    plat::BackendAutomationHook hook_;
    std::unique_ptr<plat::SecureStore> secrets_;
    plat::Analytics analytics_;
    plat::SocialNetwork social_;
    plat::PushService push_;
    eng::automation::WorldHost host_;
    eng::automation::CommandProcessor commands_;
};

}  // namespace render_test
