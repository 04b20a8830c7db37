// A scene or prefab file from the assets folder. The first byte picks which; a file that does
// not load must say so with a loader error, never with anything else.
#include <fstream>

#include "engine/scene_loader.hpp"
#include "engine/world.hpp"
#include "fuzz_support.hpp"

namespace {

eng::World& world() {
    static const std::filesystem::path dir = [] {
        auto d = fuzzing::scratchDir("scene");
        std::filesystem::create_directories(d / "assets" / "prefabs");
        std::filesystem::create_directories(d / "assets" / "scenes");
        // A prefab for the inputs to name.
        std::ofstream(d / "assets" / "prefabs" / "Card.json")
            << R"({"name":"Card","components":[{"type":"Image"}],"children":[{"name":"Label","components":[{"type":"Text","text":"x"}]}]})";
        return d;
    }();
    static eng::World w(eng::World::Options{dir / "assets", {}, false, 1798675200});
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::quietLog();
    if (size == 0) return 0;
    eng::World& w = world();
    w.makeCurrent();
    const bool prefab = data[0] & 1;
    const auto file = w.options().assetsDir / (prefab ? "prefabs" : "scenes") / "Input.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    try {
        if (prefab) (void)eng::loadPrefabFile(w, file);
        else (void)eng::loadSceneFile(w, file);
    } catch (const eng::SceneError&) {
    }
    return 0;
}
