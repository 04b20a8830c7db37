/*
 * Builds and drives one start of the game for the loading tests. A LoadingWorld writes the assets,
 * opens the backend over the content folder, registers the recording client, the secure store and
 * the cache with the world, loads "Start" and applies the Options. A test then puts bundles in the
 * content folder, signs in, begins loading and steps frames until a condition holds. Calls sent
 * through the registered client are recorded, while ask() goes straight to the backend. The
 * current prefs, the current random source and the log are shared by the whole process, so worlds
 * must follow one another and not overlap.
 */
#pragma once
// A first scene on the virtual clock with the embedded backend (":memory:", or a file in the
// data folder for runs that start again) serving picture bundles from a temporary content
// folder. The scene file below is the loading part of the first scene as the game lays it
// out; tests adjust its tuning fields where a case needs other values.
#include <SDL.h>
#include <SDL_image.h>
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
#include "engine/ui/event_system.hpp"
#include "engine/ui/layout.hpp"
#include "engine/world.hpp"
#include "game/market/houses_holder_manager.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/market/prediction_values.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/player_fetch_data.hpp"
#include "game/services/bundles_manager.hpp"
#include "game/ui/loading_manager.hpp"
#include "platform/backend/embedded_backend.hpp"
#include "platform/bundles/bundle_file.hpp"
#include "platform/download_cache/download_cache.hpp"
#include "platform/web/picture_store.hpp"
#include "platform/secure_store/secure_store.hpp"

namespace loadtest {

namespace fs = std::filesystem;

// Objects refer to each other by full path, and the tests look them up by the same paths, so
// renaming or moving one means changing both. The two popups start inactive and share one prefab.
// Their retry buttons both call RetryLoading, but the one in NoInternetPopup hides its own popup
// first. The house count, the bundle threshold and the bar speed given here are overwritten from
// Options once the scene has loaded.
inline const char* kStartScene = R"({
  "objects": [
    {
      "name": "Start",
      "children": [
        {
          "name": "Canvas",
          "components": [{"type": "Canvas", "sortingOrder": 0}],
          "children": [
            {
              "name": "LoginCanvas",
              "rect": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1}, "size": {"x": 0, "y": 0}}
            },
            {
              "name": "LoadingCanvas",
              "active": false,
              "rect": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1}, "size": {"x": 0, "y": 0}},
              "children": [
                {
                  "name": "LoadingBar",
                  "rect": {"size": {"x": 800, "y": 60}},
                  "components": [{"type": "Image"}],
                  "children": [
                    {
                      "name": "LoadingFiller",
                      "rect": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1}, "size": {"x": 0, "y": 0}},
                      "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0}]
                    },
                    {
                      "name": "LoadingPercentage",
                      "rect": {"anchorMin": {"x": 0, "y": 0.5}, "anchorMax": {"x": 0, "y": 0.5}, "size": {"x": 160, "y": 60}},
                      "components": [{"type": "Text", "text": "0%"}]
                    }
                  ]
                }
              ]
            },
            {
              "prefab": "LoadingRetryPopup",
              "name": "LoadFailedPopup",
              "active": false,
              "set": {
                "Window/RetryButton": {
                  "Button": {
                    "onClick": [{"target": "/Start/LoadingManager", "component": "LoadingManager", "method": "RetryLoading"}]
                  }
                }
              }
            },
            {
              "prefab": "LoadingRetryPopup",
              "name": "NoInternetPopup",
              "active": false,
              "set": {
                "Window/Header/Title": {"Text": {"text": "No connection"}},
                "Window/Message": {"Text": {"text": "The game needs a connection. Check it and try again."}},
                "Window/RetryButton": {
                  "Button": {
                    "onClick": [
                      {"target": "/Start/Canvas/NoInternetPopup", "component": "ObjectSwitch", "method": "Hide"},
                      {"target": "/Start/LoadingManager", "component": "LoadingManager", "method": "RetryLoading"}
                    ]
                  }
                }
              }
            }
          ]
        },
        {
          "name": "LoadingManager",
          "components": [
            {
              "type": "LoadingManager",
              "loginCanvas": "/Start/Canvas/LoginCanvas",
              "loadingCanvas": "/Start/Canvas/LoadingCanvas",
              "loadingFiller": "/Start/Canvas/LoadingCanvas/LoadingBar/LoadingFiller",
              "loadingPercentage": "/Start/Canvas/LoadingCanvas/LoadingBar/LoadingPercentage",
              "progressBarSpeed": 3,
              "loadFailedPopup": "/Start/Canvas/LoadFailedPopup"
            },
            {"type": "InternetCheck", "addressToPing": "", "NoInternetPopup": "/Start/Canvas/NoInternetPopup"}
          ]
        }
      ]
    },
    {"name": "PlayerDataWarehouse", "components": [{"type": "PlayerDataWarehouse"}]},
    {"name": "PlayfabManager", "components": [{"type": "PlayfabManager"}]},
    {"name": "PlayerFetchData", "components": [{"type": "PlayerFetchData"}]},
    {"name": "HousesHolderManager", "components": [{"type": "HousesHolderManager"}]},
    {"name": "PredictionValues", "components": [{"type": "PredictionValues"}]},
    {
      "name": "InGameValuesHolder",
      "components": [
        {
          "type": "InGameValuesHolder",
          "numberOfHousesToPredict": 6,
          "maxHouseLevel": 20,
          "freshHouseValueDecrease": 0.1,
          "houseExpirationTimerInSeconds": 300,
          "houseSpecsDamageMax": 25,
          "houseSpecsStandardMax": 50,
          "houseSpecsImprovedMax": 75,
          "addedValueOnRepair": 0.1,
          "offersCount": 4,
          "deletePlayerPrefs": false,
          "deleteLoginCredentals": false
        }
      ]
    },
    {
      "name": "BundlesManager",
      "components": [
        {
          "type": "BundlesManager",
          "playfabPathPrefixANDROID": "android_",
          "playfabPathPrefixIOS": "ios_",
          "version": 1,
          "numberOfAssetsToLoadTheGameThreshold": 6,
          "noInternetPopup": "/Start/Canvas/NoInternetPopup"
        }
      ]
    }
  ]
})";

// One object is enough: the tests only need the scene's name to change to know that loading has
// finished.
inline const char* kGameplayScene = R"({"objects": [{"name": "Gameplay"}]})";

// A test may open its folder again (the game's second start) until the program ends, and
// then every folder it made goes: they were left behind by the thousand.
inline fs::path freshDir(const std::string& name) {
    // The one static instance is destroyed at program exit, and its destructor removes the
    // folders. The error_code overload keeps a folder that cannot be removed from throwing out of
    // the destructor, and the loop goes on to the next.
    struct Made {
        std::vector<fs::path> dirs;
        ~Made() {
            std::error_code ec;
            for (const auto& d : dirs) fs::remove_all(d, ec);
        }
    };
    static Made made;
    // The process id keeps test programs that run at the same time out of each other's folders.
    auto dir = fs::temp_directory_path() / ("fs-loading-" + std::to_string(::getpid()) + "-" + name);
    // Asking for the same name again empties the folder, so a test that starts the game twice
    // calls this once and passes the path to both worlds.
    fs::remove_all(dir);
    fs::create_directories(dir);
    made.dirs.push_back(dir);
    return dir;
}

// Creates missing parent folders, replaces an existing file, and has closed it by the time it
// returns.
inline void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::trunc) << text;
}

// A real PNG of one colour (the download decodes what it receives).
inline std::vector<std::uint8_t> pngOf(std::uint8_t shade, int w = 8, int h = 6) {
    // Shade sets red and, reversed, blue, so different shades give different pictures: 60 gives
    // (60, 128, 195) and 200 gives (200, 128, 55).
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, shade, 128, 255 - shade, 255));
    // The picture goes through a file because it is saved by path and then read back as bytes. All
    // calls in a process use this one name, and each removes the file before it returns.
    const fs::path tmp = fs::temp_directory_path() / ("fs-loading-png-" + std::to_string(::getpid()) + ".png");
    IMG_SavePNG(s, tmp.string().c_str());
    SDL_FreeSurface(s);
    std::ifstream in(tmp, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(tmp);
    return bytes;
}

// The assets of a run: the two scenes above and the game's prefabs.
inline fs::path writeAssets(const fs::path& dir) {
    const fs::path assets = dir / "assets";
    writeText(assets / "scenes" / "Start.json", kStartScene);
    writeText(assets / "scenes" / "Gameplay.json", kGameplayScene);
    fs::create_directories(assets / "animators");
    fs::create_directories(assets / "prefabs");
    // The start scene builds its popups from a prefab, so these must be in place before it loads.
    // Overwriting matters on a second start in the same folder, where the copies already exist and
    // a plain copy would fail.
    for (const auto& e : fs::directory_iterator(eng::defaultAssetsDir() / "prefabs"))
        fs::copy_file(e.path(), assets / "prefabs" / e.path().filename(), fs::copy_options::overwrite_existing);
    return assets;
}

struct Options {
    // Used on both sides: for the names of the files in the content folder and for the keys the
    // game asks for. The two must agree or no bundle is found.
    std::string prefix = "android_";
    bool keepBackend = false;  // the backend database and the credentials live in the data folder
    std::uint64_t seed = 7;
    // Tuning set with the scene, before anything starts.
    int housesToPredict = 6;
    int bundlesThreshold = 6;
    // Becomes progressBarSpeed, the time a whole bar takes. At 30 frames a second, 3 moves the bar
    // by 100 / 90, about 1.1 percent a frame.
    float barSeconds = 3;
};

// Passes every call on and keeps what was sent.
class RecordingClient final : public plat::BackendClient {
public:
    explicit RecordingClient(plat::BackendClient& inner) : inner_(inner) {}
    void call(std::string operation, plat::Json args, std::function<void(const plat::Json&)> onSuccess,
              std::function<void(const plat::BackendError&)> onError) override {
        // Copied before the next line moves both values away. The call is kept whatever its answer
        // turns out to be, so failed requests count too.
        sent.push_back({operation, args});
        inner_.call(std::move(operation), std::move(args), std::move(onSuccess), std::move(onError));
    }
    // Returns copies of the arguments in the order the calls were sent, and an empty list if the
    // operation was never called.
    std::vector<plat::Json> of(const std::string& operation) const {
        std::vector<plat::Json> out;
        for (const auto& [op, args] : sent)
            if (op == operation) out.push_back(args);
        return out;
    }
    std::vector<std::pair<std::string, plat::Json>> sent;

private:
    // Not owned: the wrapped client must outlive this one.
    plat::BackendClient& inner_;
};

// One start of the game, up to the scene "Gameplay".
struct LoadingWorld {
    // Members are built in the order they are declared below, whatever the order written here. The
    // world needs the assets folder, which writeAssets fills on the way in, and the backend and
    // the cache need the world. Inside the initialisers "dir" means the parameter, not the member.
    LoadingWorld(const fs::path& dir, Options o = {})
        : options(o),
          dir(dir),
          random(o.seed),
          secrets(o.keepBackend ? std::make_unique<plat::SecureStore>(dir / "data" / "credentials")
                                : std::make_unique<plat::SecureStore>()),
          world(eng::World::Options{writeAssets(dir), dir / "data", false, 1798675200}),
          backend(o.keepBackend ? (dir / "data" / "backend.sqlite").string() : ":memory:", world, settings(dir)),
          client(backend),
          cache(std::make_unique<plat::DownloadCache>(dir / "data" / plat::DownloadCache::kFolderName, world)) {
        eng::Log::setEcho(false);
        // The log outlives a world, so without this a test could match a line left by an earlier
        // one.
        eng::Log::clear();
        world.makeCurrent();
        eng::Prefs::setCurrent(&prefs);
        eng::Random::setCurrent(&random);
        // Registered before the scene loads, so the services are there from the moment its
        // components exist.
        world.setServiceRef<plat::BackendClient>(&client);
        world.setServiceRef<plat::SecureStore>(secrets.get());
        world.setServiceRef<plat::DownloadCache>(cache.get());
        eng::ui::EventSystem::install(world);
        world.loadSceneNow("Start");
        // The managers exist only once the scene is loaded, so tuning comes after it. Both prefix
        // fields are set because the manager keeps the platform's prefix apart from the plain one.
        bundles()->playfabPathPrefixANDROID = o.prefix;
        bundles()->playfabPathPrefix = o.prefix;
        bundles()->numberOfAssetsToLoadTheGameThreshold = o.bundlesThreshold;
        tuning()->numberOfHousesToPredict = o.housesToPredict;
        loading()->progressBarSpeed = o.barSeconds;
        // The first frame comes last, so that it already runs with the tuned values.
        world.frame(1.0 / 30);
    }
    // The client and the cache are destroyed before the world, so the world must let go of them
    // first. The secure store is declared ahead of the world and outlives it, so its reference can
    // stay. Prefs and random are cleared because the process-wide pointers would otherwise outlive
    // the objects they point to.
    ~LoadingWorld() {
        world.setServiceRef<plat::BackendClient>(nullptr);
        world.setServiceRef<plat::DownloadCache>(nullptr);
        eng::Prefs::setCurrent(nullptr);
        eng::Random::setCurrent(nullptr);
    }

    // Static because it runs while the members are still being built. It also creates the content
    // folder, which addBundle expects to find. The minimum hash strength keeps sign-ins quick.
    static backend::ServiceSettings settings(const fs::path& dir) {
        backend::ServiceSettings s;
        s.passwordHashStrength = backend::PasswordHashStrength::Minimum;
        s.contentDir = dir / "content";
        fs::create_directories(s.contentDir);
        return s;
    }

    // A bundle of the art tool's kind in the content folder, under the prefixed key.
    void addBundle(const std::string& pictureKey, std::uint8_t shade = 60) const {
        // The prefix belongs to the file name only: "hg3c2" is written to content/android_hg3c2,
        // and the bundle inside still calls itself "hg3c2". A failed write throws here, so it
        // cannot pass for a bundle the backend lacks.
        std::string error;
        if (!plat::writeBundleFile(dir / "content" / (options.prefix + pictureKey), {pictureKey, pngOf(shade)}, &error))
            throw std::runtime_error(error);
    }
    void addBundles(const std::vector<std::string>& keys) const {
        for (const auto& k : keys) addBundle(k);
    }
    // Every look of the levels given (both conditions, colours 1 to 4).
    void addLevels(int from, int to) const {
        // Both ends are included and each level gives 8 bundles, so addLevels(1, 4) writes 32. If
        // "from" is greater than "to", nothing is written.
        for (int l = from; l <= to; ++l)
            for (int c = 1; c <= 4; ++c)
                for (const char* cond : {"g", "r"}) addBundle(std::string("h") + cond + std::to_string(l) + "c" + std::to_string(c));
    }

    // Steps frames until the condition holds and returns false if time runs out. The condition is
    // checked before each frame, so one that is already true costs no frame, and a test may use it
    // to sample values frame by frame.
    template <class P>
    bool runUntil(P done, double maxGameSeconds = 60) {
        // A second limit, in real time: the virtual clock says nothing about how long the frames
        // really take, and a stuck run should fail instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (double t = 0; !done(); t += 1.0 / 30) {
            if (t > maxGameSeconds || std::chrono::steady_clock::now() > deadline) return false;
            // As the game's driven runs do: bundles decoding on the cache's threads land in the
            // frame they would at 30 frames a second, not later because the frames race ahead.
            world.awaitOutstandingWork(1.0 / 30);
            world.frame(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
    // Steps exactly n frames, n / 30 seconds of game time. Unlike runUntil it neither waits for
    // outstanding work nor sleeps, so work on other threads may land after more frames than it
    // would there.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0 / 30);
    }

    // The device sign-in the sign-in screen does, then loading as it starts it.
    void signIn() {
        // Either answer ends the wait, so a refused sign-in is not reported here and shows only in
        // what the test checks later.
        bool done = false;
        gateway()->SilentlyAuthenticate([&](const eng::Json&) { done = true; }, [&](const plat::BackendError&) { done = true; });
        runUntil([&] { return done; });
        gateway()->isDeviceAuth = true;
    }
    // Tests that need player data in place before loading call the two steps themselves and store
    // it in between.
    void signInAndLoad() {
        signIn();
        loading()->BeginLoading();
    }
    // A test that delays the backend's answers for long must raise the limit, which counts game
    // time.
    bool reachedGameplay(double maxGameSeconds = 60) {
        return runUntil([&] { return world.sceneName() == "Gameplay"; }, maxGameSeconds);
    }

    // Calls the backend directly, past the recording client, so a test's own questions never
    // appear among the game's requests. An error comes back as an object holding only "error" with
    // its code, and if no answer arrives in time the reply stays null.
    eng::Json ask(const std::string& operation, eng::Json args) {
        eng::Json reply;
        bool done = false;
        backend.call(operation, std::move(args),
                     [&](const eng::Json& r) {
                         reply = r;
                         done = true;
                     },
                     [&](const plat::BackendError& e) {
                         reply = eng::Json{{"error", e.code}};
                         done = true;
                     });
        runUntil([&] { return done; });
        return reply;
    }
    // Values are stored as strings, even when they hold JSON such as "{}". The reply is not looked
    // at, so a refused update is not reported here.
    void store(const std::map<std::string, std::string>& data) {
        eng::Json d = eng::Json::object();
        for (const auto& [k, v] : data) d[k] = v;
        ask("UpdateUserData", eng::Json{{"data", d}, {"permission", "Public"}});
    }
    // A reply without "Data", such as the error object from ask(), gives an empty map.
    std::map<std::string, std::string> data() {
        std::map<std::string, std::string> out;
        const auto reply = ask("GetUserData", eng::Json{{"getKeys", nullptr}});
        if (reply.contains("Data"))
            for (const auto& [k, v] : reply["Data"].items()) out[k] = v["Value"].get<std::string>();
        return out;
    }

    // A press and release at the object's centre, as a player's tap.
    bool tap(const std::string& path) {
        eng::Object* o = world.find(path);
        if (!o) return false;
        // Taken before the press, so both events use the same point even if the object moves in
        // between.
        const eng::Vec2 c = eng::ui::worldRect(*o).center();
        auto* es = eng::ui::EventSystem::of(world);
        // Forgets the click of an earlier tap, which would otherwise make this one look
        // successful.
        es->clearLastClick();
        world.input().queue({eng::PointerEvent::Down, 0, c});
        // Press and release each get a frame of their own, so the event system sees the press
        // before the release.
        world.frame(1.0 / 30);
        world.input().queue({eng::PointerEvent::Up, 0, c});
        world.frame(1.0 / 30);
        // True means that some object took the click. If another object covers the centre, the
        // click may be that one's.
        return es->lastClick() != nullptr;
    }

    // The accessors below ask for the current instance on each call and own nothing, so a pointer
    // kept from one should not be used once its world is gone.
    game::PlayfabManager* gateway() const { return game::PlayfabManager::Instance(); }
    game::PlayerDataWarehouse* wallet() const { return game::PlayerDataWarehouse::Instance(); }
    game::BundlesManager* bundles() const { return game::BundlesManager::Instance(); }
    game::LoadingManager* loading() const { return game::LoadingManager::Instance(); }
    game::PredictionValues* prediction() const { return game::PredictionValues::Instance(); }
    game::HousesHolderManager* houses() const { return game::HousesHolderManager::Instance(); }
    game::InGameValuesHolder* tuning() const { return game::InGameValuesHolder::Instance(); }
    eng::Object* object(const std::string& path) const { return world.find(path); }
    // An object that is active itself counts as hidden while a parent is inactive. A path that
    // does not exist also gives false, so a mistyped path makes an EXPECT_FALSE pass.
    bool shown(const std::string& path) const {
        eng::Object* o = world.find(path);
        return o && o->activeInHierarchy();
    }

    // The order of these members is part of the design: they are built from the top down and
    // destroyed from the bottom up, so each must stay below whatever it refers to.
    Options options;
    fs::path dir;
    eng::Prefs prefs;
    eng::Random random;
    std::unique_ptr<plat::SecureStore> secrets;  // on disk too for a returning player
    eng::World world;
    plat::EmbeddedBackend backend;
    RecordingClient client;
    std::unique_ptr<plat::DownloadCache> cache;  // stops before the world goes
};

}  // namespace loadtest
