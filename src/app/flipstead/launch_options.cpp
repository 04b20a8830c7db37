/*
 * Turns the command line into a LaunchOptions and works out two defaults that depend on the
 * machine: the data folder and the first scene. Most values are parsed straight into the struct,
 * while the seed and the control channel pass through local strings and are converted once parsing
 * is done. A bad argument ends as an exit code with its message written, whereas a scene that
 * cannot be found is thrown, because that depends on the assets folder and not on the syntax. The
 * two default helpers share no state with the parser and look at the environment or the disk
 * afresh on each call.
 */
#include "launch_options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "engine/install_paths.hpp"
#include "platform/backend/http_backend.hpp"

namespace flipstead {

namespace fs = std::filesystem;

std::variant<LaunchOptions, int> parseCommandLine(int argc, char** argv) {
    LaunchOptions o;
    o.assetsDir = eng::defaultAssetsDir();
    std::string control, seedText;
    CLI::App app{"Flipstead: buy houses, renovate them, sell them or rent them out.", "flipstead"};
    app.set_version_flag("--version", std::string("flipstead ") + eng::versionText());
    app.add_option("--data-dir", o.dataDir, "Folder of the settings, the embedded backend and the caches")
        ->type_name("DIR");
    // The blank validator description keeps the help from adding CLI11's own text after the type
    // name. The check applies to a folder given on the command line, not to the default set above.
    app.add_option("--assets", o.assetsDir, "Folder of the scenes, prefabs and animators")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    app.add_option("--seed", seedText, "Seed of the random numbers (default: from the system)")->type_name("N");
    app.add_flag("--headless", o.headless, "No window; the clock is virtual");
    auto* controlOpt = app.add_option("--control", control, "Take automation commands, one JSON line each, on standard input")
        ->type_name("stdio")
        ->check(CLI::Validator(CLI::IsMember({"stdio"})).description(""));
    auto* shot = app.add_option("--screenshot", o.screenshot, "Render the first screen offscreen to a PNG and stop")
                     ->type_name("FILE")
                     ->excludes(controlOpt);
    app.add_option("--after", o.screenshotAfter, "Seconds of game time before the screenshot")
        ->type_name("SECONDS")
        ->check(CLI::Validator(CLI::NonNegativeNumber).description(""))
        ->needs(shot);
    app.add_option("--backend", o.backend, "The game backend: \"embedded\" (in-process, the default) or a server URL")
        ->type_name("URL");
    app.add_option("--backend-ca", o.backendCaFile,
                   "Certificate authorities (PEM) to trust for an https:// backend, beside the system's")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--scene", o.scene, "The first scene (a file of the assets' scenes folder)")->type_name("NAME");
    app.add_flag("--verbose", o.verbose, "Also print the debug lines of the log (each step of loading and play)");
    try {
        // --help and --version also leave parse() as a ParseError, so they share the exit path of
        // a bad argument.
        app.parse(argc, argv);
        if (!seedText.empty()) {
            size_t used = 0;
            unsigned long long v = 0;
            try {
                // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. `used`
                // receives how many characters were read, so "12ab" gives 2 against a size of 4
                // and is refused below.
                v = std::stoull(seedText, &used, 0);
            } catch (const std::exception&) {
                // Text without digits, or a number beyond 64 bits, throws; 0 cannot equal the size
                // of a text that is not empty, so it takes the same refusal.
                used = 0;
            }
            // stoull accepts "-1" and wraps it to the largest value, so a leading minus has to be
            // refused by hand.
            if (used != seedText.size() || seedText[0] == '-')
                throw CLI::ValidationError("--seed", "a whole number from 0 to 18446744073709551615, not \"" + seedText + "\"");
            o.seed = v;
        }
        const bool url = o.backend.rfind("http://", 0) == 0 || o.backend.rfind("https://", 0) == 0;
        if (url && !plat::parseHttpUrl(o.backend))
            throw CLI::ValidationError("--backend", "expected http://host:port or https://host:port, not \"" + o.backend + "\"");
        if (o.backend != "embedded" && !url)
            throw CLI::ValidationError("--backend", "expected \"embedded\" or an http:// or https:// URL, not \"" + o.backend + "\"");
        if (!o.backendCaFile.empty() && o.backend.rfind("https://", 0) != 0)
            throw CLI::ValidationError("--backend-ca", "only an https:// backend has certificates to check");
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    o.controlStdio = control == "stdio";
    return o;
}

fs::path defaultDataDir() {
    // A relative XDG_DATA_HOME is passed over as if unset, since the folder would otherwise move
    // with the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "flipstead";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "flipstead";
    return {};
}

std::string firstScene(const fs::path& assetsDir, const std::string& requested) {
    const fs::path dir = assetsDir / "scenes";
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a scenes folder that cannot be opened yields no entries instead of a
    // filesystem exception, and the call ends in one of the errors below. Names are kept without
    // ".json", so a request must leave it out too.
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting makes the fallback to the first name repeatable.
    std::sort(names.begin(), names.end());
    auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    if (!requested.empty()) {
        if (has(requested)) return requested;
        std::string known;
        for (auto& n : names) known += (known.empty() ? "" : ", ") + n;
        throw std::runtime_error("no scene \"" + requested + "\" in " + dir.string() +
                                 (known.empty() ? "" : " (there are: " + known + ")"));
    }
    if (has("Start")) return "Start";
    if (names.empty()) throw std::runtime_error("no scene files in " + dir.string());
    return names.front();
}

}  // namespace flipstead
