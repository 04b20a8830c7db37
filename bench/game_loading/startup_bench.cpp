// Start-up to "Gameplay" for a returning player with 20 houses in progress and every bundle
// already in the download cache: device sign-in, the player data load, the prediction, the
// bundle list read from the cache and decoded, the loading bar, the switch of scene. The
// game scene itself is an empty stand-in (its own start-up is measured elsewhere).
#include <benchmark/benchmark.h>

#include "../../tests/game_loading/loading_world.hpp"

using namespace loadtest;

namespace {

constexpr int kHouses = 20;
constexpr float kSceneBarSeconds = 3;  // the first scene's progressBarSpeed

Options returning(float barSeconds) {
    Options o;
    o.keepBackend = true;
    o.barSeconds = barSeconds;
    return o;
}

// Frames of 1/30 s as fast as they run, until the game scene is in (the backend and the
// cache answer from their own threads meanwhile); the frames it took.
int runToGameplay(LoadingWorld& w) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int frames = 0;
    while (w.world.sceneName() != "Gameplay") {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("Gameplay never loaded");
        w.world.frame(1.0 / 30);
        ++frames;
        std::this_thread::yield();
    }
    return frames;
}

// The data folder of the returning player, made once: 20 houses stored, cache warm.
const fs::path& preparedPlayer() {
    static const fs::path dir = [] {
        fs::path d = freshDir("bench-startup");
        LoadingWorld w(d, returning(kSceneBarSeconds));
        w.signIn();
        std::map<std::string, std::string> houses;
        for (int i = 0; i < kHouses; ++i) {
            const int level = 1 + i % 20;
            const std::string cond = i % 3 == 0 ? "r" : "g";
            houses["h" + cond + std::to_string(level) + "c" + std::to_string(1 + i % 4) + "_" +
                   std::to_string(100000 + i) + "i" + std::to_string(i)] = "{}";
        }
        // The backend takes at most 16 keys per update.
        std::map<std::string, std::string> first(houses.begin(), std::next(houses.begin(), 10));
        std::map<std::string, std::string> second(std::next(houses.begin(), 10), houses.end());
        w.store(first);
        w.store(second);
        if (w.data().size() != kHouses) throw std::runtime_error("the houses were not stored");
        // Full-size house pictures, so decoding costs what the real ones do.
        for (int l = 1; l <= 20; ++l)
            for (int c = 1; c <= 4; ++c)
                for (const char* cond : {"g", "r"}) {
                    const std::string key = std::string("h") + cond + std::to_string(l) + "c" + std::to_string(c);
                    plat::writeBundleFile(d / "content" / ("android_" + key), {key, pngOf(static_cast<std::uint8_t>(l * 12), 512, 384)});
                }
        return d;
    }();
    static const bool warm = [] {
        // One start as a returning player fills the cache with exactly what later starts ask for.
        LoadingWorld w(dir, returning(kSceneBarSeconds));
        w.signInAndLoad();
        runToGameplay(w);
        return true;
    }();
    (void)warm;
    return dir;
}

// Frames are 1/30 s of game time, run back to back while the backend thread and the cache's
// threads work: the time is how soon the machine gets the player into the game scene (on a
// device at 30 frames a second the bar's 3 s come on top as the floor).
void BM_StartupToGameplay(benchmark::State& state) {
    const fs::path& dir = preparedPlayer();
    std::size_t bundles = 0, downloads = 0;
    for (auto _ : state) {
        LoadingWorld w(dir, returning(kSceneBarSeconds));
        w.signInAndLoad();
        runToGameplay(w);
        bundles = w.bundles()->playfabAssetPaths.size();
        downloads = w.cache->downloads();
        if (downloads != 0) state.SkipWithError("the cache was not warm");
    }
    state.counters["bundles"] = static_cast<double>(bundles);
    state.counters["downloads"] = static_cast<double>(downloads);
}

BENCHMARK(BM_StartupToGameplay)->Unit(benchmark::kMillisecond);

}  // namespace
