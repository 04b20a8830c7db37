#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace flipstead {

struct LaunchOptions {
    std::filesystem::path dataDir;    // empty: the XDG data home's "flipstead"
    std::filesystem::path assetsDir;  // scenes, prefabs, animators
    std::optional<std::uint64_t> seed;  // none: from the entropy source
    bool headless = false;
    bool controlStdio = false;
    std::filesystem::path screenshot;  // set: render one picture and stop
    double screenshotAfter = 0;        // seconds of game time before it
    std::string backend = "embedded";
    std::filesystem::path backendCaFile;  // trusted beside the system's, for an https:// backend
    std::string scene;                 // empty: the game's first scene
    bool verbose = false;              // the debug lines of the log reach the terminal too
};

// The options, or the exit code when the program should stop here (--help, --version, a
// bad command line; the message is already written).
std::variant<LaunchOptions, int> parseCommandLine(int argc, char** argv);

// $XDG_DATA_HOME/flipstead, or ~/.local/share/flipstead. Empty when neither is known.
std::filesystem::path defaultDataDir();

// The scene to start with: the one asked for, else "Start", else the first scene file.
// Throws std::runtime_error naming what is missing.
std::string firstScene(const std::filesystem::path& assetsDir, const std::string& requested);

}  // namespace flipstead
