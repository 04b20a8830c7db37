// flipstead-sounds OUTDIR: synthesises every sound effect and loop of the game into
// OUTDIR/sounds as WAV files, with a manifest.

#include "clips.hpp"
#include "wav_file.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    CLI::App app{"Synthesises the game's sounds"};
    std::string outDir;
    app.add_option("outdir", outDir, "Folder that receives sounds/")->required();
    CLI11_PARSE(app, argc, argv);

    const auto& clips = snd::allClips();
    const std::filesystem::path dir = std::filesystem::path(outDir) / "sounds";
    // Sized before the threads start, so each thread writes only its own elements and no lock is
    // needed.
    std::vector<std::string> errors(clips.size());
    std::vector<double> seconds(clips.size());
    std::vector<std::thread> pool;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // The index is captured by value, since the loop goes on changing i while the threads run.
        pool.emplace_back([&, i] {
            const auto track = clips[i].make();
            seconds[i] = track.seconds();
            snd::writeWav(dir / (clips[i].name + ".wav"), track.samples(), snd::kSampleRate, errors[i]);
        });
    }
    // Results may be read only after all threads have joined.
    for (auto& t : pool) t.join();
    bool failed = false;
    for (const auto& e : errors)
        if (!e.empty()) {
            std::cerr << "flipstead-sounds: " << e << "\n";
            failed = true;
        }
    // The manifest is written only when every clip succeeded, so this run never lists a sound it
    // could not save.
    if (failed) return 1;

    nlohmann::ordered_json manifest = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < clips.size(); ++i)
        manifest[clips[i].name] = {{"file", "sounds/" + clips[i].name + ".wav"},
                                   {"seconds", std::round(seconds[i] * 1000) / 1000},
                                   {"loop", clips[i].loop}};
    // The folder exists by now because writeWav creates it.
    std::ofstream f(dir / "manifest.json", std::ios::trunc);
    f << manifest.dump(2) << "\n";
    // Closing first flushes the buffer, so the check below also catches errors that appear only at
    // the final write.
    f.close();
    if (!f) {
        std::cerr << "flipstead-sounds: cannot write the manifest\n";
        return 1;
    }
    std::cout << "flipstead-sounds: " << clips.size() << " sounds in " << dir.string() << "\n";
    return 0;
}
